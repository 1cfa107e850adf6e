/*
 * Turns texts into printable encrypted values and back with libsodium's secretbox, and keeps the
 * key file they depend on. Encripta() gets its key through CargaOCreaLlave(), which may create the
 * file, while DesEncripta() only reads keys: first the installation's, then the account's earlier
 * one. Both key paths go through LeeLlave(), whose three results let callers tell an absent key
 * from an unusable one. Failures come back as an empty optional or false, with the reason left in
 * m_error. Key buffers are wiped with Borra() once used.
 */
#include "Utilerias.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <sodium.h>

namespace {
const QByteArray prefijo = QByteArrayLiteral("v1:");
QString rutaLlaveCuentaFijada;

// The static local runs sodium_init() once, on the first call, and later calls reuse its result. A
// result of 1 means the library was already initialised, so only negative values count as failure.
bool IniciaSodio()
{
    static const bool listo = sodium_init() >= 0;
    return listo;
}

void Borra(QByteArray &secreto)
{
    // The bytes are zeroed before clear(), because clear() gives the buffer up and its contents
    // could no longer be reached.
    sodium_memzero(secreto.data(), secreto.size());
    secreto.clear();
}
} // namespace

QString Utilerias::RutaLlave() const
{
    return QDir(m_carpetaLlave).filePath(NombreLlave());
}

QString Utilerias::RutaLlaveCuenta()
{
    if (!rutaLlaveCuentaFijada.isEmpty())
        return rutaLlaveCuentaFijada;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/expimpventas/clave.bin");
}

void Utilerias::FijaRutaLlaveCuenta(const QString &ruta)
{
    rutaLlaveCuentaFijada = ruta;
}

// Reads the key into *clave, which holds a full key only when the result is Leida. Falta leaves
// m_error alone, since a missing file is no error for CargaOCreaLlave(); Ilegible sets it.
Utilerias::Llave Utilerias::LeeLlave(const QString &ruta, QByteArray *clave)
{
    QFile archivo(ruta);
    // One deadline covers all the retries: a short file is read again every 20 ms for about a
    // second before it is called damaged. A key is 32 bytes, so a file of 20 is retried while one
    // of 40 is refused at once.
    const QDeadlineTimer plazo(1000);
    for (;;) {
        if (!archivo.exists())
            return Llave::Falta;
        if (!archivo.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("No se puede leer la llave de cifrado %1: %2").arg(ruta, archivo.errorString());
            return Llave::Ilegible;
        }
        *clave = archivo.readAll();
        archivo.close();
        if (clave->size() == crypto_secretbox_KEYBYTES)
            return Llave::Leida;
        Borra(*clave);
        // A short key may be one that another program is writing at this moment.
        if (archivo.size() > qint64(crypto_secretbox_KEYBYTES) || plazo.hasExpired()) {
            m_error = QStringLiteral("La llave de cifrado %1 está dañada.").arg(ruta);
            return Llave::Ilegible;
        }
        QThread::msleep(20);
    }
}

// Leaves a usable key in *clave or returns false with m_error set. Only Falta leads to creating a
// file: an unreadable or damaged key is never replaced, because values already encrypted under it
// would be lost.
bool Utilerias::CargaOCreaLlave(QByteArray *clave)
{
    if (m_carpetaLlave.isEmpty()) {
        m_error = QStringLiteral("No se sabe en qué carpeta de Nodrix Central va la llave de cifrado.");
        return false;
    }
    const QString ruta = RutaLlave();
    for (int intento = 0; intento < 3; ++intento) {
        const Llave llave = LeeLlave(ruta, clave);
        if (llave != Llave::Falta)
            return llave == Llave::Leida;
        // Two first runs at once, perhaps on two PCs: only one makes the key, the
        // other finds it made and reads it. Two keys would leave one run's values
        // unreadable for good.
        QFile nueva(ruta);
        // NewOnly makes the creation fail if the file already exists, so the check and the
        // creation are one step. When another run got there first, the loop goes back to
        // LeeLlave(), which also waits for that run to finish writing.
        if (!nueva.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (nueva.exists())
                continue;
            m_error = QStringLiteral("No se puede crear la llave de cifrado %1: %2").arg(ruta, nueva.errorString());
            return false;
        }
        clave->resize(crypto_secretbox_KEYBYTES);
        crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(clave->data()));
        // flush() is part of the test because write() may only have filled Qt's buffer, and a full
        // disk would show up later.
        const bool escrita = nueva.write(*clave) == clave->size() && nueva.flush();
        // Taken before close() and remove(), which can replace the file's error text.
        const QString motivo = nueva.errorString();
        nueva.close();
        if (escrita)
            return true;
        Borra(*clave);
        // A partly written key left behind would make later runs report a damaged key instead of
        // creating a new one.
        nueva.remove();
        m_error = QStringLiteral("No se puede crear la llave de cifrado %1: %2").arg(ruta, motivo);
        return false;
    }
    m_error = QStringLiteral("La llave de cifrado %1 está dañada.").arg(ruta);
    return false;
}

std::optional<QString> Utilerias::Encripta(const QString &texto)
{
    if (!IniciaSodio()) {
        m_error = QStringLiteral("No se pudo iniciar la biblioteca de cifrado.");
        return std::nullopt;
    }
    QByteArray clave;
    if (!CargaOCreaLlave(&clave))
        return std::nullopt;
    QByteArray claro = texto.toUtf8();
    // The box is laid out as nonce (24 bytes), authentication code (16) and ciphertext, which is
    // as long as the UTF-8 text. A text of 5 bytes gives 45 bytes, or 60 base64 characters after
    // the prefix.
    QByteArray caja(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + claro.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(caja.data());
    // A fresh random nonce for each value: reusing one under the same key would break the
    // encryption. It needs no secrecy and travels in the box, where Abre() finds it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(claro.constData()), claro.size(), nonce,
                          reinterpret_cast<const unsigned char *>(clave.constData()));
    Borra(clave);
    Borra(claro);
    return QString::fromLatin1(prefijo + caja.toBase64());
}

// Needs a box of at least nonce plus code, 40 bytes, which DesEncripta() checks first; a shorter
// one would make the size subtraction below wrap. An empty optional means the authentication
// failed under this key.
std::optional<QString> Utilerias::Abre(const QByteArray &caja, const QByteArray &clave)
{
    const auto *nonce = reinterpret_cast<const unsigned char *>(caja.constData());
    QByteArray claro(caja.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(claro.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   caja.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char *>(clave.constData()))
        != 0)
        return std::nullopt;
    const QString resultado = QString::fromUtf8(claro);
    Borra(claro);
    return resultado;
}

std::optional<QString> Utilerias::DesEncripta(const QString &texto)
{
    // Reset first, so that the flag speaks of this call even when it returns early.
    m_deLlaveAnterior = false;
    const QByteArray cifrado = texto.trimmed().toLatin1();
    if (!cifrado.startsWith(prefijo)) {
        m_error = QStringLiteral("El valor guardado no está cifrado por este programa.");
        return std::nullopt;
    }
    const QByteArray caja = QByteArray::fromBase64(cifrado.mid(prefijo.size()));
    if (caja.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        m_error = QStringLiteral("El valor guardado está incompleto.");
        return std::nullopt;
    }
    if (!IniciaSodio()) {
        m_error = QStringLiteral("No se pudo iniciar la biblioteca de cifrado.");
        return std::nullopt;
    }
    QByteArray clave;
    const Llave instalacion = m_carpetaLlave.isEmpty() ? Llave::Falta : LeeLlave(RutaLlave(), &clave);
    // Kept aside because reading the account's key below may overwrite m_error, and the
    // installation's error is the one to report.
    const QString errorInstalacion = m_error;
    if (instalacion == Llave::Leida) {
        std::optional<QString> claro = Abre(caja, clave);
        Borra(clave);
        if (claro)
            return claro;
    }
    // Values stored before the installation had its key.
    if (LeeLlave(RutaLlaveCuenta(), &clave) == Llave::Leida) {
        std::optional<QString> claro = Abre(caja, clave);
        Borra(clave);
        if (claro) {
            m_deLlaveAnterior = true;
            return claro;
        }
    }
    if (instalacion == Llave::Ilegible)
        m_error = errorInstalacion;
    else if (instalacion == Llave::Falta)
        m_error = QStringLiteral("El valor guardado no se puede descifrar: falta la llave de cifrado de la instalación, %1.")
                      .arg(RutaLlave());
    else
        m_error = QStringLiteral("El valor guardado no se puede descifrar con la llave de cifrado de la instalación, %1: "
                                 "está alterado o se cifró con otra llave.")
                      .arg(RutaLlave());
    return std::nullopt;
}

QString Utilerias::CambXXX(const QString &plantilla, const QString &valor)
{
    QString resultado = plantilla;
    return resultado.replace(QStringLiteral("XXX"), valor);
}
