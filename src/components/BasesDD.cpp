/*
 * Opens and closes MySQL connections, each under a name of its own, and runs statements on them.
 * AbrirTabla turns a source and a column list into a prepared SELECT that stays in the
 * ConjuntoDatos, so the same selection with other values only binds and runs again. The helpers
 * above it rewrite the column list so that decimal columns arrive as text. Each call that opens or
 * runs something first clears m_error and leaves the reason for a failure there; AbrirTabla copies
 * it into the record set too.
 */
#include "BasesDD.h"

#include "EsperaServidor.h"
#include "FallasServidor.h"
#include "ManejadorMysql.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
QString PrimeraPalabra(const QString &fuente)
{
    // A source may carry more than the table: "facturas WHERE Id = ?" gives facturas. The name
    // ends at the first space.
    QString tabla = fuente.trimmed().section(QLatin1Char(' '), 0, 0);
    tabla.remove(QLatin1Char('`'));
    return tabla;
}

// The items of a column list: commas inside parentheses, quotes or backticks do not split.
QStringList Elementos(const QString &columnas)
{
    // "Id, CONCAT(a, ',', b), Total" gives three items: the commas within the parentheses are
    // passed over, the quoted one twice over.
    QStringList elementos;
    int parentesis = 0;
    QChar cita;
    qsizetype desde = 0;
    for (qsizetype i = 0; i < columnas.size(); ++i) {
        const QChar c = columnas.at(i);
        if (!cita.isNull()) {
            // A doubled quote inside a quoted text closes it and opens it again at once, so no
            // comma can slip in between.
            if (c == cita)
                cita = QChar();
        } else if (c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            cita = c;
        } else if (c == QLatin1Char('(')) {
            ++parentesis;
        } else if (c == QLatin1Char(')')) {
            --parentesis;
        } else if (c == QLatin1Char(',') && parentesis == 0) {
            elementos << columnas.mid(desde, i - desde).trimmed();
            desde = i + 1;
        }
    }
    elementos << columnas.mid(desde).trimmed();
    return elementos;
}

// The column an item names by itself (`Nombre` or Nombre), else the empty text.
QString ColumnaSola(const QString &elemento)
{
    if (elemento.size() > 2 && elemento.startsWith(QLatin1Char('`')) && elemento.endsWith(QLatin1Char('`'))) {
        QString nombre = elemento.mid(1, elemento.size() - 2);
        // Inside a quoted name a backtick is written twice, so an odd count cannot be a single
        // name.
        if (nombre.count(QLatin1Char('`')) % 2 != 0)
            return QString();
        return nombre.replace(QStringLiteral("``"), QStringLiteral("`"));
    }
    // A space, a dot, a parenthesis or an asterisk means an expression, an alias or a qualified
    // name; the empty text makes the caller leave such an item as it was written.
    for (const QChar c : elemento) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return QString();
    }
    return elemento;
}

// The select list, with decimal columns asked for as their text: the driver would
// otherwise parse every decimal value as a double before handing over that same
// exact text. *decimales marks the positions so read.
QString ListaSeleccion(const EsquemaTabla &esquema, const QString &columnas, QList<bool> *decimales)
{
    decimales->clear();
    QStringList elementos;
    if (columnas.isEmpty()) {
        for (int i = 0; i < esquema.Cuenta(); ++i)
            elementos << EsquemaTabla::Cita(esquema.Columna(i).nombre);
    } else {
        elementos = Elementos(columnas);
    }
    bool hayDecimales = false;
    for (QString &elemento : elementos) {
        // With Total a decimal column, "Id,Total" becomes Id and CAST(Total AS CHAR) AS Total,
        // marked false and true. The alias repeats the name as it was asked for, so the result's
        // field keeps it.
        const QString nombre = ColumnaSola(elemento);
        const ColumnaTabla *columna = nombre.isEmpty() ? nullptr : esquema.Busca(nombre);
        const bool decimal = columna && columna->clase == ClaseColumna::Decimal;
        if (decimal)
            elemento = QStringLiteral("CAST(%1 AS CHAR) AS %2").arg(EsquemaTabla::Cita(columna->nombre), EsquemaTabla::Cita(nombre));
        *decimales << decimal;
        hayDecimales = hayDecimales || decimal;
    }
    // Without decimals the caller's own list goes back untouched, and an empty *decimales stands
    // for no position marked.
    if (!hayDecimales) {
        decimales->clear();
        return columnas.isEmpty() ? QStringLiteral("*") : columnas;
    }
    return elementos.join(QLatin1Char(','));
}
} // namespace

bool BasesDD::AbrirBdD(QSqlDatabase &cnn, const QString &base)
{
    m_error.clear();
    m_accesoDenegado = false;
    // The former connection goes first, so after a failed opening cnn is left invalid instead of
    // pointing at the old database.
    CierraBdD(cnn);
    // addDatabase replaces a connection that already has the name; a fresh UUID keeps the others
    // out of its way.
    const QString nombre = QStringLiteral("cnnBdD_") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase nueva = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombre);
    bool puertoValido = false;
    const int puerto = cPuerto.trimmed().toInt(&puertoValido);
    nueva.setHostName(cRuta.trimmed());
    // A port text that is not a whole number, the empty one included, falls back to MySQL's usual
    // 3306.
    nueva.setPort(puertoValido ? puerto : 3306);
    nueva.setUserName(cUsuario);
    nueva.setPassword(cPassword);
    nueva.setDatabaseName(base);
    // No silent reconnection: a new session would have lost the SET NAMES below, the prepared
    // statements and any open transaction. An attempt to connect gives up after 10 seconds.
    nueva.setConnectOptions(QStringLiteral("MYSQL_OPT_RECONNECT=0;MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (!nueva.open()) {
        // The server's codes for a refused login: user or password wrong (1045), no
        // password where one is needed (1698), or no right to the database (1044).
        const QString codigo = nueva.lastError().nativeErrorCode();
        m_accesoDenegado = codigo == QLatin1String("1045") || codigo == QLatin1String("1698")
                           || codigo == QLatin1String("1044");
        // Spanish first; the driver's own English after it, for whoever must look further.
        const QString explicacion = ExplicacionConexion(nueva.lastError(), base);
        const QString servidor = nueva.lastError().text();
        // All values go in with one arg call, so a %1 inside a user name or the server's answer is
        // not taken for a placeholder.
        m_error = QStringLiteral("No se pudo abrir la base de datos.\r\nServidor: %1\r\nPuerto: %2\r\n"
                                 "Usuario: %3\r\nBase de datos: %4\r\nMotivo: %5")
                      .arg(cRuta, cPuerto, cUsuario, base,
                           explicacion.isEmpty() ? servidor
                                                 : explicacion + QStringLiteral(".\r\nRespuesta del servidor: ") + servidor);
        // The handle must let go before removeDatabase, which otherwise warns that the connection
        // is still in use.
        nueva = QSqlDatabase();
        QSqlDatabase::removeDatabase(nombre);
        return false;
    }
    DespiertaAlEsperar(ManejadorMysql(nueva));
    QSqlQuery(nueva).exec(QStringLiteral("SET NAMES utf8mb4"));
    cnn = nueva;
    return true;
}

void BasesDD::CierraBdD(QSqlDatabase &cnn)
{
    if (!cnn.isValid())
        return;
    // Taken now, because the handle no longer knows its name once it is emptied, and
    // removeDatabase must come after that.
    const QString nombre = cnn.connectionName();
    EsquemaTabla::Olvida(cnn);
    cnn.close();
    cnn = QSqlDatabase();
    QSqlDatabase::removeDatabase(nombre);
}

// True only when there is a first row, which is then already the current one. False covers both a
// failure and an empty selection; m_error is empty in the second case.
bool BasesDD::AbrirTabla(ConjuntoDatos &rs, const QSqlDatabase &cnn, const QString &fuente,
                         const QVariantList &valores, const QString &columnas)
{
    m_error.clear();
    rs.Cierra();
    rs.m_error.clear();
    if (!cnn.isOpen()) {
        m_error = rs.m_error = SinConexion();
        return false;
    }
    const QString tabla = PrimeraPalabra(fuente);
    QString errorEsquema;
    auto esquema = EsquemaTabla::De(cnn, tabla, &errorEsquema);
    if (!esquema) {
        m_error = rs.m_error = errorEsquema;
        return false;
    }
    // The same selection again on the same connection and table layout: the prepared
    // statement and its column list serve as they are.
    const bool nueva = !rs.m_consulta || rs.m_cnn.connectionName() != cnn.connectionName() || rs.m_esquema != esquema
                       || rs.m_fuente != fuente || rs.m_columnasPedidas != columnas;
    QList<bool> decimales;
    if (nueva) {
        const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(ListaSeleccion(*esquema, columnas, &decimales), fuente);
        auto consulta = std::make_unique<QSqlQuery>(cnn);
        // Rows are only read onwards, which spares Qt from keeping those already passed; it has to
        // be set before the statement runs.
        consulta->setForwardOnly(true);
        consulta->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!consulta->prepare(sql)) {
            m_error = rs.m_error = QStringLiteral("No se puede consultar %1: %2").arg(tabla, consulta->lastError().text());
            return false;
        }
        // Kept only once prepared: a refused statement never replaces the one held, nor the source
        // and columns that describe it.
        rs.m_consulta = std::move(consulta);
        rs.m_fuente = fuente;
        rs.m_columnasPedidas = columnas;
    }
    rs.m_cnn = cnn;
    rs.m_tabla = tabla;
    rs.m_esquema = esquema;
    // Bound by position, so valores must follow the order of the question marks in fuente, after
    // any in columnas.
    for (int i = 0; i < valores.size(); ++i)
        rs.m_consulta->bindValue(i, valores.at(i));
    if (!rs.m_consulta->exec()) {
        m_error = rs.m_error = QStringLiteral("No se puede consultar %1: %2").arg(tabla, rs.m_consulta->lastError().text());
        // Were it kept, the next call with the same selection would take it for a known one and
        // skip FijaColumnas.
        if (nueva)
            rs.m_consulta.reset();   // its columns were never learned
        return false;
    }
    // A reused statement has the same columns, so they are learned only after its first successful
    // run.
    if (nueva)
        rs.FijaColumnas(rs.m_consulta->record(), decimales);
    rs.m_abierto = true;
    rs.m_fin = !rs.m_consulta->next();
    rs.m_error.clear();
    return !rs.m_fin;
}

// Prepares the statement anew on each call and keeps nothing of it. True means the server accepted
// it, even if no row was changed.
bool BasesDD::Ejecuta(const QSqlDatabase &cnn, const QString &sql, const QVariantList &valores)
{
    m_error.clear();
    if (!cnn.isOpen()) {
        m_error = SinConexion();
        return false;
    }
    QSqlQuery consulta(cnn);
    if (!consulta.prepare(sql)) {
        m_error = consulta.lastError().text();
        return false;
    }
    for (int i = 0; i < valores.size(); ++i)
        consulta.bindValue(i, valores.at(i));
    if (!consulta.exec()) {
        m_error = consulta.lastError().text();
        return false;
    }
    return true;
}
