#include "BasesDD.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
QString PrimeraPalabra(const QString &fuente)
{
    QString tabla = fuente.trimmed().section(QLatin1Char(' '), 0, 0);
    tabla.remove(QLatin1Char('`'));
    return tabla;
}
} // namespace

bool BasesDD::AbrirBdD(QSqlDatabase &cnn, const QString &base)
{
    m_error.clear();
    CierraBdD(cnn);
    const QString nombre = QStringLiteral("cnnBdD_") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase nueva = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombre);
    bool puertoValido = false;
    const int puerto = cPuerto.trimmed().toInt(&puertoValido);
    nueva.setHostName(cRuta.trimmed());
    nueva.setPort(puertoValido ? puerto : 3306);
    nueva.setUserName(cUsuario);
    nueva.setPassword(cPassword);
    nueva.setDatabaseName(base);
    nueva.setConnectOptions(QStringLiteral("MYSQL_OPT_RECONNECT=0;MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (!nueva.open()) {
        m_error = QStringLiteral("No se pudo abrir la base de datos.\r\nServidor: %1\r\nPuerto: %2\r\n"
                                 "Usuario: %3\r\nBase de datos: %4\r\nMotivo: %5")
                      .arg(cRuta, cPuerto, cUsuario, base, nueva.lastError().text());
        nueva = QSqlDatabase();
        QSqlDatabase::removeDatabase(nombre);
        return false;
    }
    QSqlQuery(nueva).exec(QStringLiteral("SET NAMES utf8mb4"));
    cnn = nueva;
    return true;
}

void BasesDD::CierraBdD(QSqlDatabase &cnn)
{
    if (!cnn.isValid())
        return;
    const QString nombre = cnn.connectionName();
    EsquemaTabla::Olvida(cnn);
    cnn.close();
    cnn = QSqlDatabase();
    QSqlDatabase::removeDatabase(nombre);
}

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
    const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columnas.isEmpty() ? QStringLiteral("*") : columnas, fuente);
    if (!rs.m_consulta || rs.m_textoConsulta != sql || rs.m_cnn.connectionName() != cnn.connectionName()) {
        auto consulta = std::make_unique<QSqlQuery>(cnn);
        consulta->setForwardOnly(true);
        consulta->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!consulta->prepare(sql)) {
            m_error = rs.m_error = QStringLiteral("No se puede consultar %1: %2").arg(tabla, consulta->lastError().text());
            return false;
        }
        rs.m_consulta = std::move(consulta);
        rs.m_textoConsulta = sql;
    }
    if (rs.m_cnn.connectionName() != cnn.connectionName() || rs.m_tabla != tabla) {
        rs.m_insercion.reset();
        rs.m_firmaInsercion.clear();
    }
    rs.m_cnn = cnn;
    rs.m_tabla = tabla;
    rs.m_esquema = esquema;
    for (int i = 0; i < valores.size(); ++i)
        rs.m_consulta->bindValue(i, valores.at(i));
    if (!rs.m_consulta->exec()) {
        m_error = rs.m_error = QStringLiteral("No se puede consultar %1: %2").arg(tabla, rs.m_consulta->lastError().text());
        return false;
    }
    rs.m_registro = rs.m_consulta->record();
    rs.m_abierto = true;
    rs.m_fin = !rs.m_consulta->next();
    rs.NuevaFila();
    return !rs.m_fin;
}

qint32 BasesDD::LastId(const QSqlDatabase &cnn, const QString &, const QString &)
{
    QSqlQuery consulta(cnn);
    if (!consulta.exec(QStringLiteral("SELECT LAST_INSERT_ID()")) || !consulta.next())
        return 0;
    return consulta.value(0).toInt();
}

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
