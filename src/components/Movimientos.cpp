/*
 * Hands out folio numbers from counter rows and keeps customers' running balances correct.
 * Foliar() advances a counter on a cloned connection, so the step is committed apart from the
 * caller's transaction, then passes over numbers the master column already holds and asks again
 * for what is lacking. CalculaEdoCta() cuts the movements into stretches, finds each customer's
 * earliest one and works out the balances from there on, on the server where SaldosEnServidor
 * admits the table and through RecorridoSaldos otherwise; the last balances then go to the balance
 * table. Failures leave their text in m_error. Cached statements must go before their connection
 * is closed.
 */
#include "Movimientos.h"

#include "ActualizacionPorLotes.h"
#include "CantidadExacta.h"
#include "ConsultaConValores.h"
#include "EsperaServidor.h"
#include "EsquemaTabla.h"
#include "ManejadorMysql.h"
#include "SaldosEnServidor.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QUuid>
#include <limits>

namespace {
const QString kTablaContadores = QStringLiteral("contadores");
// One name per database and counter, within the server's 64 characters.
const QString kNombreCandado = QStringLiteral("CONCAT('contadores:', MD5(CONCAT(DATABASE(), '.', ?)))");
constexpr int kEsperaCandado = 10;   // seconds; the row is added in a moment

QString Cita(const QString &nombre)
{
    return EsquemaTabla::Cita(nombre);
}

// The table's real columns, or the reason one of them is missing.
std::shared_ptr<const EsquemaTabla> TablaConColumnas(const QSqlDatabase &cnn, const QString &tabla,
                                                     const QStringList &columnas, QString *error)
{
    // A null result means that *error has been filled, either by De() or by the first column
    // Exige() does not accept, so callers only pass that text on.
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

// Counts movement ids, so a stretch has at most this many customers. LeeMovimientosDesde() binds
// four values per customer: 250 customers make 1000 markers in one statement.
constexpr qsizetype kClientesPorTramo = 250;
// Two values are bound per customer, so a full statement carries 1000 markers.
constexpr qsizetype kSaldosPorSentencia = 500;
// The walk sends its pending changes once it holds this many; the remainder waits for the final
// Aplica().
constexpr qsizetype kCambiosPorVez = 4000;

bool Consulta(QSqlQuery &consulta, const QString &sql, const QVariantList &valores, const QString &tabla,
              QString *error)
{
    QString falla;
    if (EjecutaConValores(consulta, sql, valores, &falla))
        return true;
    *error = QStringLiteral("No se puede consultar %1: %2").arg(tabla, falla);
    return false;
}

// The earliest of the given movements of each customer, the table comparing the keys.
std::optional<QList<Inicio>> PrimerosMovimientos(const QSqlDatabase &cnn, const QString &tabla,
                                                 const QList<qint32> &ids, QString *error)
{
    // Row number 1 of each partition is the customer's earliest given movement, the lower ID
    // winning on equal dates. With ids 7 (customer A, 3 May), 9 (A, 1 May) and 12 (B), the result
    // is 9 and 12. Ids that are absent or lack key or date drop out silently here; the callers
    // check for them separately. The list must not be empty, or IN () would be invalid SQL.
    QSqlQuery iniciales(cnn);
    QVariantList valores;
    for (qint32 id : ids)
        valores << id;
    if (!Consulta(iniciales,
                  QStringLiteral("SELECT `ID`, `Clave`, `Fecha` FROM (SELECT `ID`, `Clave`, `Fecha`, "
                                 "ROW_NUMBER() OVER (PARTITION BY `Clave` ORDER BY `Fecha`, `ID`) AS n "
                                 "FROM %1 WHERE `ID` IN (%2) AND `Clave` IS NOT NULL AND `Fecha` IS NOT NULL) x "
                                 "WHERE n = 1")
                      .arg(Cita(tabla), EsquemaTabla::Marcas(ids.size())),
                  valores, tabla, error))
        return std::nullopt;
    QList<Inicio> inicios;
    while (iniciales.next())
        inicios << Inicio{iniciales.value(0).toInt(), iniciales.value(1), iniciales.value(2)};
    return inicios;
}

// The balance just before each customer's first movement, by that movement: read
// backwards through the (Clave, Fecha, ID) index, over the later movements only.
std::optional<QHash<qint32, QVariant>> SaldosPrevios(const QSqlDatabase &cnn, const QString &tabla,
                                                     const QList<Inicio> &inicios, QString *error)
{
    QSqlQuery previos(cnn);
    // Decimals arrive as text instead of doubles, so no cents are lost before CantidadExacta reads
    // them.
    previos.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QVariantList valores;
    for (const Inicio &inicio : inicios)
        valores << inicio.id;
    if (!Consulta(previos,
                  QStringLiteral("SELECT s.`ID`, (SELECT p.`SaldoActual` FROM %1 p WHERE p.`Clave` = s.`Clave` AND "
                                 "(p.`Fecha` IS NULL OR p.`Fecha` < s.`Fecha` OR (p.`Fecha` = s.`Fecha` AND p.`ID` < s.`ID`)) "
                                 "ORDER BY p.`Fecha` DESC, p.`ID` DESC LIMIT 1) FROM %1 s WHERE s.`ID` IN (%2)")
                      .arg(Cita(tabla), EsquemaTabla::Marcas(inicios.size())),
                  valores, tabla, error))
        return std::nullopt;
    // A customer with nothing before its first movement gets a null balance, which Cantidad()
    // turns into zero. A movement without date sorts last in the descending order, so its balance
    // is taken only when no dated one comes earlier.
    QHash<qint32, QVariant> saldoPrevio;
    while (previos.next())
        saldoPrevio.insert(previos.value(0).toInt(), previos.value(1));
    return saldoPrevio;
}

// Each customer's first movement and every later one, one index range per customer;
// the rank in column 0 groups the rows by customer as the table compares keys.
bool LeeMovimientosDesde(QSqlQuery &leer, const QString &tabla, const QList<Inicio> &inicios, QString *error)
{
    leer.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The >= on ID keeps the starting movement itself in the range, while movements of the same
    // date with a lower ID stay out: they are already counted in the previous balance. The date is
    // bound twice, so each range takes its values in the order key, date, date, ID.
    const QString rango = QStringLiteral("(e.`Clave` = ? AND (e.`Fecha` > ? OR (e.`Fecha` = ? AND e.`ID` >= ?)))");
    QVariantList valores;
    for (const Inicio &inicio : inicios)
        valores << inicio.clave << inicio.fecha << inicio.fecha << inicio.id;
    // ORDER BY 1, 3, 2 means customer rank, date, ID, the same order in which the starting
    // movements were chosen. The walk depends on it: every balance follows from the row before.
    return Consulta(leer,
                    QStringLiteral("SELECT DENSE_RANK() OVER (ORDER BY e.`Clave`) AS cliente, e.`ID`, e.`Fecha`, "
                                   "e.`CantidadCargo`, e.`CantidadPago`, e.`SaldoAnterior`, e.`SaldoActual` FROM %1 e "
                                   "WHERE %2 ORDER BY 1, 3, 2")
                        .arg(Cita(tabla), QStringList(inicios.size(), rango).join(QStringLiteral(" OR "))),
                    valores, tabla, error);
}

// An empty amount counts as zero.
std::optional<CantidadExacta> Cantidad(const QVariant &valor)
{
    // An empty optional stands for a value that is present but cannot be read as an amount, which
    // callers must tell apart from a null, counted as zero.
    return valor.isNull() ? std::optional<CantidadExacta>(CantidadExacta()) : CantidadExacta::De(valor);
}

// The walk over the movements read: every running balance from the one before,
// the changed ones sent to the table every few thousand rows (a long statement
// would otherwise be held whole in memory; the rows read are already all on this
// side, so the connection is free for the updates), and each customer's last.
class RecorridoSaldos
{
public:
    RecorridoSaldos(ActualizacionPorLotes &actualiza, const QString &tabla)
        : m_actualiza(actualiza)
        , m_tabla(tabla)
    {
    }

    bool Recorre(QSqlQuery &leer, const QList<Inicio> &inicios, const QHash<qint32, QVariant> &saldoPrevio,
                 QString *error)
    {
        // Only the starting movement's id leads to the customer's key and previous balance, so
        // both are looked up when the rank changes and then kept for the rest of that customer's
        // rows.
        QHash<qint32, QVariant> claveDe;
        for (const Inicio &inicio : inicios)
            claveDe.insert(inicio.id, inicio.clave);
        // DENSE_RANK() starts at 1, so -1 can only mean that no customer has been started yet; the
        // tests on cliente >= 0 also keep an empty result from touching the unset saldo.
        qlonglong cliente = -1;
        QVariant clave;
        std::optional<CantidadExacta> saldo;
        while (leer.next()) {
            const qint32 id = leer.value(1).toInt();
            if (leer.value(0).toLongLong() != cliente) {
                // A customer's rows start with its first movement.
                if (cliente >= 0)
                    m_finales << QVariantList{clave, saldo->Texto()};
                // The former customer's last balance has to be noted before clave and saldo are
                // overwritten here.
                cliente = leer.value(0).toLongLong();
                clave = claveDe.value(id);
                saldo = Cantidad(saldoPrevio.value(id));
                if (!saldo) {
                    *error = QStringLiteral("El saldo anterior al movimiento %1 no es un número: %2")
                                 .arg(id)
                                 .arg(saldoPrevio.value(id).toString());
                    return false;
                }
            }
            // Noted for unchanged rows too, since CalculaTramo() uses this set to tell which of
            // the given movements were really reached.
            m_vistos.insert(id);
            // With a balance of 100, a charge of 50 and a payment of 30, the row gets
            // SaldoAnterior 100 and SaldoActual 120, and the next row starts from 120.
            const auto nuevo = SaldoTras(*saldo, leer.value(3), leer.value(4));
            if (!nuevo) {
                *error = QStringLiteral("No se puede calcular el saldo del movimiento %1 de %2.").arg(id).arg(m_tabla);
                return false;
            }
            // Amounts are compared as numbers, not as text. A stored balance that cannot be read
            // gives an empty optional, differs from the computed one and is rewritten; a stored
            // null counts as zero and stays as it is when zero is the right balance.
            if (Cantidad(leer.value(5)) != saldo || Cantidad(leer.value(6)) != nuevo)
                m_cambios << QVariantList{id, saldo->Texto(), nuevo->Texto()};
            if (m_cambios.size() >= kCambiosPorVez && !Aplica(error))
                return false;
            saldo = nuevo;
        }
        if (cliente >= 0)
            m_finales << QVariantList{clave, saldo->Texto()};
        return true;
    }

    // Sends the changed balances not yet sent.
    bool Aplica(QString *error)
    {
        // FilaFallida() is a position in the list just sent, so the movement's ID has to be looked
        // up before m_cambios is cleared. The list is emptied after a failure as well, which ends
        // the run for this walk.
        const bool bien = m_actualiza.Actualiza(m_cambios);
        if (!bien)
            *error = m_actualiza.FilaFallida() >= 0
                         ? QStringLiteral("No se pudo actualizar el saldo del movimiento %1: %2")
                               .arg(m_cambios.at(m_actualiza.FilaFallida()).at(0).toString(), m_actualiza.Error())
                         : m_actualiza.Error();
        m_cambios.clear();
        return bien;
    }

    // Meaningful only after Recorre() has gone through the rows.
    bool Visto(qint32 id) const { return m_vistos.contains(id); }
    // Clave, Saldo: each customer's balance after its last movement.
    const QList<QVariantList> &Finales() const { return m_finales; }

private:
    static std::optional<CantidadExacta> SaldoTras(const CantidadExacta &saldo, const QVariant &cargo,
                                                   const QVariant &pago)
    {
        // The new balance is the old one plus the charge minus the payment. An amount that cannot
        // be read, or a sum or difference that gives no result, makes the whole answer empty and
        // the caller stops there.
        const auto deCargo = Cantidad(cargo);
        const auto dePago = Cantidad(pago);
        const auto conCargo = deCargo && dePago ? saldo.Suma(*deCargo) : std::nullopt;
        return conCargo ? conCargo->Resta(*dePago) : std::nullopt;
    }

    ActualizacionPorLotes &m_actualiza;
    QString m_tabla;
    QList<QVariantList> m_cambios;   // ID, SaldoAnterior, SaldoActual
    QList<QVariantList> m_finales;
    QSet<qint32> m_vistos;
};

// Every movement given is in the table with its customer and date: the balances are
// brought up to date from those.
bool TodosConClienteYFecha(const QSqlDatabase &cnn, const QString &tabla, const QList<qint32> &ids, QString *error)
{
    // The server-side calculation hands back final balances and not the movements it visited, so
    // this check has to be made by a query of its own before anything is written.
    QSqlQuery presentes(cnn);
    QVariantList valores;
    for (qint32 id : ids)
        valores << id;
    if (!Consulta(presentes,
                  QStringLiteral("SELECT `ID` FROM %1 WHERE `ID` IN (%2) AND `Clave` IS NOT NULL AND `Fecha` IS NOT NULL")
                      .arg(Cita(tabla), EsquemaTabla::Marcas(ids.size())),
                  valores, tabla, error))
        return false;
    // Compared as a set, so an id given twice is accepted although the query returns its row once.
    QSet<qint32> vistos;
    while (presentes.next())
        vistos.insert(presentes.value(0).toInt());
    for (qint32 id : ids) {
        if (!vistos.contains(id)) {
            *error = QStringLiteral("El movimiento %1 no está en %2, o le falta el cliente o la fecha.").arg(id).arg(tabla);
            return false;
        }
    }
    return true;
}

// Each customer's row of the balance table, a few hundred customers per statement.
// An installation's table may lack the unique key on "Clave": the rows in place are
// updated, and only customers without one get a new row.
bool GuardaSaldosFinales(const QSqlDatabase &cnn, const EsquemaTabla &saldos, ActualizacionPorLotes &actualiza,
                         const QList<QVariantList> &finales, QString *error)
{
    // The update comes first so that the insert below only has to deal with customers still
    // lacking a row. The values of each entry are in the order Clave, Saldo.
    if (!actualiza.Actualiza(finales)) {
        *error = QStringLiteral("No se pudieron guardar los saldos de los clientes en %1: %2").arg(saldos.Tabla(), actualiza.Error());
        return false;
    }
    const QString tabla = Cita(saldos.Tabla());
    // 1200 customers go in statements of 500, 500 and 200. An empty list never enters the loop, so
    // tramo has at least one row and the size() - 1 below cannot be negative.
    for (qsizetype desde = 0; desde < finales.size(); desde += kSaldosPorSentencia) {
        const QList<QVariantList> tramo = finales.mid(desde, kSaldosPorSentencia);
        // Only the first SELECT names its columns; in a UNION ALL the following ones take those
        // names by position.
        QStringList filas(1, QStringLiteral("SELECT ? AS `Clave`, ? AS `Saldo`"));
        filas += QStringList(tramo.size() - 1, QStringLiteral("SELECT ?, ?"));
        QSqlQuery guarda(cnn);
        if (!guarda.prepare(QStringLiteral("INSERT INTO %1 (`Clave`, `Saldo`) SELECT n.`Clave`, n.`Saldo` FROM (%2) n "
                                           "WHERE NOT EXISTS (SELECT 1 FROM %1 s WHERE s.`Clave` = n.`Clave`)")
                                .arg(tabla, filas.join(QStringLiteral(" UNION ALL "))))) {
            *error = QStringLiteral("No se puede actualizar %1: %2").arg(saldos.Tabla(), guarda.lastError().text());
            return false;
        }
        // Markers are numbered across the whole statement: the first customer takes 0 and 1, the
        // second 2 and 3.
        int marca = 0;
        for (const QVariantList &fila : tramo) {
            guarda.bindValue(marca++, fila.at(0));
            guarda.bindValue(marca++, fila.at(1));
        }
        if (!guarda.exec()) {
            *error = QStringLiteral("No se pudieron guardar los saldos de los clientes en %1: %2")
                         .arg(saldos.Tabla(), guarda.lastError().text());
            return false;
        }
    }
    return true;
}
} // namespace

Movimientos::~Movimientos()
{
    // This drops the counters connection together with its statements; the clear() that follows
    // releases those prepared on the callers' connections.
    CierraContadores();
    m_preparadas.clear();
}

// Returns false so that a failing method can record its reason and leave in one statement.
bool Movimientos::Falla(const QString &motivo)
{
    m_error = motivo;
    return false;
}

QSqlQuery *Movimientos::Preparada(const QSqlDatabase &cnn, const QString &sql)
{
    // The connection name is part of the key because a prepared statement belongs to one
    // connection; the line break separates it from the SQL and lets CierraContadores() find the
    // entries of its connection by prefix.
    std::unique_ptr<QSqlQuery> &consulta = m_preparadas[cnn.connectionName() + QLatin1Char('\n') + sql];
    // The entry is filled only after prepare() succeeds; after a failure it stays null and the
    // next call tries again. The cache keeps ownership of the returned query, so callers must not
    // delete it, and they call finish() after reading so that the open result does not hold up the
    // connection.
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
    // The clone is kept for as long as calls come from a connection of the same name; another name
    // closes it and opens a new one.
    if (m_contadores.isOpen() && m_origenContadores == cnn.connectionName())
        return true;
    CierraContadores();
    // The random suffix keeps the names of several objects' clones apart, since Qt replaces a
    // connection when its name is registered again.
    const QString nombre = QStringLiteral("contadores_") + QUuid::createUuid().toString(QUuid::Id128);
    m_contadores = QSqlDatabase::cloneDatabase(cnn, nombre);
    // Every step of a counter is committed at once, whatever the session default.
    if (!m_contadores.open() || !QSqlQuery(m_contadores).exec(QStringLiteral("SET SESSION autocommit = 1"))) {
        // Read before closing, because CierraContadores() replaces m_contadores with an empty
        // connection.
        const QString motivo = m_contadores.lastError().text();
        CierraContadores();
        return Falla(QStringLiteral("No se pudo abrir la conexión de los contadores: %1").arg(motivo));
    }
    DespiertaAlEsperar(ManejadorMysql(m_contadores));
    m_origenContadores = cnn.connectionName();
    return true;
}

void Movimientos::CierraContadores()
{
    if (!m_contadores.isValid())
        return;
    // The name is copied because the handle it comes from is reset before removeDatabase() needs
    // it.
    const QString nombre = m_contadores.connectionName();
    const QString prefijo = nombre + QLatin1Char('\n');
    // Order matters from here on: the statements go first, then the connection is closed, then the
    // member gives up its reference, and only then is the name removed. Qt warns that a connection
    // is still in use when queries or handles outlive its removal. Statements of other connections
    // stay cached.
    m_sube.reset();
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
    // The list version leaves its loop only with at least the number asked for, so first() always
    // has an element here.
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
    // The name as the table declares it is quoted into the SQL, not the text the caller passed.
    auto esquema = TablaConColumnas(cnn, stTablaMaestra, {stLlave}, &error);
    if (!esquema) {
        Falla(error);
        return std::nullopt;
    }
    const QString tabla = Cita(esquema->Tabla());
    const QString columna = Cita(esquema->Busca(stLlave)->nombre);
    if (!AbreContadores(cnn))
        return std::nullopt;
    // Prepared once on the caller's connection, so rows of its own open transaction are seen too,
    // and bound anew in each round.
    QSqlQuery *presentes =
        Preparada(cnn, QStringLiteral("SELECT %2 FROM %1 WHERE %2 BETWEEN ? AND ?").arg(tabla, columna));
    if (!presentes)
        return std::nullopt;
    QList<qint32> numeros;
    // Each round asks only for what is still lacking. For 5 numbers, an answer of 105 means 101 to
    // 105; if 103 is taken, four are kept and the next round asks for one, 106. With cantidad zero
    // or less the counter is not touched and the list is empty.
    while (numeros.size() < cantidad) {
        const qsizetype faltan = cantidad - numeros.size();
        const std::optional<qint64> ultimo = Avanza(cnn, stDatoConfig, tabla, columna, faltan);
        if (!ultimo)
            return std::nullopt;
        // The counter answers with the last number of the block, so the first is worked back from
        // the size asked for.
        const qint64 primero = *ultimo - faltan + 1;
        // Folios are positive 32-bit numbers, so 2147483647 is the last that fits. The whole block
        // is refused when either end is out of range, although the counter has already moved on.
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
        // The statement is executed again in the next round, so its result is released first.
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
    qint64 dado = 0;
    // Three outcomes: empty for an error already recorded, false when no row has that name, true
    // when the counter moved. Only false leads to the first-use branch, so the lock costs nothing
    // in ordinary calls.
    std::optional<bool> subio = Sube(contador, cantidad, &dado);
    if (subio && !*subio) {
        // A counters table without a unique key on "Nombre" would take a second row
        // from a second first use at once: under the named lock the later one finds
        // the row the earlier one added.
        if (!TomaCandado(contador))
            return std::nullopt;
        subio = Sube(contador, cantidad, &dado);
        // subio stays false when Crea() added the row, which sends the code below to ask for
        // LAST_INSERT_ID(). An empty subio skips Crea() and counts as a failure.
        const bool creado = subio && (*subio || Crea(cnn, contador, tabla, columna, cantidad));
        // Released before the outcome is looked at, so a failed creation does not keep others
        // waiting.
        SueltaCandado(contador);
        if (!creado)
            return std::nullopt;
    }
    if (!subio)
        return std::nullopt;
    // The update's answer carries the number LAST_INSERT_ID(expr) took: no second
    // round trip. The insert's would carry a key of the table's own where it has one.
    if (*subio && dado > 0)
        return dado;
    // Must run on m_contadores: LAST_INSERT_ID() is kept per connection, and the value wanted was
    // set there by the statement just run.
    QSqlQuery *ultimo = Preparada(m_contadores, QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!ultimo) {
        FallaContador(contador, m_error);
        return std::nullopt;
    }
    if (!ultimo->exec() || !ultimo->next()) {
        FallaContador(contador, ultimo->lastError().text());
        return std::nullopt;
    }
    const qint64 numero = ultimo->value(0).toLongLong();
    ultimo->finish();
    return numero;
}

std::optional<bool> Movimientos::Sube(const QString &contador, qsizetype cantidad, qint64 *dado)
{
    // The statement is prepared again when there is none or it is no longer Vigente(); a failed
    // preparation is discarded so that the next call starts afresh.
    if (!m_sube || !m_sube->Vigente()) {
        m_sube = std::make_unique<SentenciaPreparada>(m_contadores);
        if (!m_sube->Prepara(QStringLiteral("UPDATE %1 SET `Ultimo` = LAST_INSERT_ID(`Ultimo` + ?) WHERE `Nombre` = ?")
                                 .arg(Cita(kTablaContadores)))) {
            FallaContador(contador, m_sube->Error().text());
            m_sube.reset();
            return std::nullopt;
        }
    }
    // One UPDATE adds and reports at once, so two connections advancing the same counter get
    // separate blocks: from 100, requests for 3 and 2 end at 103 and 105, or at 102 and 105.
    m_sube->Asigna(0, qint64(cantidad));
    m_sube->Asigna(1, contador);
    if (!m_sube->Ejecuta()) {
        FallaContador(contador, m_sube->Error().text());
        return std::nullopt;
    }
    *dado = m_sube->UltimoId();
    return m_sube->FilasAfectadas() > 0;
}

bool Movimientos::Crea(const QSqlDatabase &cnn, const QString &contador, const QString &tabla, const QString &columna,
                       qsizetype cantidad)
{
    // A counter the host never used starts after the largest number in place.
    QSqlQuery *maximo = Preparada(cnn, QStringLiteral("SELECT MAX(%1) FROM %2").arg(columna, tabla));
    if (!maximo)
        return FallaContador(contador, m_error);
    if (!maximo->exec() || !maximo->next())
        return FallaContador(contador, maximo->lastError().text());
    // MAX() over an empty table is null and reads as 0, so the first number handed out is then 1.
    const qlonglong mayor = maximo->value(0).toLongLong();
    maximo->finish();
    if (mayor >= std::numeric_limits<qint32>::max())
        return FallaContador(contador, QStringLiteral("la columna ya tiene el número %1.").arg(mayor));
    // The host adds the row without the named lock: where the table has its unique
    // key, that key still keeps the row single.
    QSqlQuery *crea = Preparada(m_contadores,
                                QStringLiteral("INSERT INTO %1 (`Nombre`, `Ultimo`) VALUES (?, LAST_INSERT_ID(?)) "
                                               "ON DUPLICATE KEY UPDATE `Ultimo` = LAST_INSERT_ID(`Ultimo` + ?)")
                                    .arg(Cita(kTablaContadores)));
    if (!crea)
        return FallaContador(contador, m_error);
    crea->bindValue(0, contador);
    // The counter is stored as if this block were already given: with 250 as the largest number
    // and 3 wanted it starts at 253, which Foliar() reads as 251 to 253. A negative maximum counts
    // as zero.
    crea->bindValue(1, qMax(mayor, 0LL) + cantidad);
    // Used when the row turned up in the meantime under a unique key: the block is then added to
    // the value found there, and the maximum is left aside.
    crea->bindValue(2, qint64(cantidad));
    if (!crea->exec())
        return FallaContador(contador, crea->lastError().text());
    return true;
}

bool Movimientos::TomaCandado(const QString &contador)
{
    // The lock belongs to the session, so it is taken and released on the same connection. The
    // name expression holds the first marker and the wait is the second. The prefix of 11
    // characters and the 32 of the MD5 make 43, whatever the counter's length.
    QSqlQuery *toma = Preparada(m_contadores, QStringLiteral("SELECT GET_LOCK(%1, ?)").arg(kNombreCandado));
    if (!toma)
        return FallaContador(contador, m_error);
    toma->bindValue(0, contador);
    toma->bindValue(1, kEsperaCandado);
    if (!toma->exec() || !toma->next())
        return FallaContador(contador, toma->lastError().text());
    // GET_LOCK() gives 1 when obtained, 0 when the wait runs out and null on an error; null reads
    // as 0, so both count as not taken.
    const bool tomado = toma->value(0).toInt() == 1;
    toma->finish();
    if (!tomado)
        return FallaContador(contador, QStringLiteral("otra conexión lo está creando desde hace más de %1 s.")
                                           .arg(kEsperaCandado));
    return true;
}

void Movimientos::SueltaCandado(const QString &contador)
{
    // Kept until the connection closes if this fails: the next first use waits for it.
    if (QSqlQuery *suelta = Preparada(m_contadores, QStringLiteral("DO RELEASE_LOCK(%1)").arg(kNombreCandado))) {
        suelta->bindValue(0, contador);
        suelta->exec();
    }
}

bool Movimientos::FallaContador(const QString &contador, const QString &motivo)
{
    // Callers may pass m_error itself as the reason, as left by Preparada(): the full text is
    // built before m_error is overwritten.
    return Falla(QStringLiteral("No se pudo avanzar el contador %1: %2").arg(contador, motivo));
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
    // Both tables are checked before any stretch starts, so a missing column stops the run with
    // nothing written. No transaction is begun here: what earlier stretches wrote stays after a
    // later failure unless the caller rolls it back.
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

bool Movimientos::GuardaSaldos(const QSqlDatabase &cnn, const QString &stTablaSaldos, const QList<QVariantList> &finales)
{
    // Takes balances the caller has already worked out, each entry as Clave, Saldo, and stores
    // them the same way as CalculaEdoCta() does, without reading any movement.
    m_error.clear();
    QString error;
    const auto saldos = TablaConColumnas(cnn, stTablaSaldos, {QStringLiteral("Clave"), QStringLiteral("Saldo")}, &error);
    if (!saldos
        || !GuardaSaldosFinales(cnn, *saldos,
                                m_actualizaciones.De(cnn, saldos->Tabla(), QStringLiteral("Clave"), {QStringLiteral("Saldo")}),
                                finales, &error))
        return Falla(error);
    return true;
}

bool Movimientos::CalculaTramo(const QList<qint32> &ids, const QSqlDatabase &cnn, const EsquemaTabla &edoCta,
                               const EsquemaTabla &saldos)
{
    const QString tabla = edoCta.Tabla();
    QString error;
    const auto inicios = PrimerosMovimientos(cnn, tabla, ids, &error);
    if (!inicios)
        return Falla(error);
    // This reference is still used after the other De() call further down, so De() has to return
    // references that later calls leave valid.
    ActualizacionPorLotes &actualizaSaldos =
        m_actualizaciones.De(cnn, saldos.Tabla(), QStringLiteral("Clave"), {QStringLiteral("Saldo")});
    if (SaldosEnServidor::Admite(edoCta)) {
        QList<qint32> desde;
        for (const Inicio &inicio : *inicios)
            desde << inicio.id;
        QList<QVariantList> finales;
        // The order is deliberate: the movements are checked before Recalcula() runs, and the
        // customers' balances are stored only once it has filled finales.
        if (!TodosConClienteYFecha(cnn, tabla, ids, &error) || !SaldosEnServidor::Recalcula(cnn, edoCta, desde, &finales, &error)
            || !GuardaSaldosFinales(cnn, saldos, actualizaSaldos, finales, &error))
            return Falla(error);
        return true;
    }
    RecorridoSaldos recorrido(m_actualizaciones.De(cnn, tabla, QStringLiteral("ID"),
                                                   {QStringLiteral("SaldoAnterior"), QStringLiteral("SaldoActual")}),
                              tabla);
    // Without a starting movement the queries below would have an empty IN list and an empty
    // WHERE; the loop over ids then reports the first movement that was not found.
    if (!inicios->isEmpty()) {
        const auto previos = SaldosPrevios(cnn, tabla, *inicios, &error);
        if (!previos)
            return Falla(error);
        QSqlQuery posteriores(cnn);
        if (!LeeMovimientosDesde(posteriores, tabla, *inicios, &error)
            || !recorrido.Recorre(posteriores, *inicios, *previos, &error))
            return Falla(error);
    }
    // Each usable movement is at or after its customer's starting one, so the walk has passed it;
    // one not seen is absent or lacks its key or date.
    for (qint32 id : ids) {
        if (!recorrido.Visto(id))
            return Falla(QStringLiteral("El movimiento %1 no está en %2, o le falta el cliente o la fecha.").arg(id).arg(tabla));
    }
    // The walk may have left up to one batch unsent, so Aplica() has to run once more before the
    // final balances are stored.
    if (!recorrido.Aplica(&error) || !GuardaSaldosFinales(cnn, saldos, actualizaSaldos, recorrido.Finales(), &error))
        return Falla(error);
    return true;
}
