/*
 * Runs a database server of its own through scripts/servidor.sh, giving each script call the data
 * folder and port fixed at construction. Construction creates the folder and picks the port;
 * Inicia() must succeed before Abre() can connect. Starting and orderly stopping go through the
 * script, while Vivo() and Mata() work from the pid in the data folder's mariadb.pid.
 */
#include "ServidorPrivado.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
// Whether nothing listens on the loopback port (a bind succeeds).
bool PuertoLibre(int puerto)
{
#ifdef Q_OS_UNIX
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_port = htons(quint16(puerto));
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The probe socket is closed right after the bind, which leaves the port free for the server
    // to take.
    const bool libre = ::bind(s, reinterpret_cast<sockaddr *>(&direccion), sizeof direccion) == 0;
    ::close(s);
    return libre;
#else
    Q_UNUSED(puerto);
    return true;
#endif
}

bool TerminaProceso(qint64 pid)
{
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), SIGKILL) == 0;
#else
    return QProcess::execute(QStringLiteral("taskkill"), {QStringLiteral("/F"), QStringLiteral("/PID"), QString::number(pid)}) == 0;
#endif
}

bool ProcesoVivo(qint64 pid)
{
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing; kill() just reports whether the process can be signalled.
    return ::kill(pid_t(pid), 0) == 0;
#else
    Q_UNUSED(pid);
    return false;
#endif
}
} // namespace

ServidorPrivado::ServidorPrivado(const QString &carpetaDatos)
    : m_datos(QDir(carpetaDatos).absolutePath())
    , m_puerto(33091)
{
    QDir().mkpath(m_datos);
    // With 33091 and 33092 taken, the loop stops at 33093. Ports above 33290 are not probed.
    while (m_puerto < 33291 && !PuertoLibre(m_puerto))
        ++m_puerto;
}

ServidorPrivado::~ServidorPrivado()
{
    if (Vivo())
        Detiene(nullptr);
}

bool ServidorPrivado::Script(const QString &orden, QString *error) const
{
    QProcess proceso;
    // Both streams are merged so that the error text below carries whatever the script printed on
    // either.
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(QStringLiteral("bash"), {QStringLiteral(EXPIMP_SOURCE_DIR "/scripts/servidor.sh"), orden,
                                           QStringLiteral("--datos"), m_datos, QStringLiteral("--puerto"),
                                           QString::number(m_puerto)});
    // A script still running after three minutes counts as a failure, and the QProcess destructor
    // then kills it.
    const bool termino = proceso.waitForFinished(180000);
    if (termino && proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0)
        return true;
    if (error)
        *error = QStringLiteral("servidor.sh %1 (puerto %2): %3").arg(orden).arg(m_puerto)
                     .arg(QString::fromLocal8Bit(proceso.readAll()));
    return false;
}

bool ServidorPrivado::Inicia(QString *error)
{
    return Script(QStringLiteral("iniciar"), error);
}

bool ServidorPrivado::Detiene(QString *error)
{
    return Script(QStringLiteral("detener"), error);
}

qint64 ServidorPrivado::Pid() const
{
    // A missing file gives 0, and so does content that is not a number; callers take 0 as no
    // server. The trim removes the line end after the digits.
    QFile archivo(m_datos + QStringLiteral("/mariadb.pid"));
    if (!archivo.open(QIODevice::ReadOnly))
        return 0;
    return archivo.readAll().trimmed().toLongLong();
}

bool ServidorPrivado::Vivo() const
{
    const qint64 pid = Pid();
    return pid > 0 && ProcesoVivo(pid);
}

bool ServidorPrivado::Mata(QString *error)
{
    const qint64 pid = Pid();
    // The pid is checked first because kill() gives 0 and negative numbers a wider meaning: 0
    // would signal the test's own process group.
    if (pid <= 0 || !TerminaProceso(pid)) {
        if (error)
            *error = QStringLiteral("No se pudo matar el servidor (pid %1)").arg(pid);
        return false;
    }
    // A successful kill() means the signal was sent, not that the process has gone. Polling every
    // 20 ms for up to 30 s lets the caller restart on the same data folder after a true result.
    const QDeadlineTimer plazo(30000);
    while (ProcesoVivo(pid) && !plazo.hasExpired())
        QThread::msleep(20);
    if (ProcesoVivo(pid)) {
        if (error)
            *error = QStringLiteral("El servidor (pid %1) sigue vivo").arg(pid);
        return false;
    }
    return true;
}

QSqlDatabase ServidorPrivado::Abre(const QString &nombreConexion, const QString &base) const
{
    // The connection stays registered under this name, so the caller removes it with
    // QSqlDatabase::removeDatabase() once its own copies are gone.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombreConexion);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(m_puerto);
    db.setUserName(QStringLiteral("root"));
    if (!base.isEmpty())
        db.setDatabaseName(base);
    if (!db.open())
        qFatal("No se pudo abrir el servidor privado en el puerto %d: %s", m_puerto, qPrintable(db.lastError().text()));
    QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
    return db;
}
