/*
 * Gives tests a database of their own on the shared test server, with small helpers for files, PDF
 * text and regional settings. BaseDePrueba creates the database over a short-lived administrative
 * connection, then keeps a second, uniquely named connection that its query methods look up by
 * name. CargaScript() fills the schema both at construction and in Reinicia(). Failing to connect
 * or to build the database aborts the test program, while later query errors print a warning and
 * return a false, invalid or empty result.
 */
#include "SoportePruebas.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace SoportePruebas {

QString TextoDePdf(const QString &ruta)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    // A pdftotext that cannot be started also fails here, so a missing tool gives the same empty
    // text as an unreadable PDF.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitStatus() != QProcess::NormalExit || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

void FijaRegion()
{
    // This changes what a default-constructed QLocale uses in the whole process, so it has to run
    // before the code under test formats or parses anything.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
}

QString Servidor() { return QStringLiteral("127.0.0.1"); }

int Puerto()
{
    bool ok = false;
    const int puerto = qEnvironmentVariableIntValue("EXPIMP_PRUEBAS_PUERTO", &ok);
    // An unset variable and one that is not a number both leave ok false and select 33071.
    return ok ? puerto : 33071;
}

QString Usuario() { return QStringLiteral("root"); }

bool EscribeBytes(const QString &ruta, const QByteArray &bytes)
{
    QFile archivo(ruta);
    // The flush is part of the condition because QFile buffers writes: an error such as a full
    // disk may appear only then.
    return archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && archivo.write(bytes) == bytes.size()
           && archivo.flush();
}

bool CargaScript(QSqlDatabase &db, const QString &ruta, QString *error)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("No se puede leer %1").arg(ruta);
        return false;
    }
    const QString texto = QString::fromUtf8(archivo.readAll());
    QString sentencia;
    for (const QString &linea : texto.split(QLatin1Char('\n'))) {
        const QString recortada = linea.trimmed();
        // Comment lines are dropped only between statements. Inside a statement they are kept and
        // sent to the server with it.
        if (recortada.startsWith(QLatin1String("--")) && sentencia.trimmed().isEmpty())
            continue;
        sentencia += linea + QLatin1Char('\n');
        // Only a ';' at the end of a line closes a statement. "CREATE TABLE t (", "id INT" and
        // ");" are gathered over three lines and run together at the third, while a ';' in the
        // middle of a line splits nothing.
        if (recortada.endsWith(QLatin1Char(';'))) {
            QSqlQuery consulta(db);
            if (!consulta.exec(sentencia)) {
                if (error)
                    *error = consulta.lastError().text() + QStringLiteral(" en: ") + sentencia;
                return false;
            }
            sentencia.clear();
        }
    }
    return true;
}

} // namespace SoportePruebas

namespace {
QSqlDatabase AbreServidor(const QString &nombreConexion, const QString &base)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombreConexion);
    db.setHostName(SoportePruebas::Servidor());
    db.setPort(SoportePruebas::Puerto());
    db.setUserName(SoportePruebas::Usuario());
    db.setPassword(QString());
    if (!base.isEmpty())
        db.setDatabaseName(base);
    // Without automatic reconnection a lost connection shows up as an error, rather than as a new
    // session that has silently lost its character set and last insert id.
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_RECONNECT=0"));
    if (!db.open())
        qFatal("No se pudo abrir el servidor de pruebas en %s:%d: %s",
               qPrintable(SoportePruebas::Servidor()), SoportePruebas::Puerto(),
               qPrintable(db.lastError().text()));
    QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
    return db;
}
} // namespace

// The random suffix keeps connection names distinct, but the database name is used as given: a
// second live object with the same name would drop the first one's database.
BaseDePrueba::BaseDePrueba(const QString &nombreBase, bool conEsquema)
    : m_nombre(nombreBase)
    , m_conexion(QStringLiteral("prueba_") + QUuid::createUuid().toString(QUuid::Id128))
{
    {
        const QString admin = m_conexion + QStringLiteral("_admin");
        {
            // Connected to no database, since the one wanted does not exist yet. The inner block
            // destroys db and q before removeDatabase(), which requires that nothing still uses
            // the connection.
            QSqlDatabase db = AbreServidor(admin, QString());
            QSqlQuery q(db);
            // Clears what an interrupted run may have left under the same name.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_nombre));
            if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(m_nombre)))
                qFatal("CREATE DATABASE %s: %s", qPrintable(m_nombre), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(admin);
    }
    QSqlDatabase db = AbreServidor(m_conexion, m_nombre);
    if (conEsquema) {
        QString error;
        if (!SoportePruebas::CargaScript(db, QStringLiteral(EXPIMP_SQL_DIR "/esquema.sql"), &error))
            qFatal("esquema.sql: %s", qPrintable(error));
    }
}

bool BaseDePrueba::Reinicia() const
{
    QSqlDatabase db = Conexion();
    QSqlQuery tablas(db);
    if (!tablas.exec(QStringLiteral("SHOW TABLES")))
        return false;
    QStringList nombres;
    while (tablas.next())
        nombres << QStringLiteral("`%1`").arg(tablas.value(0).toString());
    // An empty database skips the drop, because DROP TABLE without names is a syntax error.
    if (!nombres.isEmpty() && !Ejecuta(QStringLiteral("DROP TABLE ") + nombres.join(QLatin1Char(','))))
        return false;
    QString error;
    if (!SoportePruebas::CargaScript(db, QStringLiteral(EXPIMP_SQL_DIR "/esquema.sql"), &error)) {
        qWarning("esquema.sql: %s", qPrintable(error));
        return false;
    }
    return true;
}

BaseDePrueba::~BaseDePrueba()
{
    {
        // Passing false fetches the connection without opening it, so a closed one is not reopened
        // just to drop the database. The block again ends the handle's life before
        // removeDatabase().
        QSqlDatabase db = QSqlDatabase::database(m_conexion, false);
        if (db.isOpen())
            QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_nombre));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_conexion);
}

QSqlDatabase BaseDePrueba::Conexion() const
{
    // Every call returns a handle to the same named connection, so session state carries over from
    // one query method to the next. Qt opens it again here if it was closed.
    return QSqlDatabase::database(m_conexion);
}

bool BaseDePrueba::Ejecuta(const QString &sql, const QVariantList &valores) const
{
    QSqlQuery q(Conexion());
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("SQL falló: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

QVariant BaseDePrueba::Valor(const QString &sql, const QVariantList &valores) const
{
    QSqlQuery q(Conexion());
    // Decimal columns then arrive as text with their scale, such as "16.00", instead of passing
    // through a double, so tests can compare them exactly.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    // A query that yields no row is treated like a failed one: a warning and an invalid QVariant.
    if (!q.exec() || !q.next()) {
        qWarning("SQL sin valor: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return QVariant();
    }
    return q.value(0);
}

QVariant BaseDePrueba::Inserta(const QString &tabla, const QVariantMap &columnas) const
{
    QStringList nombres;
    QStringList marcas;
    QVariantList valores;
    // One pass fills the three lists, so names, marks and values line up. The map iterates by key:
    // Serie and Factura give (`Factura`,`Serie`) and (?,?), whatever order the caller wrote them
    // in.
    for (auto it = columnas.cbegin(); it != columnas.cend(); ++it) {
        nombres << QLatin1Char('`') + it.key() + QLatin1Char('`');
        marcas << QStringLiteral("?");
        valores << it.value();
    }
    if (!Ejecuta(QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                     .arg(tabla, nombres.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                 valores))
        return QVariant();
    // The server keeps this id per connection, and both statements use the same one, so other
    // tests' inserts cannot interfere. A key the caller supplied itself is not reported here.
    return Valor(QStringLiteral("SELECT LAST_INSERT_ID()"));
}

qlonglong BaseDePrueba::Cuenta(const QString &tabla, const QString &condicion) const
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(tabla);
    if (!condicion.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicion;
    // A failed query also counts as 0; the warning from Valor() is what tells it from an empty
    // table.
    return Valor(sql).toLongLong();
}

QList<QVariantList> BaseDePrueba::Filas(const QString &sql, const QVariantList &valores) const
{
    QList<QVariantList> filas;
    QSqlQuery q(Conexion());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("SQL falló: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return filas;
    }
    while (q.next()) {
        QVariantList fila;
        for (int i = 0; i < q.record().count(); ++i)
            fila << q.value(i);
        filas << fila;
    }
    return filas;
}
