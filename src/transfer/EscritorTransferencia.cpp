/*
 * Turns text into Windows-1252 bytes that gather in m_pendiente and go to the device in blocks.
 * Agrega() and AgregaUtf8() encode the characters, CierraTexto() adds the closing quote and the
 * separator, and Vacia() passes the bytes on once a block is full. A failure stays in m_error and
 * nothing clears it, so later calls that add text or write to the device stop at once. Termina()
 * has to come last, because less than a block may still be waiting.
 */
#include "EscritorTransferencia.h"

#include "Cp1252.h"
#include "MarcasTransferencia.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

constexpr qsizetype kTamanoBloque = 256 * 1024;
constexpr char kComa = ',';
constexpr char kCR = '\r';
constexpr char kComillas = '"';
// The acute accent in Windows-1252. It replaces a double quote inside a quoted item, where the
// quote itself would look like the end of the item.
constexpr char kAcento = char(0xB4);

QString DescribeCaracter(const QString &caracter)
{
    // A surrogate pair is joined into one code point before it is shown. Short codes are padded to
    // four digits: 0x100 is shown as U+0100.
    const uint codigo = caracter.size() == 2 ? QChar::surrogateToUcs4(caracter[0], caracter[1])
                                             : caracter[0].unicode();
    return QStringLiteral("«%1» (U+%2)").arg(caracter, QString::number(codigo, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

} // namespace

EscritorTransferencia::EscritorTransferencia(QIODevice *dispositivo)
    : m_dispositivo(dispositivo)
{
    // The margin above the block size leaves room for the item that crosses the limit, since
    // Vacia() looks at the size only after an item is added. A longer item makes the buffer grow.
    m_pendiente.reserve(kTamanoBloque + 4096);
}

bool EscritorTransferencia::EscribeMarcaInicio()
{
    return EscribeLinea(Transferencia::MarcaInicio());
}

bool EscritorTransferencia::EscribeMarcaFin()
{
    return EscribeLinea(Transferencia::MarcaFin());
}

bool EscritorTransferencia::EscribeSeccion(const QString &tabla)
{
    return EscribeLinea(Transferencia::LineaSeccion(tabla));
}

bool EscritorTransferencia::EscribeLinea(const QString &linea)
{
    // No quotes are put around the line, and those inside it stay as they are.
    if (!Agrega(linea, Comillas::Tal))
        return false;
    m_pendiente.append("\r\n");
    return Vacia();
}

bool EscritorTransferencia::EscribeTexto(const QString &texto)
{
    return AgregaTexto(texto, kComa);
}

bool EscritorTransferencia::EscribeTextoFinal(const QString &texto)
{
    return AgregaTexto(texto, kCR);
}

bool EscritorTransferencia::EscribeEncabezadoLista(const QString &tabla, int n)
{
    // Zero is accepted; only a negative count is refused. An earlier error is kept, as it is the
    // one that stopped the writing.
    if (n < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("La tabla «%1» no tiene columnas que escribir.").arg(tabla);
        return false;
    }
    if (!AgregaTexto(tabla, kComa))
        return false;
    m_pendiente.append(QByteArray::number(n));
    m_pendiente.append("\r\n");
    return Vacia();
}

bool EscritorTransferencia::EscribeValor(const QString &texto, bool final)
{
    // Cleared for each value, so Sustituidos() speaks of the last one only.
    m_sustituidos.clear();
    return AgregaTexto(texto, final ? kCR : kComa, Faltantes::Sustituye);
}

QString EscritorTransferencia::MotivoSustitucion(const QStringList &caracteres)
{
    QStringList descritos;
    for (const QString &caracter : caracteres)
        descritos << DescribeCaracter(caracter);
    if (descritos.size() == 1)
        return QStringLiteral("el carácter %1 no existe en Windows-1252: se escribió «?»").arg(descritos.first());
    // The list must not be empty, because takeLast() needs an element. Three characters a, b and c
    // read "a, b y c".
    const QString ultimo = descritos.takeLast();
    return QStringLiteral("los caracteres %1 y %2 no existen en Windows-1252: se escribió «?» por cada uno")
        .arg(descritos.join(QStringLiteral(", ")), ultimo);
}

bool EscritorTransferencia::Termina()
{
    if (!Descarga())
        return false;
    // A file device may hold written bytes in its own buffer, so a write error can appear as late
    // as the flush. Other devices have finished with the write in Descarga().
    auto *archivo = qobject_cast<QFileDevice *>(m_dispositivo);
    if (archivo && !archivo->flush()) {
        m_error = QStringLiteral("No se pudo escribir en el archivo: %1").arg(archivo->errorString());
        return false;
    }
    return true;
}

bool EscritorTransferencia::EscribeValorUtf8(QByteArrayView texto, bool final)
{
    m_sustituidos.clear();
    // Taken before the opening quote, so that cutting back removes the quote along with the
    // partial text.
    const qsizetype inicio = m_pendiente.size();
    m_pendiente.append(kComillas);
    if (AgregaUtf8(texto))
        return CierraTexto(final ? kCR : kComa);
    m_pendiente.truncate(inicio);
    // AgregaUtf8() returns false both for malformed text and after an earlier failure; m_error
    // tells them apart, and only malformed text is tried again.
    if (!m_error.isEmpty())
        return false;
    // Not UTF-8 throughout: read as Qt reads it, each broken sequence a replacement character.
    m_sustituidos.clear();
    return EscribeValor(QString::fromUtf8(texto), final);
}

bool EscritorTransferencia::AgregaTexto(const QString &texto, char terminacion, Faltantes faltantes)
{
    const qsizetype inicio = m_pendiente.size();
    m_pendiente.append(kComillas);
    if (!Agrega(texto, Comillas::ComoAcento, faltantes)) {
        m_pendiente.truncate(inicio);
        return false;
    }
    return CierraTexto(terminacion);
}

bool EscritorTransferencia::CierraTexto(char terminacion)
{
    m_pendiente.append(kComillas);
    // kCR stands for the end of the line and is written as the full CR LF.
    if (terminacion == kCR)
        m_pendiente.append("\r\n");
    else
        m_pendiente.append(terminacion);
    return Vacia();
}

// Encodes onto the pending bytes. A missing character is refused (nothing of the
// text stays) or written "?" (a surrogate pair as one).
bool EscritorTransferencia::Agrega(const QString &texto, Comillas comillas, Faltantes faltantes)
{
    if (!m_error.isEmpty())
        return false;
    const qsizetype inicio = m_pendiente.size();
    // Each UTF-16 unit gives at most one byte, so this room is enough and destino stays valid
    // through the loop. The surplus left by surrogate pairs is cut at the end.
    m_pendiente.resize(inicio + texto.size());
    char *destino = m_pendiente.data() + inicio;
    qsizetype escritos = 0;
    const QChar *origen = texto.constData();
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = origen[i].unicode();
        if (c == u'"' && comillas == Comillas::ComoAcento) {
            destino[escritos++] = kAcento;
            continue;
        }
        const int b = Cp1252::Byte(c);
        if (b >= 0) {
            destino[escritos++] = char(b);
            continue;
        }
        // A surrogate without its partner counts as a character of its own.
        const bool par = origen[i].isHighSurrogate() && i + 1 < texto.size() && origen[i + 1].isLowSurrogate();
        const QString caracter = texto.mid(i, par ? 2 : 1);
        if (faltantes == Faltantes::Rechaza) {
            m_pendiente.truncate(inicio);
            m_caracterInvalido = caracter;
            m_error = QStringLiteral("El carácter %1 no existe en Windows-1252 y no se puede llevar en el archivo de ventas.")
                          .arg(DescribeCaracter(m_caracterInvalido));
            return false;
        }
        if (!m_sustituidos.contains(caracter))
            m_sustituidos << caracter;
        destino[escritos++] = '?';
        // Skips the low half of the pair, which the single "?" already covers.
        i += par ? 1 : 0;
    }
    m_pendiente.truncate(inicio + escritos);
    return true;
}

// As Agrega() does for a value, from its UTF-8; false, with the bytes added left
// behind, when the text is not well-formed UTF-8 (or a failure came before).
bool EscritorTransferencia::AgregaUtf8(QByteArrayView texto)
{
    if (!m_error.isEmpty())
        return false;
    const qsizetype inicio = m_pendiente.size();
    // No character takes more bytes in Windows-1252 than in UTF-8, so the length of the input is
    // enough room.
    m_pendiente.resize(inicio + texto.size());
    char *destino = m_pendiente.data() + inicio;
    qsizetype escritos = 0;
    const auto *origen = reinterpret_cast<const unsigned char *>(texto.data());
    const qsizetype largo = texto.size();
    // Checks the end of the text first, so a sequence cut short is refused without reading past
    // it.
    const auto continuacion = [&](qsizetype j) { return j < largo && (origen[j] & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < largo;) {
        const unsigned char b = origen[i];
        if (b < 0x80) {
            destino[escritos++] = b == '"' ? kAcento : char(b);
            ++i;
            continue;
        }
        char32_t c = 0;
        qsizetype bytes = 0;
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms. A continuation
        // byte in first place, or anything above 0xF4, reaches the final else.
        if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            bytes = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            bytes = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            bytes = 4;
        } else {
            return false;
        }
        for (qsizetype j = 1; j < bytes; ++j) {
            if (!continuacion(i + j))
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC,
            // which is written as byte 0x80.
            c = (c << 6) | (origen[i + j] & 0x3F);
        }
        // Overlong forms, surrogates and what lies past the last character are no UTF-8.
        if ((bytes == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (bytes == 4 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        i += bytes;
        // The range is tested before the cast, which would drop the high bits and turn U+10041
        // into "A".
        const int byte = c <= 0xFFFF ? Cp1252::Byte(char16_t(c)) : -1;
        if (byte >= 0) {
            destino[escritos++] = char(byte);
            continue;
        }
        // Built by hand: a conversion from UTF-32 would take U+FEFF for a byte-order mark.
        const QChar par[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        const QString caracter = c > 0xFFFF ? QString(par, 2) : QString(QChar(char16_t(c)));
        if (!m_sustituidos.contains(caracter))
            m_sustituidos << caracter;
        destino[escritos++] = '?';
    }
    m_pendiente.truncate(inicio + escritos);
    return true;
}

bool EscritorTransferencia::Vacia()
{
    // Below a full block nothing is written and the call succeeds.
    return m_pendiente.size() < kTamanoBloque || Descarga();
}

bool EscritorTransferencia::Descarga()
{
    if (!m_error.isEmpty())
        return false;
    if (m_pendiente.isEmpty())
        return true;
    const qint64 escritos = m_dispositivo->write(m_pendiente);
    // A short write counts as a failure. The bytes stay pending, but m_error keeps them from being
    // sent a second time.
    if (escritos != m_pendiente.size()) {
        m_error = QStringLiteral("No se pudo escribir en el archivo: %1").arg(m_dispositivo->errorString());
        return false;
    }
    // Empties the buffer but keeps its memory for the next block; clear() would release it.
    m_pendiente.resize(0);
    return true;
}
