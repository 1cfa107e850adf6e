#pragma once
// Windows-1252, the single-byte character set of transfer files. Every byte
// decodes to one character; the five bytes the set leaves undefined decode to
// the control characters of the same number, so any file reads and writes back
// byte for byte.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace Cp1252 {

QString Decodifica(const char *datos, qsizetype largo);
inline QString Decodifica(const QByteArray &bytes) { return Decodifica(bytes.constData(), bytes.size()); }

int ByteAlto(char16_t caracter);

// The byte of a UTF-16 unit, or -1 when the set lacks it (surrogates included).
inline int Byte(char16_t caracter)
{
    if (caracter < 0x80 || (caracter >= 0xA0 && caracter <= 0xFF))
        return caracter;
    return ByteAlto(caracter);
}

// Whole text; false when some character has no byte (bytes then left as they were).
bool Codifica(QStringView texto, QByteArray *bytes);

} // namespace Cp1252
