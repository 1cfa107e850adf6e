/*
 * Converts between bytes and UTF-16 units with the 32 entries of kAltos; outside 0x80 to 0x9F the
 * byte and the unit are the same number. Decoding indexes a full table built from them at compile
 * time, while encoding searches them backwards through ByteAlto().
 */
#include "Cp1252.h"

#include <array>

namespace Cp1252 {

namespace {

// 0x80 to 0x9F; the rest of the set matches Latin-1.
constexpr char16_t kAltos[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> TablaDecodificacion()
{
    std::array<char16_t, 256> tabla{};
    // Byte 0x80 takes kAltos[0], 0x20AC; byte 0x41 stays 0x41.
    for (int b = 0; b < 256; ++b)
        tabla[b] = (b >= 0x80 && b < 0xA0) ? kAltos[b - 0x80] : char16_t(b);
    return tabla;
}

constexpr std::array<char16_t, 256> kTabla = TablaDecodificacion();

} // namespace

QString Decodifica(const char *datos, qsizetype largo)
{
    QString texto(largo, Qt::Uninitialized);
    QChar *destino = texto.data();
    // As plain char, bytes from 0x80 up could be negative and index before the table.
    const auto *origen = reinterpret_cast<const unsigned char *>(datos);
    for (qsizetype i = 0; i < largo; ++i)
        destino[i] = QChar(kTabla[origen[i]]);
    return texto;
}

// The characters of 0x80 to 0x9F, the only ones outside Latin-1.
int ByteAlto(char16_t caracter)
{
    // 0x201A is found at index 2 and gives 0x82.
    for (int i = 0; i < 32; ++i) {
        if (kAltos[i] == caracter)
            return 0x80 + i;
    }
    return -1;
}

bool Codifica(QStringView texto, QByteArray *bytes)
{
    // Codifica() appends, so a failure cuts back to this size and keeps what the caller already
    // had.
    const qsizetype inicio = bytes->size();
    bytes->reserve(inicio + texto.size());
    for (const QChar c : texto) {
        const int b = Byte(c.unicode());
        if (b < 0) {
            bytes->truncate(inicio);
            return false;
        }
        bytes->append(char(b));
    }
    return true;
}

} // namespace Cp1252
