/*
 * Reads the columns of a table from information_schema and keeps the result in a cache shared by
 * the whole process. De() answers from the cache or asks the server about one table, while
 * Aprende() fills the cache for several tables with one query. Both turn rows into columns through
 * ColumnaDe() and store them through Guarda(). Schemas are not changed once stored and are handed
 * out as shared pointers, so a reader keeps a valid one even after Olvida() drops it from the
 * cache.
 */
#include "EsquemaTabla.h"

#include <QHash>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>

#include <mutex>

namespace {
// One cache for every connection, and connections live in several threads (the
// export reads on a few at once): every use of it holds the lock.
QHash<QString, std::shared_ptr<const EsquemaTabla>> &Aprendidas()
{
    // Built on first use, which the language makes thread-safe; the table's contents still need
    // CerrojoAprendidas().
    static QHash<QString, std::shared_ptr<const EsquemaTabla>> tablas;
    return tablas;
}

std::mutex &CerrojoAprendidas()
{
    static std::mutex cerrojo;
    return cerrojo;
}

// ColumnaDe() reads these by position, from 0 for COLUMN_NAME to 11 for COLUMN_DEFAULT. A column
// added or moved here has to be matched there.
const QString kColumnasLeidas = QStringLiteral(
    "COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
    "CHARACTER_OCTET_LENGTH, CHARACTER_SET_NAME, EXTRA, COLLATION_NAME, IS_NULLABLE, COLUMN_DEFAULT");

// Lower-casing the table lets "Ventas" and "ventas" share one entry. The line feed marks where the
// connection name ends, which Olvida() relies on.
QString Llave(const QSqlDatabase &cnn, const QString &tabla)
{
    return cnn.connectionName() + QLatin1Char('\n') + tabla.toLower();
}

// The lookup is case-sensitive, so the type must come in lower case, as ColumnaDe() passes it. A
// type outside the list, such as "json" or "enum", gives Otra.
ClaseColumna ClaseDe(const QString &tipo)
{
    static const QHash<QString, ClaseColumna> clases = {
        {QStringLiteral("tinyint"), ClaseColumna::Entero},   {QStringLiteral("smallint"), ClaseColumna::Entero},
        {QStringLiteral("mediumint"), ClaseColumna::Entero}, {QStringLiteral("int"), ClaseColumna::Entero},
        {QStringLiteral("bigint"), ClaseColumna::Entero},    {QStringLiteral("decimal"), ClaseColumna::Decimal},
        {QStringLiteral("bit"), ClaseColumna::Entero},       {QStringLiteral("year"), ClaseColumna::Entero},
        {QStringLiteral("float"), ClaseColumna::Flotante},   {QStringLiteral("double"), ClaseColumna::Flotante},
        {QStringLiteral("date"), ClaseColumna::Fecha},       {QStringLiteral("datetime"), ClaseColumna::FechaHora},
        {QStringLiteral("timestamp"), ClaseColumna::FechaHora}, {QStringLiteral("time"), ClaseColumna::Hora},
        {QStringLiteral("char"), ClaseColumna::Texto},       {QStringLiteral("varchar"), ClaseColumna::Texto},
        {QStringLiteral("tinytext"), ClaseColumna::Texto},   {QStringLiteral("text"), ClaseColumna::Texto},
        {QStringLiteral("mediumtext"), ClaseColumna::Texto}, {QStringLiteral("longtext"), ClaseColumna::Texto},
        {QStringLiteral("binary"), ClaseColumna::Bytes},     {QStringLiteral("varbinary"), ClaseColumna::Bytes},
        {QStringLiteral("tinyblob"), ClaseColumna::Bytes},   {QStringLiteral("blob"), ClaseColumna::Bytes},
        {QStringLiteral("mediumblob"), ClaseColumna::Bytes}, {QStringLiteral("longblob"), ClaseColumna::Bytes},
    };
    return clases.value(tipo, ClaseColumna::Otra);
}
} // namespace

// Looks in the cache before it checks the connection, so a table already learned is answered even
// when the connection is closed. Failures are not cached: the next call asks the server again.
std::shared_ptr<const EsquemaTabla> EsquemaTabla::De(const QSqlDatabase &cnn, const QString &tabla, QString *error)
{
    const QString llave = Llave(cnn, tabla);
    {
        // The lock ends with this block. Holding it further would make other threads wait for the
        // query, and Guarda() would block on the same non-recursive mutex. Two threads may
        // therefore read the same table at once; the later one replaces the entry, and both
        // results stay valid.
        std::lock_guard<std::mutex> cerrojo(CerrojoAprendidas());
        // value() gives a null pointer for an unknown key, which counts here as not learned yet.
        if (auto conocida = Aprendidas().value(llave))
            return conocida;
    }
    if (!cnn.isOpen()) {
        if (error)
            *error = QStringLiteral("No hay conexión con la base de datos.");
        return nullptr;
    }
    QSqlQuery consulta(cnn);
    consulta.setForwardOnly(true);
    consulta.prepare(QStringLiteral("SELECT %1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                    "TABLE_NAME = ? ORDER BY ORDINAL_POSITION")
                         .arg(kColumnasLeidas));
    consulta.addBindValue(tabla);
    if (!consulta.exec()) {
        if (error)
            *error = QStringLiteral("No se pueden leer las columnas de la tabla %1: %2")
                         .arg(tabla, consulta.lastError().text());
        return nullptr;
    }
    auto esquema = std::make_shared<EsquemaTabla>();
    esquema->m_tabla = tabla;
    while (consulta.next())
        esquema->m_columnas << ColumnaDe(consulta, 0);
    // information_schema answers an unknown table with no rows rather than an error, so an empty
    // list is what tells that it is missing.
    if (esquema->m_columnas.isEmpty()) {
        if (error)
            *error = QStringLiteral("No existe la tabla %1 en la base de datos %2.").arg(tabla, cnn.databaseName());
        return nullptr;
    }
    Guarda(cnn, esquema);
    return esquema;
}

// Reports no failure: whatever it cannot learn stays out of the cache, and De() finds out why when
// that table is needed.
void EsquemaTabla::Aprende(const QSqlDatabase &cnn, const QStringList &tablas)
{
    if (!cnn.isOpen())
        return;
    // The names go into the statement as quoted literals, not as bound values, which is why those
    // with a quote or a backslash are kept out.
    QStringList citadas;
    for (const QString &tabla : tablas) {
        // A name that would need escaping is left for De().
        if (!tabla.contains(QLatin1Char('\\')) && !tabla.contains(QLatin1Char('\'')))
            citadas << QLatin1Char('\'') + tabla + QLatin1Char('\'');
    }
    if (citadas.isEmpty())
        return;
    // One statement as text: a single trip to the server.
    QSqlQuery consulta(cnn);
    consulta.setForwardOnly(true);
    if (!consulta.exec(QStringLiteral("SELECT TABLE_NAME, %1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                      "DATABASE() AND TABLE_NAME IN (%2) ORDER BY TABLE_NAME, ORDINAL_POSITION")
                           .arg(kColumnasLeidas, citadas.join(QLatin1Char(',')))))
        return;
    // Gathered here first and stored after the loop, because a row that makes a table doubtful may
    // come after that table's own columns.
    QHash<QString, std::shared_ptr<EsquemaTabla>> leidas;
    QSet<QString> dudosas;   // a table the server named in another spelling: De() asks itself
    while (consulta.next()) {
        const QString nombre = consulta.value(0).toString();
        // This comparison is case-sensitive, while the server's may not be. If only "Ventas" was
        // asked for and rows of "ventas" come as well, both would fall on the same cache key, so
        // "Ventas" is marked doubtful and not stored.
        if (!tablas.contains(nombre)) {
            for (const QString &tabla : tablas) {
                if (tabla.compare(nombre, Qt::CaseInsensitive) == 0)
                    dudosas.insert(tabla);
            }
            continue;
        }
        // A reference into the hash: the first row of a table creates its entry and the following
        // ones add to it, in ORDINAL_POSITION order.
        std::shared_ptr<EsquemaTabla> &esquema = leidas[nombre];
        if (!esquema) {
            esquema = std::make_shared<EsquemaTabla>();
            esquema->m_tabla = nombre;
        }
        esquema->m_columnas << ColumnaDe(consulta, 1);
    }
    for (auto it = leidas.cbegin(); it != leidas.cend(); ++it) {
        if (!dudosas.contains(it.key()))
            Guarda(cnn, it.value());
    }
}

// Takes the lock itself, so it must not be called with the lock held. An entry with the same key
// is replaced.
void EsquemaTabla::Guarda(const QSqlDatabase &cnn, const std::shared_ptr<const EsquemaTabla> &esquema)
{
    std::lock_guard<std::mutex> cerrojo(CerrojoAprendidas());
    Aprendidas().insert(Llave(cnn, esquema->m_tabla), esquema);
}

// Builds one column from the current row. desde is where kColumnasLeidas begins in the reading: 0
// in De(), 1 in Aprende(), whose first column is TABLE_NAME.
ColumnaTabla EsquemaTabla::ColumnaDe(const QSqlQuery &consulta, int desde)
{
    const auto valor = [&](int i) { return consulta.value(desde + i); };
    ColumnaTabla columna;
    columna.nombre = valor(0).toString();
    columna.tipo = valor(1).toString().toLower();
    columna.clase = ClaseDe(columna.tipo);
    // DATA_TYPE is just "int"; the sign shows in COLUMN_TYPE, as in "int(10) unsigned".
    columna.sinSigno = valor(2).toString().contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
    // TEXT columns hold bytes, CHAR and VARCHAR characters, in the column's set.
    if (columna.tipo.endsWith(QLatin1String("text"))) {
        if (!valor(6).isNull())
            columna.bytesMaximos = valor(6).toLongLong();
    } else if (!valor(3).isNull()) {
        columna.largoMaximo = valor(3).toLongLong();
    }
    columna.juego = valor(7).toString().toLower();
    // A null from the server leaves the -1 that means not given, where toInt() would have turned
    // it into 0.
    if (!valor(4).isNull())
        columna.precision = valor(4).toInt();
    if (!valor(5).isNull())
        columna.escala = valor(5).toInt();
    // EXTRA can carry other words too, so the mark is searched for within it.
    columna.autoIncremento = valor(8).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
    columna.orden = valor(9).toString();
    // MariaDB spells a default of NULL as the text NULL, MySQL as no default at all.
    columna.nuloPorOmision = valor(10).toString().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
                             && (valor(11).isNull() || valor(11).toString() == QLatin1String("NULL"));
    return columna;
}

bool EsquemaTabla::ConAutoIncremento() const
{
    for (const ColumnaTabla &columna : m_columnas) {
        if (columna.autoIncremento)
            return true;
    }
    return false;
}

// Drops the entries of one connection. With the line feed in the prefix, forgetting "base" leaves
// those of "base2" alone.
void EsquemaTabla::Olvida(const QSqlDatabase &cnn)
{
    const QString prefijo = cnn.connectionName() + QLatin1Char('\n');
    std::lock_guard<std::mutex> cerrojo(CerrojoAprendidas());
    auto &tablas = Aprendidas();
    for (auto it = tablas.begin(); it != tablas.end();) {
        // erase() returns the next entry, so the iterator moves on by itself only when nothing was
        // removed.
        if (it.key().startsWith(prefijo))
            it = tablas.erase(it);
        else
            ++it;
    }
}

// The pointer leads into this schema's own list, so the caller must keep the shared pointer from
// De() for as long as it uses the column.
const ColumnaTabla *EsquemaTabla::Busca(const QString &nombre) const
{
    for (const ColumnaTabla &columna : m_columnas) {
        if (columna.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &columna;
    }
    return nullptr;
}

const ColumnaTabla *EsquemaTabla::Exige(const QString &nombre, QString *error) const
{
    const ColumnaTabla *columna = Busca(nombre);
    if (!columna && error)
        *error = QStringLiteral("La tabla %1 no tiene la columna %2.").arg(m_tabla, nombre);
    return columna;
}

// Three gives "?,?,?" and zero an empty text.
QString EsquemaTabla::Marcas(qsizetype cuantas)
{
    return QStringList(cuantas, QStringLiteral("?")).join(QLatin1Char(','));
}

// A backtick inside the name is doubled so that it does not end the quoting: a`b becomes `a``b`.
QString EsquemaTabla::Cita(const QString &identificador)
{
    QString citado = identificador;
    citado.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + citado + QLatin1Char('`');
}
