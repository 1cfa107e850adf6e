#include "Utilerias.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <sodium.h>

namespace {
const QByteArray prefijo = QByteArrayLiteral("v1:");
QString rutaClaveFijada;

bool IniciaSodio()
{
    static const bool listo = sodium_init() >= 0;
    return listo;
}
} // namespace

QString Utilerias::RutaClave()
{
    if (!rutaClaveFijada.isEmpty())
        return rutaClaveFijada;
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                            + QStringLiteral("/expimpventas");
    return carpeta + QStringLiteral("/clave.bin");
}

void Utilerias::FijaRutaClave(const QString &ruta)
{
    rutaClaveFijada = ruta;
}

bool Utilerias::CargaClave(QByteArray *clave)
{
    if (!IniciaSodio()) {
        m_error = QStringLiteral("No se pudo iniciar la biblioteca de cifrado.");
        return false;
    }
    const QString ruta = RutaClave();
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // Two first runs at once must not make two keys: the loser's values would
    // never decrypt again.
    QLockFile candado(ruta + QStringLiteral(".lock"));
    if (!candado.tryLock(10000) && candado.error() == QLockFile::LockFailedError) {
        m_error = QStringLiteral("La llave de cifrado %1 está ocupada por otro programa.").arg(ruta);
        return false;
    }
    QFile archivo(ruta);
    if (archivo.exists()) {
        if (!archivo.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("No se puede leer la llave de cifrado %1: %2").arg(ruta, archivo.errorString());
            return false;
        }
        *clave = archivo.readAll();
        if (clave->size() != crypto_secretbox_KEYBYTES) {
            m_error = QStringLiteral("La llave de cifrado %1 está dañada.").arg(ruta);
            return false;
        }
        return true;
    }
    clave->resize(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(clave->data()));
    QSaveFile nuevo(ruta);
    if (!nuevo.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("No se puede crear la llave de cifrado %1: %2").arg(ruta, nuevo.errorString());
        return false;
    }
    nuevo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    nuevo.write(*clave);
    if (!nuevo.commit()) {
        m_error = QStringLiteral("No se puede crear la llave de cifrado %1: %2").arg(ruta, nuevo.errorString());
        return false;
    }
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

std::optional<QString> Utilerias::Encripta(const QString &texto)
{
    QByteArray clave;
    if (!CargaClave(&clave))
        return std::nullopt;
    const QByteArray claro = texto.toUtf8();
    QByteArray caja(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + claro.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(caja.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(claro.constData()), claro.size(), nonce,
                          reinterpret_cast<const unsigned char *>(clave.constData()));
    sodium_memzero(clave.data(), clave.size());
    return QString::fromLatin1(prefijo + caja.toBase64());
}

std::optional<QString> Utilerias::DesEncripta(const QString &texto)
{
    const QByteArray cifrado = texto.trimmed().toLatin1();
    if (!cifrado.startsWith(prefijo)) {
        m_error = QStringLiteral("el valor guardado no está cifrado por este programa");
        return std::nullopt;
    }
    const QByteArray caja = QByteArray::fromBase64(cifrado.mid(prefijo.size()));
    if (caja.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        m_error = QStringLiteral("el valor guardado está incompleto");
        return std::nullopt;
    }
    QByteArray clave;
    if (!CargaClave(&clave))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(caja.constData());
    QByteArray claro(caja.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(claro.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              caja.size() - crypto_secretbox_NONCEBYTES, nonce,
                                              reinterpret_cast<const unsigned char *>(clave.constData()));
    sodium_memzero(clave.data(), clave.size());
    if (rc != 0) {
        m_error = QStringLiteral("el valor guardado no se puede descifrar con la llave de este usuario (alterado o de otro equipo)");
        return std::nullopt;
    }
    const QString resultado = QString::fromUtf8(claro);
    sodium_memzero(claro.data(), claro.size());
    return resultado;
}

QString Utilerias::CambXXX(const QString &plantilla, const QString &valor)
{
    QString resultado = plantilla;
    return resultado.replace(QStringLiteral("XXX"), valor);
}
