#include "VentasLeidas.h"

#include <array>

namespace {
// Texts go in blocks of this size, never split between two: no block is copied to grow.
constexpr qsizetype kBytesPorBloque = 64 * 1024;

// The texts of a sale in the order they are kept, each as its length (7 bits per
// byte, the high bit saying another byte follows) and its bytes.
template <typename Venta>
auto Textos(Venta &venta)
{
    return std::array{&venta.serie, &venta.numero, &venta.cliente, &venta.fecha, &venta.subtotal, &venta.iva,
                      &venta.impuestoAd};
}

void AgregaTexto(QByteArray &bloque, const QString &texto)
{
    const QByteArray bytes = texto.toUtf8();
    quint64 largo = quint64(bytes.size());
    do {
        const char siete = char(largo & 0x7F);
        largo >>= 7;
        bloque.append(largo ? char(siete | 0x80) : siete);
    } while (largo);
    bloque.append(bytes);
}

QString LeeTexto(const QByteArray &bloque, qsizetype &i)
{
    quint64 largo = 0;
    int corrimiento = 0;
    uchar byte = 0;
    do {
        byte = uchar(bloque.at(i++));
        largo |= quint64(byte & 0x7F) << corrimiento;
        corrimiento += 7;
    } while (byte & 0x80);
    const QString texto = QString::fromUtf8(bloque.constData() + i, qsizetype(largo));
    i += qsizetype(largo);
    return texto;
}
} // namespace

quint32 VentasLeidas::Motivo(const QString &motivo)
{
    if (motivo.isEmpty())
        return 0;
    const auto conocido = m_numeroDeMotivo.constFind(motivo);
    if (conocido != m_numeroDeMotivo.cend())
        return *conocido;
    const quint32 numero = quint32(m_motivos.size());
    m_motivos << motivo;
    m_numeroDeMotivo.insert(motivo, numero);
    return numero;
}

void VentasLeidas::append(const VentaLeida &venta)
{
    QByteArray textos;
    for (const QString *texto : Textos(venta))
        AgregaTexto(textos, *texto);
    // A sale whose texts are longer than a block gets one of its own, so every
    // sale starts within the first kBytesPorBloque bytes of its block.
    if (m_bloques.isEmpty() || m_bloques.last().size() + textos.size() > kBytesPorBloque) {
        m_bloques.append(QByteArray());
        m_bloques.last().reserve(qMax(kBytesPorBloque, textos.size()));
    }
    static_assert(sizeof(Registro) == 16, "what a sale costs besides its texts");
    Q_ASSERT(venta.renglon == size() + 1);
    Registro registro;
    registro.nuevoId = venta.nuevoId;
    registro.bloque = quint32(m_bloques.size() - 1);
    registro.motivo = Motivo(venta.motivo);
    registro.desde = quint16(m_bloques.last().size());
    registro.tipo = venta.tipo;
    registro.Pon(venta.estado, venta.contado);
    m_bloques.last().append(textos);
    m_ventas.push_back(registro);
}

VentaLeida VentasLeidas::at(qsizetype i) const
{
    const Registro &registro = m_ventas.at(std::size_t(i));
    const QByteArray &bloque = m_bloques.at(registro.bloque);
    qsizetype desde = registro.desde;
    VentaLeida venta;
    venta.renglon = i + 1;
    venta.nuevoId = registro.nuevoId;
    venta.tipo = registro.tipo;
    venta.estado = registro.Estado();
    venta.contado = registro.Contado();
    venta.motivo = m_motivos.at(registro.motivo);
    for (QString *texto : Textos(venta))
        *texto = LeeTexto(bloque, desde);
    return venta;
}

void VentasLeidas::PonResultado(qsizetype i, const VentaLeida &venta)
{
    Registro &registro = m_ventas.at(std::size_t(i));
    registro.nuevoId = venta.nuevoId;
    registro.Pon(venta.estado, registro.Contado());
    registro.motivo = Motivo(venta.motivo);
}

void VentasLeidas::Revierte(const QString &motivo)
{
    const quint32 numero = Motivo(motivo);
    for (Registro &registro : m_ventas) {
        if (registro.Estado() == EstadoVenta::Importada) {
            registro.Pon(EstadoVenta::Rechazada, registro.Contado());
            registro.motivo = numero;
        }
        registro.nuevoId = 0;
    }
}
