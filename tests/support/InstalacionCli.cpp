/*
 * Lays out an installation on disk and runs the program in it as a child process. The constructor
 * creates the folders, copies the binaries and writes both settings files, ending the test program
 * if one of these fails. Runs go through Inicia, which sets the environment and working folder;
 * Ejecuta adds the input, the time limit and the captured output. Paths are worked out from
 * m_carpeta and m_cuenta on each call, so CambiaCuenta moves the per-user folders of later runs
 * while the program and host folders stay.
 */
#include "InstalacionCli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

QJsonObject CorridaCli::Json() const
{
    QJsonParseError error;
    const QJsonDocument documento = QJsonDocument::fromJson(salida, &error);
    // The parser refuses text before or after the value, so one stray line on standard output
    // gives an empty object, as does an array.
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return QJsonObject();
    return documento.object();
}

InstalacionCli::InstalacionCli(const QString &base, int puerto, const QString &carpeta)
{
    if (carpeta.isEmpty()) {
        // This folder is deleted along with the object; one given by the caller stays on disk.
        m_temporal.emplace();
        m_carpeta = m_temporal->path();
    } else {
        m_carpeta = QDir(carpeta).absolutePath();
        // Needed as well as tidy: QFile::copy does not overwrite, so a program left by an earlier
        // run would make the copy below fail. Everything in the caller's folder is lost.
        QDir(m_carpeta).removeRecursively();
    }
    CreaCarpetas({CarpetaPrograma(), CarpetaHost(), CarpetaConfiguracion(), CarpetaCasa()});
    // The program and its report module, as they are installed.
    if (!QFile::copy(QStringLiteral(EXPIMP_CLI), Programa()) || !QFile::copy(QStringLiteral(EXPIMP_MODULO_INFORME), ModuloInforme()))
        qFatal("No se puede copiar %s ni %s", EXPIMP_CLI, EXPIMP_MODULO_INFORME);
    // The host's files as Windows installations keep them: CR LF line ends.
    const QString ini = QStringLiteral("[Configuración]\r\nRuta de Nodrix Central=%1\r\nBase de datos a usar=%2\r\n")
                            .arg(QDir::toNativeSeparators(CarpetaHost()), base);
    const QString almacen = QStringLiteral("[Conexion]\r\nMySQLServer=%1\r\nMySQLPuerto=%2\r\n")
                                .arg(SoportePruebas::Servidor())
                                .arg(puerto);
    if (!SoportePruebas::EscribeBytes(Ini(), ini.toUtf8()) || !SoportePruebas::EscribeBytes(Almacen(), almacen.toUtf8()))
        qFatal("No se puede escribir la configuración bajo %s", qPrintable(m_carpeta));
}

void InstalacionCli::CreaCarpetas(const QStringList &carpetas) const
{
    for (const QString &carpeta : carpetas) {
        // mkpath also succeeds for a folder that exists, so a test may switch back to an earlier
        // account and find its files.
        if (!QDir().mkpath(carpeta))
            qFatal("No se puede crear %s", qPrintable(carpeta));
    }
}

void InstalacionCli::CambiaCuenta(const QString &cuenta)
{
    m_cuenta = cuenta + QLatin1Char('/');
    CreaCarpetas({CarpetaConfiguracion(), CarpetaCasa()});
}

QString InstalacionCli::Programa() const
{
    return CarpetaPrograma() + QLatin1Char('/') + QFileInfo(QStringLiteral(EXPIMP_CLI)).fileName();
}

QString InstalacionCli::ModuloInforme() const
{
    return CarpetaPrograma() + QLatin1Char('/') + QFileInfo(QStringLiteral(EXPIMP_MODULO_INFORME)).fileName();
}

QProcessEnvironment InstalacionCli::Entorno() const
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // The program follows the machine's regional settings: the same es_MX as the tests.
    entorno.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_MX.UTF-8"));
    entorno.insert(QStringLiteral("LANG"), QStringLiteral("es_MX.UTF-8"));
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), CarpetaConfiguracion());
    // Whatever else the program may write lands in this installation too.
    for (const char *variable : {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        entorno.insert(QLatin1String(variable), CarpetaCasa());
    // Scheduled tasks run without a display: no order may need one, the PDF report neither.
    for (const char *pantalla : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        entorno.remove(QLatin1String(pantalla));
    return entorno;
}

void InstalacionCli::Inicia(QProcess &proceso, const QStringList &argumentos) const
{
    proceso.setProcessEnvironment(Entorno());
    proceso.setWorkingDirectory(m_carpeta);
    // Returns without waiting, and a program that cannot start is noticed only when the caller
    // waits on `proceso`.
    proceso.start(Programa(), argumentos);
}

CorridaCli InstalacionCli::Ejecuta(const QStringList &argumentos, const QByteArray &entrada, int plazoMs) const
{
    QProcess proceso;
    Inicia(proceso, argumentos);
    CorridaCli corrida;
    // A run that never started keeps `termino` false and the code -1, with the reason in
    // `errores`.
    if (!proceso.waitForStarted(30000)) {
        corrida.errores = proceso.errorString().toUtf8();
        return corrida;
    }
    proceso.write(entrada);
    // Ends the child's standard input once the data is written; a program reading to the end of
    // input would otherwise wait until the time is up.
    proceso.closeWriteChannel();
    corrida.termino = proceso.waitForFinished(plazoMs);
    if (!corrida.termino) {
        proceso.kill();
        // Waits for the killed process to end before its status and remaining output are read.
        proceso.waitForFinished(10000);
    }
    // A crash has no usable exit code, so it is reported as -1.
    corrida.codigo = proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
    corrida.salida = proceso.readAllStandardOutput();
    corrida.errores = proceso.readAllStandardError();
    return corrida;
}
