/*
 * Redirects descriptors 1 and 2 to files in a temporary folder on construction and puts them back
 * in Termina(), which then loads what each file holds. Salida() and Errores() return empty arrays
 * until Termina() has run, and the destructor runs it when the test has not.
 */
#include "SalidaCapturada.h"

#include <QFile>
#include <cstdio>
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>   // dup, dup2, open and close under their POSIX names
#else
#include <unistd.h>
#endif

SalidaCapturada::SalidaCapturada()
{
    m_flujoSalida = Desvia(1, m_carpeta.filePath(QStringLiteral("salida")));
    m_flujoErrores = Desvia(2, m_carpeta.filePath(QStringLiteral("errores")));
}

SalidaCapturada::~SalidaCapturada()
{
    Termina();
}

SalidaCapturada::Flujo SalidaCapturada::Desvia(int descriptor, const QString &ruta)
{
    // Text still in the stdio buffer belongs to the old destination; unflushed, it would end up in
    // the capture file.
    std::fflush(descriptor == 1 ? stdout : stderr);
    Flujo flujo{descriptor, dup(descriptor), ruta};
    const int archivo = open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (flujo.original < 0 || archivo < 0 || dup2(archivo, descriptor) < 0)
        qFatal("No se puede desviar el descriptor %d a %s", descriptor, qPrintable(ruta));
    close(archivo);
    return flujo;
}

QByteArray SalidaCapturada::Restaura(const Flujo &flujo)
{
    // Flushed before the switch, or the last buffered text would miss the file.
    std::fflush(flujo.descriptor == 1 ? stdout : stderr);
    dup2(flujo.original, flujo.descriptor);
    close(flujo.original);
    QFile archivo(flujo.ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

void SalidaCapturada::Termina()
{
    if (m_terminada)
        return;
    // Keeps the destructor from restoring again from descriptors already closed.
    m_terminada = true;
    m_salida = Restaura(m_flujoSalida);
    m_errores = Restaura(m_flujoErrores);
}
