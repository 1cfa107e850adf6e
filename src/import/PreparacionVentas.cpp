#include "PreparacionVentas.h"

#include "MarcasTransferencia.h"
#include "libRQCM.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {
constexpr qsizetype kVentasPorLote = 250;
constexpr qsizetype kDetallesPorLote = 2500;

// A number of the file as the whole number rqVal gives; false when it does not fit.
template <typename Entero>
bool EnteroDe(const QString &texto, Entero *valor)
{
    const double numero = std::trunc(libRQCM::rqVal(texto));
    if (numero < double(std::numeric_limits<Entero>::min()) || numero > double(std::numeric_limits<Entero>::max()))
        return false;
    *valor = Entero(numero);
    return true;
}

// Blanks around the series do not make another sale (tabs and others do).
QString SinEspacios(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio) == QLatin1Char(' '))
        ++inicio;
    while (fin > inicio && texto.at(fin - 1) == QLatin1Char(' '))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

// A series of ASCII letters and digits alone (or none), in lower case: every
// collation tells two of them apart unless they differ in case only. Nothing for
// any other series, which the server might take for another one.
std::optional<QString> SerieSencilla(const QString &serie)
{
    for (const QChar letra : serie) {
        if (letra.unicode() >= 0x80 || !letra.isLetterOrNumber())
            return std::nullopt;
    }
    return serie.toLower();
}
} // namespace

PreparacionVentas::PreparacionVentas(const QHash<QString, std::shared_ptr<DestinoVentas>> &destinos,
                                     std::function<bool(LoteImportacion &&)> entrega)
    : m_destinos(destinos)
    , m_entrega(std::move(entrega))
{
}

DestinoVentas *PreparacionVentas::DestinoDe(const QString &tabla)
{
    DestinoVentas *destino = m_destinos.value(tabla).get();
    if (!m_usados.contains(destino)) {
        m_usados.insert(destino);
        for (const OmisionImportacion &omision : std::as_const(destino->omitidas))
            m_lote.omisiones << OmisionPendiente{omision, false};
    }
    return destino;
}

void PreparacionVentas::Anota(bool detalle, qint32 venta, TipoVenta tipo, qint64 bytesLeidos)
{
    m_lote.ultimoEsDetalle = detalle;
    m_lote.ultimaVenta = venta;
    m_lote.ultimoTipo = tipo;
    m_lote.bytesLeidos = bytesLeidos;
}

bool PreparacionVentas::Entrega()
{
    if (m_lote.Vacio())
        return true;
    const qint64 renglon = m_lote.renglonActual;
    const QString descripcion = m_lote.descripcionActual;
    if (!m_entrega(std::exchange(m_lote, LoteImportacion())))
        return false;
    m_lote.renglonActual = renglon;
    m_lote.descripcionActual = descripcion;
    // The lines that follow go to the batch's last header, stored by then.
    m_ventaActual = -1;
    m_numerosEnLote.clear();
    return true;
}

bool PreparacionVentas::EnElLote(const QString &numeroEnLote, const std::optional<QString> &sencilla) const
{
    const auto series = m_numerosEnLote.constFind(numeroEnLote);
    if (series == m_numerosEnLote.cend())
        return false;
    return !sencilla || series->otra || series->sencillas.contains(*sencilla);
}

bool PreparacionVentas::GuardaVenta(TipoVenta tipo, const QStringList &datos, qint64 renglon)
{
    VentaPendiente pendiente;
    VentaLeida &venta = pendiente.venta;
    venta.renglon = renglon;
    venta.tipo = tipo;
    pendiente.destino = DestinoDe(TablaDeVenta(tipo));
    const PosicionesVenta &en = pendiente.destino->posiciones;
    venta.numero = datos.value(en.numero);
    venta.serie = datos.value(en.serie);
    venta.cliente = datos.value(en.cliente);
    venta.fecha = datos.value(en.fecha);
    venta.subtotal = datos.value(en.subtotal);
    venta.iva = datos.value(en.iva);
    venta.impuestoAd = datos.value(en.impuestoAd);
    venta.contado = en.formaPago >= 0 && datos.value(en.formaPago) == QLatin1String("E");
    pendiente.serie = SinEspacios(venta.serie);

    if (!pendiente.destino->error.isEmpty())
        pendiente.rechazo = pendiente.destino->error;
    else if (!pendiente.destino->serie || !pendiente.destino->factura)
        pendiente.rechazo = QStringLiteral("la tabla %1 no tiene las columnas Serie y Factura").arg(venta.Tabla());
    else if (!EnteroDe(venta.numero, &pendiente.numero))
        pendiente.rechazo = QStringLiteral("el número \"%1\" no cabe en la columna Factura").arg(venta.numero);

    const QString numeroEnLote = venta.Tabla() + QLatin1Char('\n') + QString::number(pendiente.numero);
    const std::optional<QString> sencilla = pendiente.destino->serie && pendiente.destino->serie->clase == ClaseColumna::Texto
                                                ? SerieSencilla(pendiente.serie)
                                                : std::nullopt;
    if (m_lote.ventas.size() >= kVentasPorLote || EnElLote(numeroEnLote, sencilla)) {
        if (!Entrega())
            return false;
    }
    if (pendiente.rechazo.isEmpty()) {
        QList<OmisionImportacion> omitidas;
        pendiente.fila = pendiente.destino->tabla->Convierte(datos, false, &omitidas);
        pendiente.rechazo = pendiente.destino->RechazoPorValores(pendiente.fila, omitidas, venta.contado);
        if (pendiente.rechazo.isEmpty()) {
            pendiente.saldo = pendiente.destino->SaldoAlContabilizar(pendiente.fila);
            Omite(omitidas, renglon, venta.Descripcion(), false);
            SeriesDelNumero &series = m_numerosEnLote[numeroEnLote];
            if (sencilla)
                series.sencillas.insert(*sencilla);
            else
                series.otra = true;
        }
    }
    m_hayVenta = true;
    m_ventaActual = m_lote.ventas.size();
    m_ventaActualRechazada = !pendiente.rechazo.isEmpty();
    m_lote.renglonActual = renglon;
    m_lote.descripcionActual = venta.Descripcion();
    m_partidas.clear();
    m_lote.ventas << pendiente;
    return true;
}

bool PreparacionVentas::GuardaDetalle(TipoVenta tipo, const QStringList &datos)
{
    // A header refused while being read takes no lines; one the destination refuses
    // drops its lines when its batch is stored.
    if (!m_hayVenta || m_ventaActualRechazada)
        return true;
    qint16 partida = 0;
    EnteroDe(datos.value(0), &partida);
    if (m_partidas.contains(partida))
        return true;
    m_partidas.insert(partida);

    DestinoVentas *destino = DestinoDe(Transferencia::TablaDetalle(TablaDeVenta(tipo)));
    if (!destino->error.isEmpty())
        return true;
    if (m_lote.detalles.size() >= kDetallesPorLote && !Entrega())
        return false;

    DetallePendiente detalle;
    detalle.pendiente = m_ventaActual;
    detalle.destino = destino;
    detalle.renglon = m_lote.renglonActual;
    detalle.venta = m_lote.descripcionActual;
    detalle.partida = partida;
    QList<OmisionImportacion> omitidas;
    detalle.fila = destino->tabla->Convierte(datos, true, &omitidas);
    detalle.conClave = QVariantList{QVariant()} + detalle.fila.Guardados();
    Omite(omitidas, detalle.renglon, detalle.Descripcion(), m_ventaActual < 0);
    m_lote.detalles << detalle;
    return true;
}

bool PreparacionVentas::Termina()
{
    return Entrega();
}

void PreparacionVentas::Omite(const QList<OmisionImportacion> &omitidas, qint64 renglon, const QString &venta,
                              bool deLaVentaAnterior)
{
    for (OmisionImportacion omision : omitidas) {
        omision.renglon = renglon;
        omision.venta = venta;
        m_lote.omisiones << OmisionPendiente{omision, deLaVentaAnterior};
    }
}
