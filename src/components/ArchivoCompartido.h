#pragma once
// A small file that several programs read and write at once (the windows and the
// command line on several PCs over one shared folder), rewritten in place under a
// lock of the system's. Never replaced by another file: on Windows a file that
// another program holds open cannot be replaced, and a replacement would lose the
// file's permissions and owner.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class ArchivoCompartido
{
public:
    explicit ArchivoCompartido(const QString &ruta);
    ~ArchivoCompartido();
    ArchivoCompartido(const ArchivoCompartido &) = delete;
    ArchivoCompartido &operator=(const ArchivoCompartido &) = delete;

    // Open with a shared lock: no writer of this program is halfway through it.
    bool AbreParaLeer();
    // Open with the only lock (the file is made when missing): one writer at a time.
    // Both wait some seconds for another holder, then fail with Error().
    bool AbreParaEscribir();

    // The whole content.
    std::optional<QByteArray> Lee();
    // `nuevo` in place of `anterior` (what Lee gave): the bytes from the first one
    // that changes on, then the length. A failed write puts `anterior` back.
    bool Reescribe(const QByteArray &anterior, const QByteArray &nuevo);

    QString Error() const { return m_error; }

private:
    bool Abre(QIODevice::OpenMode modo, bool exclusivo);
    // 1: taken; 0: another holds it; -1: the file system has no locks.
    int IntentaBloqueo(bool exclusivo);
    void Desbloquea();
    bool Escribe(qsizetype desde, const QByteArray &bytes, qsizetype largo);

    QFile m_archivo;
    bool m_bloqueado = false;
    QString m_error;
};
