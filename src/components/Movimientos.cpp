#include "Movimientos.h"

#include "CantidadExacta.h"
#include "EsquemaTabla.h"

#include <QList>
#include <QSqlError>
#include <QUuid>
#include <limits>
#include <utility>

namespace {
const QString kTablaContadores = QStringLiteral("contadores");

QString Cita(const QString &nombre)
{
    return EsquemaTabla::Cita(nombre);
}

// The table's real columns, or the reason one of them is missing.
std::shared_ptr<const EsquemaTabla> TablaConColumnas(const QSqlDatabase &cnn, const QString &tabla,
                                                     const QStringList &columnas, QString *error)
{
    auto esquema = EsquemaTabla::De(cnn, tabla, error);
    if (!esquema)
        return nullptr;
    for (const QString &columna : columnas) {
        if (!esquema->Busca(columna)) {
            *error = QStringLiteral("La tabla %1 no tiene la columna %2.").arg(tabla, columna);
            return nullptr;
        }
    }
    return esquema;
}

struct MovimientoPorActualizar
{
    QVariant id;
    CantidadExacta anterior;
    CantidadExacta actual;
};
} // namespace

Movimientos::~Movimientos()
{
    CierraContadores();
    m_preparadas.clear();
}

bool Movimientos::Falla(const QString &motivo)
{
    m_error = motivo;
    return false;
}

QSqlQuery *Movimientos::Preparada(const QSqlDatabase &cnn, const QString &sql)
{
    std::unique_ptr<QSqlQuery> &consulta = m_preparadas[cnn.connectionName() + QLatin1Char('\n') + sql];
    if (!consulta) {
        auto nueva = std::make_unique<QSqlQuery>(cnn);
        nueva->setForwardOnly(true);
        nueva->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!nueva->prepare(sql)) {
            Falla(nueva->lastError().text());
            return nullptr;
        }
        consulta = std::move(nueva);
    }
    return consulta.get();
}

bool Movimientos::AbreContadores(const QSqlDatabase &cnn)
{
    if (m_contadores.isOpen() && m_origenContadores == cnn.connectionName())
        return true;
    CierraContadores();
    const QString nombre = QStringLiteral("contadores_") + QUuid::createUuid().toString(QUuid::Id128);
    m_contadores = QSqlDatabase::cloneDatabase(cnn, nombre);
    // Every step of a counter is committed at once, whatever the session default.
    if (!m_contadores.open() || !QSqlQuery(m_contadores).exec(QStringLiteral("SET SESSION autocommit = 1"))) {
        const QString motivo = m_contadores.lastError().text();
        CierraContadores();
        return Falla(QStringLiteral("No se pudo abrir la conexión de los contadores: %1").arg(motivo));
    }
    m_origenContadores = cnn.connectionName();
    return true;
}

void Movimientos::CierraContadores()
{
    if (!m_contadores.isValid())
        return;
    const QString nombre = m_contadores.connectionName();
    const QString prefijo = nombre + QLatin1Char('\n');
    for (auto it = m_preparadas.begin(); it != m_preparadas.end();) {
        if (it->first.startsWith(prefijo))
            it = m_preparadas.erase(it);
        else
            ++it;
    }
    m_contadores.close();
    m_contadores = QSqlDatabase();
    m_origenContadores.clear();
    QSqlDatabase::removeDatabase(nombre);
}

std::optional<qint32> Movimientos::Foliar(const QSqlDatabase &cnn, const QString &stDatoConfig,
                                         const QString &stTablaMaestra, const QString &stLlave)
{
    m_error.clear();
    QString error;
    auto esquema = TablaConColumnas(cnn, stTablaMaestra, {stLlave}, &error);
    if (!esquema) {
        Falla(error);
        return std::nullopt;
    }
    const QString tabla = Cita(esquema->Tabla());
    const QString columna = Cita(esquema->Busca(stLlave)->nombre);
    if (!AbreContadores(cnn))
        return std::nullopt;
    QSqlQuery *presente = Preparada(cnn, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(tabla, columna));
    if (!presente)
        return std::nullopt;
    for (;;) {
        const std::optional<qint32> numero = Avanza(cnn, stDatoConfig, tabla, columna);
        if (!numero)
            return std::nullopt;
        presente->bindValue(0, *numero);
        if (!presente->exec()) {
            Falla(QStringLiteral("No se pudo revisar el número %1 en %2: %3")
                      .arg(*numero).arg(stTablaMaestra, presente->lastError().text()));
            return std::nullopt;
        }
        const bool usado = presente->next();
        presente->finish();
        if (!usado)
            return numero;
    }
}

std::optional<qint32> Movimientos::Avanza(const QSqlDatabase &cnn, const QString &contador, const QString &tabla,
                                          const QString &columna)
{
    const auto falla = [&](const QSqlQuery *consulta) -> std::optional<qint32> {
        Falla(QStringLiteral("No se pudo avanzar el contador %1: %2")
                  .arg(contador, consulta ? consulta->lastError().text() : m_error));
        return std::nullopt;
    };
    QSqlQuery *sube = Preparada(m_contadores, QStringLiteral("UPDATE %1 SET `Ultimo` = LAST_INSERT_ID(`Ultimo` + 1) "
                                                             "WHERE `Nombre` = ?").arg(Cita(kTablaContadores)));
    if (!sube)
        return falla(nullptr);
    sube->bindValue(0, contador);
    if (!sube->exec())
        return falla(sube);
    if (sube->numRowsAffected() == 0) {
        // A counter the host never used starts after the largest number in place.
        QSqlQuery *maximo = Preparada(cnn, QStringLiteral("SELECT MAX(%1) FROM %2").arg(columna, tabla));
        if (!maximo)
            return falla(nullptr);
        if (!maximo->exec() || !maximo->next())
            return falla(maximo);
        const qlonglong mayor = maximo->value(0).toLongLong();
        maximo->finish();
        if (mayor >= std::numeric_limits<qint32>::max()) {
            Falla(QStringLiteral("No se pudo avanzar el contador %1: la columna ya tiene el número %2.")
                      .arg(contador).arg(mayor));
            return std::nullopt;
        }
        QSqlQuery *crea = Preparada(m_contadores,
                                    QStringLiteral("INSERT INTO %1 (`Nombre`, `Ultimo`) VALUES (?, LAST_INSERT_ID(?)) "
                                                   "ON DUPLICATE KEY UPDATE `Ultimo` = LAST_INSERT_ID(`Ultimo` + 1)")
                                        .arg(Cita(kTablaContadores)));
        if (!crea)
            return falla(nullptr);
        crea->bindValue(0, contador);
        crea->bindValue(1, qMax(mayor, 0LL) + 1);
        if (!crea->exec())
            return falla(crea);
    }
    QSqlQuery *ultimo = Preparada(m_contadores, QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!ultimo)
        return falla(nullptr);
    if (!ultimo->exec() || !ultimo->next())
        return falla(ultimo);
    const qlonglong numero = ultimo->value(0).toLongLong();
    ultimo->finish();
    if (numero <= 0 || numero > std::numeric_limits<qint32>::max()) {
        Falla(QStringLiteral("El contador %1 dio el número %2, que no cabe en un folio.").arg(contador).arg(numero));
        return std::nullopt;
    }
    return qint32(numero);
}

bool Movimientos::CalculaEdoCta(qint32 idMovimiento, const QSqlDatabase &cnn, const QString &stTablaEdoCta,
                                const QString &stTablaSaldos)
{
    m_error.clear();
    QString error;
    auto edoCta = TablaConColumnas(cnn, stTablaEdoCta,
                                   {QStringLiteral("ID"), QStringLiteral("Clave"), QStringLiteral("Fecha"),
                                    QStringLiteral("CantidadCargo"), QStringLiteral("CantidadPago"),
                                    QStringLiteral("SaldoAnterior"), QStringLiteral("SaldoActual")},
                                   &error);
    auto saldos = edoCta ? TablaConColumnas(cnn, stTablaSaldos, {QStringLiteral("Clave"), QStringLiteral("Saldo")}, &error)
                         : nullptr;
    if (!saldos)
        return Falla(error);
    const QString movimientos = Cita(edoCta->Tabla());
    const QString tablaSaldos = Cita(saldos->Tabla());
    if (m_difiere)
        return Anota(idMovimiento, cnn, movimientos, tablaSaldos, stTablaEdoCta, stTablaSaldos);
    return Recalcula(idMovimiento, cnn, movimientos, tablaSaldos, stTablaEdoCta, stTablaSaldos);
}

void Movimientos::DifiereCalculos()
{
    m_difiere = true;
}

bool Movimientos::AplicaCalculos(const QSqlDatabase &cnn)
{
    m_error.clear();
    m_difiere = false;
    const QList<CalculoPendiente> pendientes = std::exchange(m_pendientes, {});
    m_pendientePorCliente.clear();
    for (const CalculoPendiente &pendiente : pendientes) {
        if (!Recalcula(pendiente.id, cnn, pendiente.movimientos, pendiente.saldos, pendiente.stTablaEdoCta,
                       pendiente.stTablaSaldos))
            return false;
    }
    return true;
}

bool Movimientos::Anota(qint32 idMovimiento, const QSqlDatabase &cnn, const QString &movimientos,
                        const QString &saldos, const QString &stTablaEdoCta, const QString &stTablaSaldos)
{
    QSqlQuery *leer = Preparada(cnn, QStringLiteral("SELECT `Clave`, `Fecha` FROM %1 WHERE `ID` = ?").arg(movimientos));
    if (!leer)
        return Falla(QStringLiteral("No se puede consultar %1: %2").arg(stTablaEdoCta, m_error));
    leer->bindValue(0, idMovimiento);
    if (!leer->exec())
        return Falla(QStringLiteral("No se puede consultar %1: %2").arg(stTablaEdoCta, leer->lastError().text()));
    const bool hay = leer->next();
    const QVariant clave = hay ? leer->value(0) : QVariant();
    const QDate fecha = hay ? leer->value(1).toDate() : QDate();
    leer->finish();
    if (clave.isNull() || !fecha.isValid())
        return Falla(QStringLiteral("El movimiento %1 no está en %2, o le falta el cliente o la fecha.")
                         .arg(idMovimiento).arg(stTablaEdoCta));
    const QString llave = movimientos + QLatin1Char('\n') + saldos + QLatin1Char('\n') + clave.toString();
    const auto conocido = m_pendientePorCliente.find(llave);
    if (conocido == m_pendientePorCliente.end()) {
        m_pendientePorCliente.emplace(llave, m_pendientes.size());
        m_pendientes << CalculoPendiente{movimientos, saldos, stTablaEdoCta, stTablaSaldos, fecha, idMovimiento};
        return true;
    }
    // The statement is ordered by date, then by ID.
    CalculoPendiente &pendiente = m_pendientes[conocido->second];
    if (fecha < pendiente.fecha || (fecha == pendiente.fecha && idMovimiento < pendiente.id)) {
        pendiente.fecha = fecha;
        pendiente.id = idMovimiento;
    }
    return true;
}

bool Movimientos::Recalcula(qint32 idMovimiento, const QSqlDatabase &cnn, const QString &movimientos,
                            const QString &saldos, const QString &stTablaEdoCta, const QString &stTablaSaldos)
{
    // The movement itself, every later one of its customer, and the balance of the
    // one just before it; all through the (Clave, Fecha, ID) index.
    QSqlQuery *leer = Preparada(
        cnn, QStringLiteral("SELECT e.`ID`, e.`CantidadCargo`, e.`CantidadPago`, e.`SaldoAnterior`, e.`SaldoActual`, "
                            "m.`Clave`, (SELECT p.`SaldoActual` FROM %1 p WHERE p.`Clave` = m.`Clave` AND "
                            "(p.`Fecha` IS NULL OR p.`Fecha` < m.`Fecha` OR (p.`Fecha` = m.`Fecha` AND p.`ID` < m.`ID`)) "
                            "ORDER BY p.`Fecha` DESC, p.`ID` DESC LIMIT 1) "
                            "FROM %1 m JOIN %1 e ON e.`Clave` = m.`Clave` AND "
                            "(e.`Fecha` > m.`Fecha` OR (e.`Fecha` = m.`Fecha` AND e.`ID` >= m.`ID`)) "
                            "WHERE m.`ID` = ? ORDER BY e.`Fecha`, e.`ID`")
                 .arg(movimientos));
    if (!leer)
        return Falla(QStringLiteral("No se puede consultar %1: %2").arg(stTablaEdoCta, m_error));
    leer->bindValue(0, idMovimiento);
    if (!leer->exec())
        return Falla(QStringLiteral("No se puede consultar %1: %2").arg(stTablaEdoCta, leer->lastError().text()));
    QList<MovimientoPorActualizar> cambios;
    QVariant clave;
    std::optional<CantidadExacta> saldo;
    while (leer->next()) {
        if (!saldo) {
            clave = leer->value(5);
            saldo = leer->value(6).isNull() ? CantidadExacta() : CantidadExacta::De(leer->value(6));
            if (!saldo) {
                leer->finish();
                return Falla(QStringLiteral("El saldo anterior al movimiento %1 no es un número: %2")
                                 .arg(idMovimiento).arg(leer->value(6).toString()));
            }
        }
        const auto cantidad = [&](int i) {
            return leer->value(i).isNull() ? std::optional<CantidadExacta>(CantidadExacta()) : CantidadExacta::De(leer->value(i));
        };
        const auto cargo = cantidad(1);
        const auto pago = cantidad(2);
        const auto actual = cargo && pago ? saldo->Suma(*cargo) : std::nullopt;
        const auto nuevo = actual ? actual->Resta(*pago) : std::nullopt;
        if (!nuevo) {
            leer->finish();
            return Falla(QStringLiteral("No se puede calcular el saldo del movimiento %1 de %2.")
                             .arg(leer->value(0).toString(), stTablaEdoCta));
        }
        if (cantidad(3) != saldo || cantidad(4) != nuevo)
            cambios << MovimientoPorActualizar{leer->value(0), *saldo, *nuevo};
        saldo = nuevo;
    }
    leer->finish();
    if (!saldo)
        return Falla(QStringLiteral("El movimiento %1 no está en %2, o le falta el cliente o la fecha.")
                         .arg(idMovimiento).arg(stTablaEdoCta));

    QSqlQuery *actualiza = Preparada(cnn, QStringLiteral("UPDATE %1 SET `SaldoAnterior` = ?, `SaldoActual` = ? WHERE `ID` = ?")
                                              .arg(movimientos));
    if (!actualiza)
        return Falla(QStringLiteral("No se puede actualizar %1: %2").arg(stTablaEdoCta, m_error));
    for (const MovimientoPorActualizar &cambio : cambios) {
        actualiza->bindValue(0, cambio.anterior.Texto());
        actualiza->bindValue(1, cambio.actual.Texto());
        actualiza->bindValue(2, cambio.id);
        if (!actualiza->exec())
            return Falla(QStringLiteral("No se pudo actualizar el saldo del movimiento %1 de %2: %3")
                             .arg(cambio.id.toString(), stTablaEdoCta, actualiza->lastError().text()));
    }
    QSqlQuery *guarda = Preparada(cnn, QStringLiteral("INSERT INTO %1 (`Clave`, `Saldo`) VALUES (?, ?) "
                                                      "ON DUPLICATE KEY UPDATE `Saldo` = VALUES(`Saldo`)")
                                           .arg(saldos));
    if (!guarda)
        return Falla(QStringLiteral("No se puede actualizar %1: %2").arg(stTablaSaldos, m_error));
    guarda->bindValue(0, clave);
    guarda->bindValue(1, saldo->Texto());
    if (!guarda->exec())
        return Falla(QStringLiteral("No se pudo guardar el saldo del cliente %1 en %2: %3")
                         .arg(clave.toString(), stTablaSaldos, guarda->lastError().text()));
    return true;
}
