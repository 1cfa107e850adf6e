#pragma once
// Credentials encryption and small text helpers.
#include <QString>
#include <optional>

class Utilerias
{
public:
    // Authenticated encryption under the user's own key (made on first use, owner-only).
    // The text form is "v1:" + base64(nonce | ciphertext). Empty optional on failure.
    std::optional<QString> Encripta(const QString &texto);
    // Empty optional when the text was not made by Encripta with this user's key
    // (tampered, other user, garbage); Error() then says why.
    std::optional<QString> DesEncripta(const QString &texto);
    QString Error() const { return m_error; }

    // The template with every "XXX" replaced by the value.
    static QString CambXXX(const QString &plantilla, const QString &valor);

    // Where the key lives; tests and the command line may point elsewhere.
    static QString RutaClave();
    static void FijaRutaClave(const QString &ruta);

private:
    bool CargaClave(QByteArray *clave);
    QString m_error;
};
