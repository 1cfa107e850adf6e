#pragma once
// Credentials encryption and small text functions.
#include <QByteArray>
#include <QString>
#include <optional>

class Utilerias
{
public:
    // Authenticated encryption under the installation's key: the file NombreLlave() in
    // the host folder (FijaCarpetaLlave), made on first need like any other file of that
    // folder, so that every account and PC that uses the installation reads it.
    // The text form is "v1:" + base64(nonce | ciphertext). Empty optional on failure.
    std::optional<QString> Encripta(const QString &texto);
    // Empty optional when no key at hand opens the text (tampered, another key,
    // garbage); Error() then says why. A text stored under this account's earlier
    // key opens with that key while it is there; DeLlaveAnterior() then says so.
    std::optional<QString> DesEncripta(const QString &texto);
    bool DeLlaveAnterior() const { return m_deLlaveAnterior; }
    QString Error() const { return m_error; }

    void FijaCarpetaLlave(const QString &carpeta) { m_carpetaLlave = carpeta; }
    QString RutaLlave() const;
    static QString NombreLlave() { return QStringLiteral("expimpventas.llave"); }

    // Where each account kept its own key before; tests point elsewhere.
    static QString RutaLlaveCuenta();
    static void FijaRutaLlaveCuenta(const QString &ruta);

    // The template with every "XXX" replaced by the value.
    static QString CambXXX(const QString &plantilla, const QString &valor);

private:
    enum class Llave { Leida, Falta, Ilegible };
    Llave LeeLlave(const QString &ruta, QByteArray *clave);
    bool CargaOCreaLlave(QByteArray *clave);
    static std::optional<QString> Abre(const QByteArray &caja, const QByteArray &clave);

    QString m_carpetaLlave;
    QString m_error;
    bool m_deLlaveAnterior = false;
};
