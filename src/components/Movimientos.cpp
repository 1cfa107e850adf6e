#include "Movimientos.h"

#include "ActualizacionPorLotes.h"
#include "CantidadExacta.h"
#include "EsquemaTabla.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QUuid>
#include <limits>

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
        if (!esquema->Exige(columna, error))
            return nullptr;
    }
    return esquema;
}

// Where a customer's balances are brought up to date from.
struct Inicio
{
    qint32 id = 0;
    QVariant clave;
    QVariant fecha;
};

constexpr qsizetype kClientesPorTramo = 250;
constexpr qsizetype kSaldosPorSentencia = 500;
constexpr qsizetype kCambiosPorVez = 4000;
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
    const auto numeros = Foliar(cnn, stDatoConfig, stTablaMaestra, stLlave, 1);
    if (!numeros)
        return std::nullopt;
    return numeros->first();
}

std::optional<QList<qint32>> Movimientos::Foliar(const QSqlDatabase &cnn, const QString &stDatoConfig,
                                                const QString &stTablaMaestra, const QString &stLlave,
                                                qsizetype cantidad)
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
    QSqlQuery *presentes =
        Preparada(cnn, QStringLiteral("SELECT %2 FROM %1 WHERE %2 BETWEEN ? AND ?").arg(tabla, columna));
    if (!presentes)
        return std::nullopt;
    QList<qint32> numeros;
    while (numeros.size() < cantidad) {
        const qsizetype faltan = cantidad - numeros.size();
        const std::optional<qint64> ultimo = Avanza(cnn, stDatoConfig, tabla, columna, faltan);
        if (!ultimo)
            return std::nullopt;
        const qint64 primero = *ultimo - faltan + 1;
        if (primero <= 0 || *ultimo > std::numeric_limits<qint32>::max()) {
            Falla(QStringLiteral("El contador %1 dio el número %2, que no cabe en un folio.").arg(stDatoConfig).arg(*ultimo));
            return std::nullopt;
        }
        presentes->bindValue(0, primero);
        presentes->bindValue(1, *ultimo);
        if (!presentes->exec()) {
            Falla(QStringLiteral("No se pudieron revisar los números %1 a %2 en %3: %4")
                      .arg(primero).arg(*ultimo).arg(stTablaMaestra, presentes->lastError().text()));
            return std::nullopt;
        }
        // A number already in the column is passed over: the counter moves on.
        QSet<qint64> usados;
        while (presentes->next())
            usados.insert(presentes->value(0).toLongLong());
        presentes->finish();
        for (qint64 numero = primero; numero <= *ultimo; ++numero) {
            if (!usados.contains(numero))
                numeros << qint32(numero);
        }
    }
    return numeros;
}

std::optional<qint64> Movimientos::Avanza(const QSqlDatabase &cnn, const QString &contador, const QString &tabla,
                                          const QString &columna, qsizetype cantidad)
{
    const auto falla = [&](const QSqlQuery *consulta) -> std::optional<qint64> {
        Falla(QStringLiteral("No se pudo avanzar el contador %1: %2")
                  .arg(contador, consulta ? consulta->lastError().text() : m_error));
        return std::nullopt;
    };
    QSqlQuery *sube = Preparada(m_contadores, QStringLiteral("UPDATE %1 SET `Ultimo` = LAST_INSERT_ID(`Ultimo` + ?) "
                                                             "WHERE `Nombre` = ?").arg(Cita(kTablaContadores)));
    if (!sube)
        return falla(nullptr);
    sube->bindValue(0, qint64(cantidad));
    sube->bindValue(1, contador);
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
                                                   "ON DUPLICATE KEY UPDATE `Ultimo` = LAST_INSERT_ID(`Ultimo` + ?)")
                                        .arg(Cita(kTablaContadores)));
        if (!crea)
            return falla(nullptr);
        crea->bindValue(0, contador);
        crea->bindValue(1, qMax(mayor, 0LL) + cantidad);
        crea->bindValue(2, qint64(cantidad));
        if (!crea->exec())
            return falla(crea);
    }
    QSqlQuery *ultimo = Preparada(m_contadores, QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!ultimo)
        return falla(nullptr);
    if (!ultimo->exec() || !ultimo->next())
        return falla(ultimo);
    const qint64 numero = ultimo->value(0).toLongLong();
    ultimo->finish();
    return numero;
}

bool Movimientos::CalculaEdoCta(qint32 idMovimiento, const QSqlDatabase &cnn, const QString &stTablaEdoCta,
                                const QString &stTablaSaldos)
{
    return CalculaEdoCta(QList<qint32>{idMovimiento}, cnn, stTablaEdoCta, stTablaSaldos);
}

bool Movimientos::CalculaEdoCta(const QList<qint32> &idsMovimientos, const QSqlDatabase &cnn,
                                const QString &stTablaEdoCta, const QString &stTablaSaldos)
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
    // Stretch after stretch, each reading what the one before wrote.
    for (qsizetype desde = 0; desde < idsMovimientos.size(); desde += kClientesPorTramo) {
        if (!CalculaTramo(idsMovimientos.mid(desde, kClientesPorTramo), cnn, *edoCta, *saldos))
            return false;
    }
    return true;
}

bool Movimientos::CalculaTramo(const QList<qint32> &ids, const QSqlDatabase &cnn, const EsquemaTabla &edoCta,
                               const EsquemaTabla &saldos)
{
    const QString tabla = edoCta.Tabla();
    const QString movimientos = Cita(tabla);
    // The earliest of the given movements of each customer, the table comparing the keys.
    QSqlQuery iniciales(cnn);
    iniciales.setForwardOnly(true);
    if (!iniciales.prepare(QStringLiteral("SELECT `ID`, `Clave`, `Fecha` FROM (SELECT `ID`, `Clave`, `Fecha`, "
                                          "ROW_NUMBER() OVER (PARTITION BY `Clave` ORDER BY `Fecha`, `ID`) AS n "
                                          "FROM %1 WHERE `ID` IN (%2) AND `Clave` IS NOT NULL AND `Fecha` IS NOT NULL) x "
                                          "WHERE n = 1")
                               .arg(movimientos, EsquemaTabla::Marcas(ids.size()))))
        return Falla(QStringLiteral("No se puede consultar %1: %2").arg(tabla, iniciales.lastError().text()));
    for (int i = 0; i < ids.size(); ++i)
        iniciales.bindValue(i, ids.at(i));
    if (!iniciales.exec())
        return Falla(QStringLiteral("No se puede consultar %1: %2").arg(tabla, iniciales.lastError().text()));
    QList<Inicio> inicios;
    while (iniciales.next())
        inicios << Inicio{iniciales.value(0).toInt(), iniciales.value(1), iniciales.value(2)};
    iniciales.finish();

    // Changed balances go to the table every few thousand rows: a long statement
    // would otherwise be held whole in memory. The rows read are already all on
    // this side, so the connection is free for the updates.
    ActualizacionPorLotes &actualiza =
        m_actualizaciones.De(cnn, tabla, QStringLiteral("ID"), {QStringLiteral("SaldoAnterior"), QStringLiteral("SaldoActual")});
    QList<QVariantList> cambios;
    const auto aplica = [&] {
        const bool bien = actualiza.Actualiza(cambios);
        if (!bien)
            Falla(actualiza.FilaFallida() >= 0
                      ? QStringLiteral("No se pudo actualizar el saldo del movimiento %1: %2")
                            .arg(cambios.at(actualiza.FilaFallida()).at(0).toString(), actualiza.Error())
                      : actualiza.Error());
        cambios.clear();
        return bien;
    };
    QList<QVariantList> finales;   // Clave, Saldo
    QSet<qint32> vistos;
    if (!inicios.isEmpty()) {
        // The balance just before each customer's first movement: read backwards
        // through the (Clave, Fecha, ID) index, over the later movements only.
        QSqlQuery previos(cnn);
        previos.setForwardOnly(true);
        previos.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!previos.prepare(QStringLiteral("SELECT s.`ID`, (SELECT p.`SaldoActual` FROM %1 p WHERE p.`Clave` = s.`Clave` AND "
                                            "(p.`Fecha` IS NULL OR p.`Fecha` < s.`Fecha` OR (p.`Fecha` = s.`Fecha` AND p.`ID` < s.`ID`)) "
                                            "ORDER BY p.`Fecha` DESC, p.`ID` DESC LIMIT 1) FROM %1 s WHERE s.`ID` IN (%2)")
                                 .arg(movimientos, EsquemaTabla::Marcas(inicios.size()))))
            return Falla(QStringLiteral("No se puede consultar %1: %2").arg(tabla, previos.lastError().text()));
        for (int k = 0; k < inicios.size(); ++k)
            previos.bindValue(k, inicios.at(k).id);
        if (!previos.exec())
            return Falla(QStringLiteral("No se puede consultar %1: %2").arg(tabla, previos.lastError().text()));
        QHash<qint32, QVariant> saldoPrevio;
        while (previos.next())
            saldoPrevio.insert(previos.value(0).toInt(), previos.value(1));
        previos.finish();

        // Each customer's first movement and every later one, one index range per
        // customer; the rank groups the rows by customer as the table compares keys.
        QSqlQuery leer(cnn);
        leer.setForwardOnly(true);
        leer.setNumericalPrecisionPolicy(QSql::HighPrecision);
        const QString rango = QStringLiteral("(e.`Clave` = ? AND (e.`Fecha` > ? OR (e.`Fecha` = ? AND e.`ID` >= ?)))");
        if (!leer.prepare(QStringLiteral("SELECT DENSE_RANK() OVER (ORDER BY e.`Clave`) AS cliente, e.`ID`, e.`Fecha`, "
                                         "e.`CantidadCargo`, e.`CantidadPago`, e.`SaldoAnterior`, e.`SaldoActual` FROM %1 e "
                                         "WHERE %2 ORDER BY 1, 3, 2")
                              .arg(movimientos, QStringList(inicios.size(), rango).join(QStringLiteral(" OR ")))))
            return Falla(QStringLiteral("No se puede consultar %1: %2").arg(tabla, leer.lastError().text()));
        int marca = 0;
        for (const Inicio &inicio : std::as_const(inicios)) {
            leer.bindValue(marca++, inicio.clave);
            leer.bindValue(marca++, inicio.fecha);
            leer.bindValue(marca++, inicio.fecha);
            leer.bindValue(marca++, inicio.id);
        }
        if (!leer.exec())
            return Falla(QStringLiteral("No se puede consultar %1: %2").arg(tabla, leer.lastError().text()));
        QHash<qint32, QVariant> claveDe;
        for (const Inicio &inicio : std::as_const(inicios))
            claveDe.insert(inicio.id, inicio.clave);
        const auto cantidad = [&](const QVariant &valor) {
            return valor.isNull() ? std::optional<CantidadExacta>(CantidadExacta()) : CantidadExacta::De(valor);
        };
        qlonglong cliente = -1;
        QVariant clave;
        std::optional<CantidadExacta> saldo;
        while (leer.next()) {
            const qint32 id = leer.value(1).toInt();
            if (leer.value(0).toLongLong() != cliente) {
                // A customer's rows start with its first movement.
                if (cliente >= 0)
                    finales << QVariantList{clave, saldo->Texto()};
                cliente = leer.value(0).toLongLong();
                clave = claveDe.value(id);
                saldo = cantidad(saldoPrevio.value(id));
                if (!saldo)
                    return Falla(QStringLiteral("El saldo anterior al movimiento %1 no es un número: %2")
                                     .arg(id).arg(saldoPrevio.value(id).toString()));
            }
            vistos.insert(id);
            const auto cargo = cantidad(leer.value(3));
            const auto pago = cantidad(leer.value(4));
            const auto conCargo = cargo && pago ? saldo->Suma(*cargo) : std::nullopt;
            const auto nuevo = conCargo ? conCargo->Resta(*pago) : std::nullopt;
            if (!nuevo)
                return Falla(QStringLiteral("No se puede calcular el saldo del movimiento %1 de %2.").arg(id).arg(tabla));
            if (cantidad(leer.value(5)) != saldo || cantidad(leer.value(6)) != nuevo)
                cambios << QVariantList{id, saldo->Texto(), nuevo->Texto()};
            if (cambios.size() >= kCambiosPorVez && !aplica())
                return false;
            saldo = nuevo;
        }
        if (cliente >= 0)
            finales << QVariantList{clave, saldo->Texto()};
    }
    for (qint32 id : ids) {
        if (!vistos.contains(id))
            return Falla(QStringLiteral("El movimiento %1 no está en %2, o le falta el cliente o la fecha.").arg(id).arg(tabla));
    }

    if (!aplica())
        return false;
    for (qsizetype desde = 0; desde < finales.size(); desde += kSaldosPorSentencia) {
        const QList<QVariantList> tramo = finales.mid(desde, kSaldosPorSentencia);
        QSqlQuery guarda(cnn);
        if (!guarda.prepare(QStringLiteral("INSERT INTO %1 (`Clave`, `Saldo`) VALUES %2 "
                                           "ON DUPLICATE KEY UPDATE `Saldo` = VALUES(`Saldo`)")
                                .arg(Cita(saldos.Tabla()), QStringList(tramo.size(), QStringLiteral("(?, ?)")).join(QLatin1Char(',')))))
            return Falla(QStringLiteral("No se puede actualizar %1: %2").arg(saldos.Tabla(), guarda.lastError().text()));
        int marca = 0;
        for (const QVariantList &fila : tramo) {
            guarda.bindValue(marca++, fila.at(0));
            guarda.bindValue(marca++, fila.at(1));
        }
        if (!guarda.exec())
            return Falla(QStringLiteral("No se pudieron guardar los saldos de los clientes en %1: %2")
                             .arg(saldos.Tabla(), guarda.lastError().text()));
    }
    return true;
}
