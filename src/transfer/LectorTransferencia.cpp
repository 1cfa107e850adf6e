/*
 * Reads a device block by block into one buffer and cuts it into lines or items, decoded from
 * Windows-1252 or handed over as raw bytes. An item is first located as offsets from the read
 * position, then its text is taken, and only then are it and its separator consumed. The methods
 * share the buffer and the position in it, and a refill drops the bytes already consumed, so
 * offsets survive a refill but pointers do not. The first error is kept and makes the later reads
 * return false.
 */
#include "LectorTransferencia.h"

#include "Cp1252.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kTamanoBloque = 256 * 1024;

bool EsBlanco(char c) { return c == ' ' || c == '\t'; }
bool EsSeparador(char c) { return c == ',' || c == '\r' || c == '\n'; }

} // namespace

LectorTransferencia::LectorTransferencia(QIODevice *dispositivo, qsizetype largoMaximo)
    : m_dispositivo(dispositivo)
    , m_maximo(largoMaximo)
{
}

bool LectorTransferencia::Fin() const
{
    if (!m_error.isEmpty())
        return true;
    // An empty buffer is not enough: the device may hold more, and until a read has returned
    // nothing only the device itself can tell.
    return m_pos >= m_datos.size() && (m_agotado || m_dispositivo->atEnd());
}

bool LectorTransferencia::LeeLinea(QString *linea)
{
    if (!m_error.isEmpty())
        return false;
    qsizetype revisado = 0;
    qsizetype largo = 0;
    bool conCR = false;
    for (;;) {
        const char *inicio = m_datos.constData() + m_pos;
        const qsizetype disponibles = m_datos.size() - m_pos;
        const void *cr = std::memchr(inicio + revisado, '\r', size_t(disponibles - revisado));
        if (cr) {
            largo = static_cast<const char *>(cr) - inicio;
            conCR = true;
            break;
        }
        // The next pass searches only the new bytes, so a long line is not scanned again from its
        // start after each refill.
        revisado = disponibles;
        if (revisado > m_maximo)
            return FallaPorLargo();
        if (!Rellena()) {
            // With bytes left over, the end of the file closes a last line that has no CR.
            if (!m_error.isEmpty() || disponibles == 0)
                return false;
            largo = disponibles;
            break;
        }
    }
    if (largo > m_maximo)
        return FallaPorLargo();
    *linea = Cp1252::Decodifica(m_datos.constData() + m_pos, largo);
    qsizetype consumir = largo;
    if (conCR) {
        ++consumir;
        // The LF may lie in the next block, so this can refill the buffer; the text is decoded
        // before it for that reason.
        if (Disponible(consumir) && Caracter(consumir) == '\n')
            ++consumir;
    }
    Consume(consumir);
    return true;
}

bool LectorTransferencia::LeeItem(QString *item)
{
    qsizetype desde = 0, largo = 0, hasta = 0;
    if (!UbicaItem(&desde, &largo, &hasta))
        return false;
    *item = Cp1252::Decodifica(m_datos.constData() + m_pos + desde, largo);
    PasaItem(hasta);
    return true;
}

bool LectorTransferencia::LeeItem(QByteArray *bytes)
{
    qsizetype desde = 0, largo = 0, hasta = 0;
    if (!UbicaItem(&desde, &largo, &hasta))
        return false;
    bytes->append(m_datos.constData() + m_pos + desde, largo);
    PasaItem(hasta);
    return true;
}

bool LectorTransferencia::UbicaItem(qsizetype *desde, qsizetype *largo, qsizetype *hasta)
{
    if (!m_error.isEmpty())
        return false;
    while (Disponible(0) && EsBlanco(Caracter(0)))
        Consume(1);
    if (!Disponible(0))
        return false;
    if (Caracter(0) == '"')
        return UbicaItemEntreComillas(desde, largo, hasta);
    *desde = 0;
    return UbicaItemSinComillas(largo, hasta);
}

// The item and its separator are consumed only once its text is taken: reading on
// for the separator may move the buffer.
void LectorTransferencia::PasaItem(qsizetype hasta)
{
    Consume(hasta);
    ConsumeSeparador();
}

bool LectorTransferencia::UbicaItemEntreComillas(qsizetype *desde, qsizetype *largo, qsizetype *hasta)
{
    qsizetype revisado = 1;
    for (;;) {
        const char *inicio = m_datos.constData() + m_pos;
        const qsizetype disponibles = m_datos.size() - m_pos;
        const void *comillas = std::memchr(inicio + revisado, '"', size_t(disponibles - revisado));
        if (!comillas) {
            revisado = disponibles;
            // The opening quote is counted in revisado but not in the limit.
            if (revisado - 1 > m_maximo)
                return FallaPorLargo();
            if (!Rellena()) {
                if (m_error.isEmpty())
                    m_error = QStringLiteral("El archivo termina dentro del texto entre comillas que empieza en la línea %1.")
                                  .arg(m_linea);
                return false;
            }
            continue;
        }
        const qsizetype cierre = static_cast<const char *>(comillas) - inicio;
        if (cierre - 1 > m_maximo)
            return FallaPorLargo();
        // A false here means the end of the file or a failed read; the error check below keeps a
        // failure from passing as a closing quote.
        const bool alFinal = !Disponible(cierre + 1);
        if (!m_error.isEmpty())
            return false;
        if (alFinal || EsSeparador(Caracter(cierre + 1))) {
            *desde = 1;
            *largo = cierre - 1;
            *hasta = cierre + 1;
            return true;
        }
        // A quote inside the text: in "a"b", the one at offset 2 is followed by b, so the search
        // resumes at 3 and closes at 4, giving 3 bytes of text and 5 to consume.
        revisado = cierre + 1;
    }
}

bool LectorTransferencia::UbicaItemSinComillas(qsizetype *largo, qsizetype *hasta)
{
    qsizetype revisado = 0;
    qsizetype fin = 0;
    for (;;) {
        const char *inicio = m_datos.constData() + m_pos;
        const qsizetype disponibles = m_datos.size() - m_pos;
        const char *separador = std::find_if(inicio + revisado, inicio + disponibles, EsSeparador);
        if (separador != inicio + disponibles) {
            fin = separador - inicio;
            break;
        }
        revisado = disponibles;
        if (revisado > m_maximo)
            return FallaPorLargo();
        if (!Rellena()) {
            if (!m_error.isEmpty())
                return false;
            // The refill may have moved m_pos, but the number of unread bytes is the same.
            fin = disponibles;
            break;
        }
    }
    if (fin > m_maximo)
        return FallaPorLargo();
    // Trailing blanks leave the text but are still consumed: for 12 followed by two blanks and a
    // comma, largo is 2 and hasta is 4.
    qsizetype texto = fin;
    while (texto > 0 && EsBlanco(Caracter(texto - 1)))
        --texto;
    *largo = texto;
    *hasta = fin;
    return true;
}

// One comma, or one line end (CR LF counts as one).
void LectorTransferencia::ConsumeSeparador()
{
    // Stays true at the end of the file, where there is no separator to look at.
    m_finDeLinea = true;
    if (!Disponible(0))
        return;
    const char c = Caracter(0);
    if (c == ',') {
        m_finDeLinea = false;
        Consume(1);
    } else if (c == '\n') {
        Consume(1);
    } else if (c == '\r') {
        Consume(1);
        if (Disponible(0) && Caracter(0) == '\n')
            Consume(1);
    }
}

void LectorTransferencia::Consume(qsizetype largo)
{
    const char *inicio = m_datos.constData() + m_pos;
    // Counts CR alone, so CR LF is one line, and breaks inside a quoted item count too. The bytes
    // must already be in the buffer.
    m_linea += std::count(inicio, inicio + largo, '\r');
    m_pos += largo;
    m_consumidos += largo;
}

// True when the byte at m_pos + desplazamiento is in the buffer (reading more if needed).
bool LectorTransferencia::Disponible(qsizetype desplazamiento)
{
    // A loop, because one read may bring fewer bytes than the offset needs.
    while (m_pos + desplazamiento >= m_datos.size()) {
        if (!Rellena())
            return false;
    }
    return true;
}

bool LectorTransferencia::Rellena()
{
    if (m_agotado || !m_error.isEmpty())
        return false;
    if (m_pos > 0) {
        m_datos.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype antes = m_datos.size();
    m_datos.resize(antes + kTamanoBloque);
    const qint64 leidos = m_dispositivo->read(m_datos.data() + antes, kTamanoBloque);
    // Cuts off the part of the block that was not filled; a failed read returns a negative count
    // and adds nothing.
    m_datos.resize(antes + qMax<qint64>(leidos, 0));
    if (leidos < 0) {
        m_error = QStringLiteral("No se pudo leer el archivo en la línea %1: %2").arg(m_linea).arg(m_dispositivo->errorString());
        return false;
    }
    if (leidos == 0) {
        m_agotado = true;
        return false;
    }
    return true;
}

bool LectorTransferencia::FallaPorLargo()
{
    m_error = QStringLiteral("Línea demasiado larga: la línea %1 del archivo tiene más de %2 caracteres sin separador.")
                  .arg(m_linea)
                  .arg(m_maximo);
    // Frees the oversized buffer; m_error, set above, stops further reading.
    m_datos = QByteArray();
    m_pos = 0;
    return false;
}
