/*
 * Sets up a folder tree with its own copy of the command line program and runs that copy as a
 * child process. Prepara has to succeed before Inicia or Ejecuta, since it makes the program and
 * the INI file they use. Ejecuta builds on Inicia, then feeds the input, waits and collects the
 * outcome.
 */
#include "InstalacionCli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The path is made absolute because the child runs with this folder as its working directory,
// where a relative path would point elsewhere.
InstalacionCli::InstalacionCli(const QString &carpeta, const QString &base, int puerto)
    : m_carpeta(QDir(carpeta).absolutePath())
    , m_base(base)
    , m_puerto(puerto)
{
}

QString InstalacionCli::Programa() const
{
    return CarpetaPrograma() + QLatin1Char('/') + QFileInfo(QStringLiteral(EXPIMP_CLI)).fileName();
}

bool InstalacionCli::Prepara(QString *error)
{
    // QFile::copy does not overwrite, so a program left from an earlier run would make the copy
    // below fail.
    QDir(m_carpeta).removeRecursively();
    if (!QDir().mkpath(CarpetaPrograma()) || !QDir().mkpath(CarpetaHost()) || !QDir().mkpath(CarpetaConfiguracion())
        || !QDir().mkpath(CarpetaCasa())) {
        *error = QStringLiteral("No se pueden crear las carpetas bajo %1").arg(m_carpeta);
        return false;
    }
    if (!QFile::copy(QStringLiteral(EXPIMP_CLI), Programa())) {
        *error = QStringLiteral("No se puede copiar %1").arg(QStringLiteral(EXPIMP_CLI));
        return false;
    }
    QFile ini(Ini());
    QFile almacen(Almacen());
    if (!ini.open(QIODevice::WriteOnly) || !almacen.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se puede escribir la configuración bajo %1").arg(m_carpeta);
        return false;
    }
    ini.write(QStringLiteral("[Configuración]\r\nRuta de Nodrix Central=%1\r\nBase de datos a usar=%2\r\n")
                  .arg(QDir::toNativeSeparators(CarpetaHost()), m_base)
                  .toUtf8());
    almacen.write(QStringLiteral("[Conexion]\r\nMySQLServer=127.0.0.1\r\nMySQLPuerto=%1\r\n").arg(m_puerto).toUtf8());
    return true;
}

QProcessEnvironment InstalacionCli::Entorno() const
{
    // Starts from the inherited environment; each insert replaces a variable of the same name.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_MX.UTF-8"));
    entorno.insert(QStringLiteral("LANG"), QStringLiteral("es_MX.UTF-8"));
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), CarpetaConfiguracion());
    // Whatever else the program may write lands in this installation too.
    for (const char *variable : {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        entorno.insert(QLatin1String(variable), CarpetaCasa());
    return entorno;
}

void InstalacionCli::Inicia(QProcess &proceso, const QStringList &argumentos) const
{
    proceso.setProcessEnvironment(Entorno());
    proceso.setWorkingDirectory(m_carpeta);
    proceso.start(Programa(), QStringList{QStringLiteral("--ini"), Ini()} + argumentos);
}

CorridaCli InstalacionCli::Ejecuta(const QStringList &argumentos, const QByteArray &entrada, int plazoMs) const
{
    QProcess proceso;
    Inicia(proceso, argumentos);
    CorridaCli corrida;
    // A program that does not start within 30 seconds returns the defaults: termino false and
    // codigo -1.
    if (!proceso.waitForStarted(30000))
        return corrida;
    proceso.write(entrada);
    // Closing the channel gives the program an end of input, so it cannot wait for more.
    proceso.closeWriteChannel();
    corrida.termino = proceso.waitForFinished(plazoMs);
    if (!corrida.termino) {
        proceso.kill();
        proceso.waitForFinished(10000);
    }
    // A crashed or killed program reports -1 instead of an exit code; what it printed until then
    // is still collected.
    corrida.codigo = proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
    corrida.salida = proceso.readAllStandardOutput();
    corrida.errores = proceso.readAllStandardError();
    return corrida;
}
