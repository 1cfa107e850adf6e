/*
 * Packs sales into byte blocks and rebuilds them on demand. Appending codes each of a sale's seven
 * texts in one of four forms, measured against the sale before, adds the bytes to the last block
 * and keeps the fixed part in a small record. Decoding needs the texts of the previous sale, so it
 * only moves forward, from the start of a run, where the previous texts count as empty. Writer and
 * reader must agree on the order of the texts, the form bits and the point where a run restarts: a
 * change on one side needs the same change on the other.
 */
#include "VentasLeidas.h"

#include <optional>

namespace {
// The block with its header and terminator fits one 64 KiB allocation. Texts go in
// blocks, never split between two: no block is copied to grow.
constexpr qsizetype kBytesPorBloque = 64 * 1024 - 64;

// How a text is written, against the same text of the sale before: two bits of the
// two bytes each sale starts with.
enum class Forma : quint8 {
    Igual,     // nothing follows
    Numero,    // a decimal in its plainest form, as one number (see CodigoNumero)
    Retoque,   // a byte with the lengths of the prefix and the suffix kept, then the middle
    Literal,   // all its bytes
};

// The texts of a sale in the order they are kept.
template <typename Venta>
auto TextosDe(Venta &venta)
{
    // Writer and reader both take the order from here. A const sale gives pointers to read from,
    // any other gives pointers to fill.
    return std::array{&venta.serie, &venta.numero, &venta.cliente, &venta.fecha, &venta.subtotal, &venta.iva,
                      &venta.impuestoAd};
}

// 7 bits per byte, the high bit saying another byte follows.
void AgregaEntero(QByteArray &bloque, quint64 valor)
{
    // The test comes last so that 0 still writes one byte. 300 gives 0xAC 0x02: its low seven
    // bits, 0x2C, with the high bit set, then 2.
    do {
        const char siete = char(valor & 0x7F);
        valor >>= 7;
        bloque.append(valor ? char(siete | 0x80) : siete);
    } while (valor);
}

// Leaves i on the byte after the number, where LeeTexto goes on reading.
quint64 LeeEntero(const QByteArray &bloque, qsizetype &i)
{
    quint64 valor = 0;
    int corrimiento = 0;
    uchar byte = 0;
    do {
        byte = uchar(bloque.at(i++));
        valor |= quint64(byte & 0x7F) << corrimiento;
        corrimiento += 7;
    } while (byte & 0x80);
    return valor;
}

// A decimal's code: its digits, then 3 bits of decimals, then 1 bit of sign.
QByteArray TextoDeNumero(quint64 codigo)
{
    const int decimales = int((codigo >> 1) & 7);
    quint64 digitos = codigo >> 4;
    char cifras[20];
    int cuantas = 0;
    // Goes on until a digit stands before the point too: 5 with 2 decimals yields 5, 0, 0, last
    // digit first, and comes out as "0.05".
    do {
        cifras[cuantas++] = char('0' + digitos % 10);
        digitos /= 10;
    } while (digitos > 0 || cuantas <= decimales);
    QByteArray texto;
    if (codigo & 1)
        texto += '-';
    for (int k = cuantas - 1; k >= 0; --k) {
        texto += cifras[k];
        if (k == decimales && decimales > 0)
            texto += '.';
    }
    return texto;
}

// The code of "-12.50", "0" or "348.8"; none for a text that would not come back
// the same ("007", "1.", "+5", too many digits).
std::optional<quint64> CodigoNumero(const QByteArray &texto)
{
    qsizetype i = 0;
    const bool negativo = texto.startsWith('-');
    if (negativo)
        ++i;
    quint64 digitos = 0;
    int cuantas = 0;
    int decimales = -1;
    for (; i < texto.size(); ++i) {
        const char c = texto.at(i);
        if (c == '.' && decimales < 0) {
            decimales = 0;
            continue;
        }
        // 18 digits stay below 2^60, so the shift by 4 further down cannot overflow. A second
        // point is refused here as well.
        if (c < '0' || c > '9' || cuantas == 18)
            return std::nullopt;
        digitos = digitos * 10 + quint64(c - '0');
        ++cuantas;
        if (decimales >= 0)
            ++decimales;
    }
    if (cuantas == 0 || decimales > 7)
        return std::nullopt;
    // "-12.50" is 1250 with 2 decimals and a sign: 1250 * 16 + 2 * 2 + 1 = 20005, three bytes once
    // AgregaEntero writes it.
    const quint64 codigo = digitos << 4 | quint64(qMax(decimales, 0)) << 1 | (negativo ? 1 : 0);
    // Writing the code back is the test: "007" gives 112, which reads "7", so it is refused and
    // another form keeps its zeros.
    if (TextoDeNumero(codigo) != texto)
        return std::nullopt;
    return codigo;
}

// Adds only the bytes the form needs; the form itself goes back to the caller, which keeps it in
// the sale's first two bytes.
Forma AgregaTexto(QByteArray &bloque, const QByteArray &anterior, const QByteArray &texto)
{
    if (texto == anterior)
        return Forma::Igual;
    if (const std::optional<quint64> codigo = CodigoNumero(texto)) {
        AgregaEntero(bloque, *codigo);
        return Forma::Numero;
    }
    const qsizetype comun = qMin(anterior.size(), texto.size());
    qsizetype prefijo = 0;
    // Each length gets four bits, hence the limit of 15.
    while (prefijo < qMin(comun, qsizetype(15)) && anterior.at(prefijo) == texto.at(prefijo))
        ++prefijo;
    qsizetype sufijo = 0;
    // Limited to what the prefix left, so the two never overlap in the shorter text.
    while (sufijo < qMin(comun - prefijo, qsizetype(15))
           && anterior.at(anterior.size() - 1 - sufijo) == texto.at(texto.size() - 1 - sufijo))
        ++sufijo;
    // One shared byte would only pay for the byte of lengths, so the text is written whole.
    if (prefijo + sufijo < 2) {
        AgregaEntero(bloque, quint64(texto.size()));
        bloque.append(texto);
        return Forma::Literal;
    }
    // "2024-01-06" after "2024-01-05" shares 9 bytes in front and none behind: what is written is
    // 0x90, 1 and "6".
    bloque.append(char(prefijo << 4 | sufijo));
    const qsizetype medio = texto.size() - prefijo - sufijo;
    AgregaEntero(bloque, quint64(medio));
    bloque.append(texto.constData() + prefijo, medio);
    return Forma::Retoque;
}

// texto comes in with the value of the sale before and leaves with this sale's; i moves past the
// bytes read.
void LeeTexto(const QByteArray &bloque, qsizetype &i, Forma forma, QByteArray &texto)
{
    switch (forma) {
    case Forma::Igual:
        return;
    case Forma::Numero:
        texto = TextoDeNumero(LeeEntero(bloque, i));
        return;
    case Forma::Retoque: {
        const uchar largos = uchar(bloque.at(i++));
        const qsizetype prefijo = largos >> 4;
        const qsizetype sufijo = largos & 0x0F;
        const qsizetype medio = qsizetype(LeeEntero(bloque, i));
        // Built apart because both ends are still taken from the old texto.
        QByteArray nuevo;
        nuevo.reserve(prefijo + medio + sufijo);
        nuevo.append(texto.constData(), prefijo)
            .append(bloque.constData() + i, medio)
            .append(texto.constData() + texto.size() - sufijo, sufijo);
        texto = std::move(nuevo);
        i += medio;
        return;
    }
    case Forma::Literal: {
        const qsizetype largo = qsizetype(LeeEntero(bloque, i));
        texto = QByteArray(bloque.constData() + i, largo);
        i += largo;
        return;
    }
    }
}
} // namespace

quint32 VentasLeidas::Motivo(const QString &motivo)
{
    if (motivo.isEmpty())
        return 0;
    const auto conocido = m_numeroDeMotivo.constFind(motivo);
    if (conocido != m_numeroDeMotivo.cend())
        return *conocido;
    // The list starts with an empty entry, so the first real reason gets 1 and 0 stays for none.
    // The number has to fit the 28 bits of Registro.
    const quint32 numero = quint32(m_motivos.size());
    Q_ASSERT(numero < (1u << 28));
    m_motivos << motivo;
    m_numeroDeMotivo.insert(motivo, numero);
    return numero;
}

void VentasLeidas::append(const VentaLeida &venta)
{
    Q_ASSERT(venta.renglon == size() + 1);
    // Sales 0, 16, 32 and so on forget the texts before them, which lets LecturaDe start there.
    const bool empiezaTramo = size() % kVentasPorTramo == 0;
    if (empiezaTramo)
        m_anteriores = Textos();
    // Two bytes held open, since the forms are known only once the texts are coded. Text k has
    // bits 2k and 2k + 1, so seven texts take 14 of the 16.
    QByteArray textos(2, '\0');
    quint16 formas = 0;
    const auto dados = TextosDe(venta);
    static_assert(std::tuple_size_v<decltype(dados)> == kTextos);
    for (std::size_t k = 0; k < kTextos; ++k) {
        QByteArray texto = dados[k]->toUtf8();
        formas |= quint16(quint16(AgregaTexto(textos, m_anteriores[k], texto)) << (2 * k));
        m_anteriores[k] = std::move(texto);
    }
    textos[0] = char(formas & 0xFF);
    textos[1] = char(formas >> 8);
    // A sale whose texts are longer than a block gets one of its own.
    if (m_bloques.isEmpty() || m_bloques.last().size() + textos.size() > kBytesPorBloque) {
        m_bloques.append(QByteArray());
        m_bloques.last().reserve(qMax(kBytesPorBloque, textos.size()));
    }
    // Noted once the block is chosen and before the texts go in, so it points at this sale's first
    // byte.
    if (empiezaTramo)
        m_inicios.push_back(Inicio{quint32(m_bloques.size() - 1), quint32(m_bloques.last().size())});
    m_bloques.last().append(textos);

    static_assert(sizeof(Registro) == 8, "what a sale costs besides its texts");
    Registro registro;
    registro.nuevoId = venta.nuevoId;
    registro.motivo = Motivo(venta.motivo);
    registro.estado = quint32(venta.estado);
    registro.contado = venta.contado;
    registro.remision = venta.tipo == TipoVenta::Remision;
    m_ventas.push_back(registro);
}

// lectura must stand right after sale i - 1, with its texts, or at the start of the run that i
// opens.
void VentasLeidas::LeeSiguiente(qsizetype i, Lectura &lectura) const
{
    if (i % kVentasPorTramo == 0)
        lectura.textos = Textos();
    // The sale after the last of a block starts the next one.
    if (lectura.desde == m_bloques.at(lectura.bloque).size()) {
        ++lectura.bloque;
        lectura.desde = 0;
    }
    const QByteArray &bytes = m_bloques.at(lectura.bloque);
    const quint16 formas = quint16(uchar(bytes.at(lectura.desde)) | uchar(bytes.at(lectura.desde + 1)) << 8);
    lectura.desde += 2;
    for (std::size_t k = 0; k < kTextos; ++k)
        LeeTexto(bytes, lectura.desde, Forma((formas >> (2 * k)) & 3), lectura.textos[k]);
}

VentasLeidas::Lectura VentasLeidas::LecturaDe(qsizetype i) const
{
    // Sale 37 belongs to run 37 / 16 = 2, which starts at sale 32, so six sales are decoded to
    // reach it.
    const Inicio &inicio = m_inicios.at(std::size_t(i / kVentasPorTramo));
    Lectura lectura{inicio.bloque, inicio.desde, Textos()};
    for (qsizetype j = i - i % kVentasPorTramo; j <= i; ++j)
        LeeSiguiente(j, lectura);
    return lectura;
}

VentaLeida VentasLeidas::Venta(qsizetype i, const Textos &textos) const
{
    const Registro &registro = m_ventas.at(std::size_t(i));
    VentaLeida venta;
    // Not stored: append accepts sales only in order, so the position gives it.
    venta.renglon = i + 1;
    venta.nuevoId = registro.nuevoId;
    venta.tipo = Tipo(i);
    venta.estado = EstadoVenta(registro.estado);
    venta.contado = registro.contado;
    venta.motivo = m_motivos.at(registro.motivo);
    const auto destinos = TextosDe(venta);
    for (std::size_t k = 0; k < kTextos; ++k)
        *destinos[k] = QString::fromUtf8(textos[k]);
    return venta;
}

VentaLeida VentasLeidas::at(qsizetype i) const
{
    return Venta(i, LecturaDe(i).textos);
}

void VentasLeidas::PonResultado(qsizetype i, const VentaLeida &venta)
{
    // i counts from 0: the sale with renglon 5 is i = 4.
    Registro &registro = m_ventas.at(std::size_t(i));
    registro.nuevoId = venta.nuevoId;
    registro.estado = quint32(venta.estado);
    registro.motivo = Motivo(venta.motivo);
}

void VentasLeidas::Revierte(const QString &motivo)
{
    // Looked up once for the whole loop. Sales refused earlier or already in the destination keep
    // their own reasons.
    const quint32 numero = Motivo(motivo);
    for (Registro &registro : m_ventas) {
        if (EstadoVenta(registro.estado) == EstadoVenta::Importada) {
            registro.estado = quint32(EstadoVenta::Rechazada);
            registro.motivo = numero;
        }
        registro.nuevoId = 0;
    }
}
