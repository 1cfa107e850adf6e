/*
 * Opens a file under a system lock, reads it whole and rewrites it in place from the first byte
 * that differs. Both ways of opening go through Abre, which repeats IntentaBloqueo until the lock
 * is taken, turns out not to exist, or time runs out. The lock is held until the object is
 * destroyed, so reading, working out the new content and Reescribe belong on one object: no other
 * lock holder gets in between. Lee and Reescribe count on an earlier successful opening.
 */
#include "ArchivoCompartido.h"

#include <QDeadlineTimer>
#include <QThread>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#endif

namespace {
// The lock covers one byte far past the end of any INI file. Windows' locks are
// mandatory: a lock on the file's own bytes would stop the host system reading it.
constexpr qint64 byteDelCandado = 0x7FFFFFF0;
constexpr int esperaMaxima = 10000;   // milliseconds
} // namespace

ArchivoCompartido::ArchivoCompartido(const QString &ruta)
    : m_archivo(ruta)
{
}

ArchivoCompartido::~ArchivoCompartido()
{
    // The body of a destructor runs before its members are destroyed, so the file's handle is
    // still open here.
    Desbloquea();
}

bool ArchivoCompartido::AbreParaLeer()
{
    return Abre(QIODevice::ReadOnly, false);
}

bool ArchivoCompartido::AbreParaEscribir()
{
    // ReadWrite keeps the present bytes. WriteOnly would empty the file on opening, before the
    // lock is taken.
    return Abre(QIODevice::ReadWrite, true);
}

bool ArchivoCompartido::Abre(QIODevice::OpenMode modo, bool exclusivo)
{
    // Unbuffered, so that a write reaches the system at once and its failure shows in Escribe, not
    // at a later flush.
    if (!m_archivo.open(modo | QIODevice::Unbuffered)) {
        m_error = QStringLiteral("No se puede abrir %1: %2").arg(m_archivo.fileName(), m_archivo.errorString());
        return false;
    }
    const QDeadlineTimer plazo(esperaMaxima);
    for (;;) {
        const int resultado = IntentaBloqueo(exclusivo);
        if (resultado != 0) {
            // A file system without locks (some shares) is used as it is.
            m_bloqueado = resultado > 0;
            return true;
        }
        // The time is looked at after an attempt, so at least one is made; with pauses of 20 ms,
        // 10000 ms allow some 500 at most.
        if (plazo.hasExpired())
            break;
        QThread::msleep(20);
    }
    m_archivo.close();
    m_error = QStringLiteral("El archivo %1 está ocupado por otro programa.").arg(m_archivo.fileName());
    return false;
}

#if defined(Q_OS_WIN)
int ArchivoCompartido::IntentaBloqueo(bool exclusivo)
{
    if (m_archivo.handle() < 0)
        return -1;
    const auto manija = reinterpret_cast<HANDLE>(_get_osfhandle(m_archivo.handle()));
    OVERLAPPED posicion{};
    // The offset is split in two halves: 0x7FFFFFF0 fits in the low one, so the high one is 0. The
    // byte need not exist to be locked.
    posicion.Offset = DWORD(byteDelCandado & 0xFFFFFFFF);
    posicion.OffsetHigh = DWORD(byteDelCandado >> 32);
    // Fails at once instead of waiting inside the call, so that the time limit in Abre holds.
    const DWORD banderas = LOCKFILE_FAIL_IMMEDIATELY | (exclusivo ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(manija, banderas, 0, 1, 0, &posicion))
        return 1;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? 0 : -1;
}

void ArchivoCompartido::Desbloquea()
{
    if (!m_bloqueado)
        return;
    m_bloqueado = false;
    const auto manija = reinterpret_cast<HANDLE>(_get_osfhandle(m_archivo.handle()));
    // Must be the same offset and length as in IntentaBloqueo: Windows releases only the exact
    // range that was locked.
    OVERLAPPED posicion{};
    posicion.Offset = DWORD(byteDelCandado & 0xFFFFFFFF);
    posicion.OffsetHigh = DWORD(byteDelCandado >> 32);
    UnlockFileEx(manija, 0, 1, 0, &posicion);
}
#else
namespace {
// Locks of the open file itself where the system has them: another handle of this
// same program (another thread) then waits too, and closing one does not drop another's.
#if defined(F_OFD_SETLK)
constexpr int ordenCandado = F_OFD_SETLK;
#else
constexpr int ordenCandado = F_SETLK;
#endif

struct flock Candado(short tipo)
{
    // Zeroed so that l_pid is 0: locks of the open file are refused with any other value.
    struct flock candado = {};
    candado.l_type = tipo;
    candado.l_whence = SEEK_SET;
    candado.l_start = byteDelCandado;
    candado.l_len = 1;
    return candado;
}
} // namespace

int ArchivoCompartido::IntentaBloqueo(bool exclusivo)
{
    struct flock candado = Candado(exclusivo ? F_WRLCK : F_RDLCK);
    if (::fcntl(m_archivo.handle(), ordenCandado, &candado) == 0)
        return 1;
    // Systems differ in the code for a lock held by another, EAGAIN or EACCES. An interrupted call
    // is just tried again.
    return errno == EAGAIN || errno == EACCES || errno == EINTR ? 0 : -1;
}

void ArchivoCompartido::Desbloquea()
{
    if (!m_bloqueado)
        return;
    m_bloqueado = false;
    struct flock candado = Candado(F_UNLCK);
    ::fcntl(m_archivo.handle(), ordenCandado, &candado);
}
#endif

std::optional<QByteArray> ArchivoCompartido::Lee()
{
    if (!m_archivo.seek(0)) {
        m_error = QStringLiteral("No se puede leer %1: %2").arg(m_archivo.fileName(), m_archivo.errorString());
        return std::nullopt;
    }
    QByteArray bytes = m_archivo.readAll();
    // readAll gives what it got even when it fails, so only the error state tells an unreadable
    // file from an empty one, which gives an empty array.
    if (m_archivo.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("No se puede leer %1: %2").arg(m_archivo.fileName(), m_archivo.errorString());
        return std::nullopt;
    }
    return bytes;
}

bool ArchivoCompartido::Reescribe(const QByteArray &anterior, const QByteArray &nuevo)
{
    // With "A=1\nB=2" before and "A=1\nB=35" after, the first 6 bytes agree, so "35" is written at
    // 6 and the length becomes 8. The equal bytes are not compared with the disk: `anterior` must
    // be what the file holds now.
    qsizetype desde = 0;
    const qsizetype comun = qMin(anterior.size(), nuevo.size());
    while (desde < comun && anterior.at(desde) == nuevo.at(desde))
        ++desde;
    if (Escribe(desde, nuevo, nuevo.size()))
        return true;
    // Full disk, or a share gone: the file is left with its earlier bytes.
    const QString motivo = m_archivo.errorString();
    // The bytes before `desde` were not touched, so the same start serves to go back. The reason
    // was copied first because Escribe clears the file's error.
    Escribe(desde, anterior, anterior.size());
    m_error = QStringLiteral("No se puede escribir %1: %2").arg(m_archivo.fileName(), motivo);
    return false;
}

bool ArchivoCompartido::Escribe(qsizetype desde, const QByteArray &bytes, qsizetype largo)
{
    m_archivo.unsetError();
    const qint64 cuantos = largo - desde;
    if (!m_archivo.seek(desde) || m_archivo.write(bytes.constData() + desde, cuantos) != cuantos)
        return false;
    // Longer content has already made the file grow; after shorter content the tail of the old
    // bytes is cut off here.
    return m_archivo.size() == largo || m_archivo.resize(largo);
}
