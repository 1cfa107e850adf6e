/*
 * Builds a scratch installation in a temporary folder and runs a copy of the command line program
 * there as a child process. The constructor lays out the folders, copies the executable and writes
 * the two INI files that lead it to the test server and database; Ejecuta then starts that copy
 * and gathers its exit code and both output streams. A failed setup ends the test process through
 * qFatal, whereas a failed run comes back in the Corrida for the test to judge.
 */
#include "InstalacionDePrueba.h"

#include "SoportePruebas.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
void EscribeTexto(const QString &ruta, const QByteArray &texto)
{
    QFile archivo(ruta);
    // A short write counts as a failure too, so no test runs against half an INI.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || archivo.write(texto) != texto.size())
        qFatal("No se pudo escribir %s", qPrintable(ruta));
}
} // namespace

QJsonObject Corrida::Json() const
{
    QJsonParseError error;
    // The parser refuses anything but white space after the first value, so two objects in a row
    // also give the empty object.
    const QJsonDocument documento = QJsonDocument::fromJson(salida, &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return QJsonObject();
    return documento.object();
}

InstalacionDePrueba::InstalacionDePrueba(const QString &base)
{
    QDir raiz(m_carpeta.path());
    // The folders come first because neither QFile::copy nor opening a file for writing creates a
    // missing parent.
    raiz.mkpath(QStringLiteral("programa"));
    raiz.mkpath(QStringLiteral("nodrix"));
    raiz.mkpath(QStringLiteral("config"));

    const QString ejecutable = QDir(CarpetaPrograma()).filePath(QFileInfo(QStringLiteral(EXPIMP_CLI)).fileName());
    if (!QFile::copy(QStringLiteral(EXPIMP_CLI), ejecutable))
        qFatal("No se pudo copiar %s", EXPIMP_CLI);
    QFile::setPermissions(ejecutable, QFile::permissions(QStringLiteral(EXPIMP_CLI)));

    // The host folder written here must be the one Almacen() points into, or the program would
    // look for its server settings elsewhere.
    EscribeTexto(Ini(), QStringLiteral("[Configuración]\nRuta de Nodrix Central=%1\nBase de datos a usar=%2\n")
                            .arg(QDir::toNativeSeparators(raiz.filePath(QStringLiteral("nodrix"))), base)
                            .toUtf8());
    EscribeTexto(Almacen(), QStringLiteral("[Conexion]\nMySQLServer=%1\nMySQLPuerto=%2\n")
                                .arg(SoportePruebas::Servidor())
                                .arg(SoportePruebas::Puerto())
                                .toUtf8());
}

QString InstalacionDePrueba::CarpetaPrograma() const
{
    return QDir(m_carpeta.path()).filePath(QStringLiteral("programa"));
}

QString InstalacionDePrueba::Ini() const
{
    return QDir(CarpetaPrograma()).filePath(QStringLiteral("expimpventas.ini"));
}

QString InstalacionDePrueba::Almacen() const
{
    return QDir(m_carpeta.path()).filePath(QStringLiteral("nodrix/nodrixcentral.ini"));
}

QString InstalacionDePrueba::Ruta(const QString &nombre) const
{
    return QDir(m_carpeta.path()).filePath(nombre);
}

Corrida InstalacionDePrueba::Ejecuta(const QStringList &argumentos, const QByteArray &entrada) const
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(m_carpeta.path()).filePath(QStringLiteral("config")));
    // The program follows the machine's regional settings: the same es_MX as the tests.
    entorno.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_MX.UTF-8"));
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.setWorkingDirectory(m_carpeta.path());
    proceso.start(QDir(CarpetaPrograma()).filePath(QFileInfo(QStringLiteral(EXPIMP_CLI)).fileName()), argumentos);
    Corrida corrida;
    // codigo keeps its initial -1, which tells a program that never started from one that ran.
    if (!proceso.waitForStarted()) {
        corrida.errores = proceso.errorString().toUtf8();
        return corrida;
    }
    proceso.write(entrada);
    // Gives the program its end of input; a program reading to the end would otherwise wait until
    // the time limit.
    proceso.closeWriteChannel();
    // After two minutes the child is killed, and the second wait lets it end before its output and
    // exit status are read.
    if (!proceso.waitForFinished(120000)) {
        proceso.kill();
        proceso.waitForFinished();
    }
    corrida.salida = proceso.readAllStandardOutput();
    corrida.errores = proceso.readAllStandardError();
    corrida.codigo = proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
    return corrida;
}
