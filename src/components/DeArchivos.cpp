#include "DeArchivos.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool DeArchivos::AbreDocumento(const QString &ruta)
{
    const QString nativa = QFileInfo(ruta).absoluteFilePath();
#if defined(Q_OS_WIN)
    return QProcess::startDetached(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("start"), QString(), nativa});
#elif defined(Q_OS_MACOS)
    return QProcess::startDetached(QStringLiteral("open"), {nativa});
#else
    // xdg-open ends at once with an error when no program takes the file; a program it
    // waits for is left running.
    auto *abridor = new QProcess;
    abridor->start(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(nativa).toString()});
    if (!abridor->waitForStarted(3000)) {
        delete abridor;
        return false;
    }
    if (abridor->waitForFinished(1500)) {
        const bool abierto = abridor->exitStatus() == QProcess::NormalExit && abridor->exitCode() == 0;
        delete abridor;
        return abierto;
    }
    QObject::connect(abridor, &QProcess::finished, abridor, &QObject::deleteLater);
    return true;
#endif
}

bool DeArchivos::HayArchivo(const QString &ruta)
{
    const QFileInfo info(ruta);
    return info.exists() && info.isFile();
}

bool DeArchivos::Copia(const QString &origen, const QString &destino)
{
    m_error.clear();
    if (!HayArchivo(origen)) {
        m_error = QStringLiteral("No existe el archivo %1").arg(origen);
        return false;
    }
    if (QFileInfo::exists(destino)) {
        // A copy left read-only is still ours to replace; Windows deletes no read-only file.
        QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::WriteOwner);
        if (!QFile::remove(destino)) {
            m_error = QStringLiteral("No se puede reemplazar %1").arg(destino);
            return false;
        }
    }
    // Block by block rather than QFile::copy, which waits until the copy is on the disk:
    // the copy is gone at the end of the run, and one a failure cuts short is removed.
    QFile fuente(origen);
    QFile copia(destino);
    const auto falla = [&](const QFile &culpable) {
        m_error = QStringLiteral("No se puede copiar %1 a %2: %3").arg(origen, destino, culpable.errorString());
        if (copia.isOpen()) {
            copia.close();
            copia.remove();
        }
        return false;
    };
    if (!fuente.open(QIODevice::ReadOnly))
        return falla(fuente);
    if (!copia.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return falla(copia);
    // Blocks of 64 KB: a block of a megabyte would be memory new to the process on
    // every copy, which costs more to take than the extra reads do.
    QByteArray bloque(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 leidos = fuente.read(bloque.data(), bloque.size());
        if (leidos < 0)
            return falla(fuente);
        if (leidos == 0)
            break;
        if (copia.write(bloque.constData(), leidos) != leidos)
            return falla(copia);
    }
    if (!copia.flush())
        return falla(copia);
    copia.close();
    // The copy is a private working file, whatever the original's permissions.
    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
