/*
 * Turns the records of a TandaRegistros into batches of sales in two steps. Convierte builds a row
 * from each record and changes no member; Guarda then walks the same records in order and moves
 * what it keeps into m_lote, handing the batch to m_entrega when it is full or when a header might
 * repeat a number in it. What is known of the current header outlives the batch, so lines read
 * after a hand-over still belong to it. Guarda needs the list Convierte made from that same tanda,
 * and Termina must follow the last Guarda, or a partial batch stays here.
 */
#include "PreparacionVentas.h"

#include "MarcasTransferencia.h"
#include "TandaRegistros.h"
#include "libRQCM.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {
// Two long statements of headers each (InsercionFilas), with no shorter piece left.
constexpr qsizetype kVentasPorLote = 256;
// Tested before a line is added, so a header with more lines than this is spread over several
// batches.
constexpr qsizetype kDetallesPorLote = 2500;

// A number of a few digits alone, the usual case: what rqVal gives for it, without
// the locale rqVal asks for its decimal point, which every converting thread would
// have to share.
std::optional<qint64> SoloCifras(const QString &texto)
{
    // Nine digits at most, so the largest result, 999999999, is exact as a double too. Empty or
    // longer texts, and those with a sign, a point or a blank, are left to rqVal.
    if (texto.isEmpty() || texto.size() > 9)
        return std::nullopt;
    qint64 numero = 0;
    for (const QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        numero = 10 * numero + (c.unicode() - u'0');
    }
    return numero;
}

// A number of the file as the whole number rqVal gives; false when it does not fit.
template <typename Entero>
bool EnteroDe(const QString &texto, Entero *valor)
{
    const std::optional<qint64> cifras = SoloCifras(texto);
    const double numero = cifras ? double(*cifras) : std::trunc(libRQCM::rqVal(texto));
    // Tested while still a double, because casting one out of the type's range is undefined. For a
    // qint16, 32768 gives false and leaves *valor as it was.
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
        // isLetterOrNumber() alone would let accented letters through, hence the limit at 0x80.
        // "AB12" gives "ab12" and "A-1" gives nothing, while an empty series skips the loop and
        // still counts as plain.
        if (letra.unicode() >= 0x80 || !letra.isLetterOrNumber())
            return std::nullopt;
    }
    return serie.toLower();
}
} // namespace

PreparacionVentas::PreparacionVentas(const QHash<QString, std::shared_ptr<DestinoVentas>> &destinos,
                                     std::function<bool(LoteImportacion &&)> entrega)
    : m_entrega(std::move(entrega))
{
    // All four names have to be in the map: value() gives null for a missing one, and the
    // conversions use the pointer untested.
    for (TipoVenta tipo : {TipoVenta::Factura, TipoVenta::Remision}) {
        m_destinos[IndiceDestino(tipo, false)] = destinos.value(TablaDeVenta(tipo)).get();
        m_destinos[IndiceDestino(tipo, true)] = destinos.value(Transferencia::TablaDetalle(TablaDeVenta(tipo))).get();
    }
}

std::size_t PreparacionVentas::IndiceDestino(TipoVenta tipo, bool detalle)
{
    return (tipo == TipoVenta::Factura ? 0 : 2) + (detalle ? 1 : 0);
}

void PreparacionVentas::Usa(const DestinoVentas *destino)
{
    if (!m_usados.contains(destino)) {
        m_usados.insert(destino);
        for (const OmisionImportacion &omision : std::as_const(destino->omitidas))
            m_lote.omisiones << OmisionPendiente{omision, false};
    }
}

QList<RegistroConvertido> PreparacionVentas::Convierte(const TandaRegistros &tanda) const
{
    QList<RegistroConvertido> convertidos;
    convertidos.reserve(tanda.registros.size());
    for (const RegistroLeido &registro : tanda.registros) {
        const QStringList datos = tanda.Valores(registro);
        if (registro.detalle)
            convertidos.emplaceBack(ConvierteDetalle(registro.tipo, datos));
        else
            convertidos.emplaceBack(ConvierteVenta(registro.tipo, datos, registro.venta));
    }
    return convertidos;
}

bool PreparacionVentas::Guarda(const TandaRegistros &tanda, QList<RegistroConvertido> &&convertidos)
{
    for (qsizetype i = 0; i < convertidos.size(); ++i) {
        const RegistroLeido &registro = tanda.registros.at(i);
        const bool guardado = registro.detalle ? GuardaDetalle(std::get<DetalleConvertido>(std::move(convertidos[i])))
                                               : GuardaVenta(std::get<VentaConvertida>(std::move(convertidos[i])));
        if (!guardado)
            return false;
        // Noted after the record is dealt with: when it forces a hand-over, the batch that leaves
        // still shows the progress of the record before, and the new batch gets this one's.
        Anota(registro.detalle, registro.venta, registro.tipo, registro.bytesLeidos);
    }
    return true;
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
    // m_lote is already a fresh batch when the callback runs, which is why the place and text of
    // the current header were copied first. On false they are not put back.
    if (!m_entrega(std::exchange(m_lote, LoteImportacion())))
        return false;
    m_lote.renglonActual = renglon;
    m_lote.descripcionActual = descripcion;
    // The lines that follow go to the batch's last header, stored by then.
    m_ventaActual = -1;
    // Only headers that share a batch have to be told apart, so the next one starts with no
    // numbers. m_partidas is kept, since the current header's lines may go on.
    m_numerosEnLote.clear();
    return true;
}

bool PreparacionVentas::EnElLote(const QString &numeroEnLote, const std::optional<QString> &sencilla) const
{
    const auto series = m_numerosEnLote.constFind(numeroEnLote);
    if (series == m_numerosEnLote.cend())
        return false;
    // With plain series "a" waiting under a number, "b" may join it and "A", which arrives here as
    // "a", clashes. A series that is not plain clashes with whatever waits, and once one of those
    // waits, so does the next series of that number.
    return !sencilla || series->otra || series->sencillas.contains(*sencilla);
}

VentaConvertida PreparacionVentas::ConvierteVenta(TipoVenta tipo, const QStringList &datos, qint64 renglon) const
{
    VentaConvertida convertida;
    VentaPendiente &pendiente = convertida.pendiente;
    VentaLeida &venta = pendiente.venta;
    venta.renglon = renglon;
    venta.tipo = tipo;
    pendiente.destino = m_destinos[IndiceDestino(tipo, false)];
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
    convertida.descripcion = venta.Descripcion();

    // The first reason found is kept. EnteroDe also fills pendiente.numero, so a header refused
    // earlier keeps the number it started with.
    if (!pendiente.destino->error.isEmpty())
        pendiente.rechazo = pendiente.destino->error;
    else if (!pendiente.destino->serie || !pendiente.destino->factura)
        pendiente.rechazo = QStringLiteral("la tabla %1 no tiene las columnas Serie y Factura").arg(venta.Tabla());
    else if (!EnteroDe(venta.numero, &pendiente.numero))
        pendiente.rechazo = QStringLiteral("el número \"%1\" no cabe en la columna Factura").arg(venta.numero);

    // Built from the converted number, so "007" and "7" make the same key.
    convertida.numeroEnLote = venta.Tabla() + QLatin1Char('\n') + QString::number(pendiente.numero);
    // For a series column that is not text this stays empty, and EnElLote then takes a repeat of
    // the number for a clash.
    if (pendiente.destino->serie && pendiente.destino->serie->clase == ClaseColumna::Texto)
        convertida.sencilla = SerieSencilla(pendiente.serie);
    if (pendiente.rechazo.isEmpty()) {
        pendiente.fila = pendiente.destino->tabla->Convierte(datos, false, &convertida.omitidas);
        pendiente.rechazo = pendiente.destino->RechazoPorValores(pendiente.fila, convertida.omitidas, venta.contado);
        if (pendiente.rechazo.isEmpty())
            pendiente.saldo = pendiente.destino->SaldoAlContabilizar(pendiente.fila);
    }
    return convertida;
}

bool PreparacionVentas::GuardaVenta(VentaConvertida &&convertida)
{
    VentaPendiente &pendiente = convertida.pendiente;
    Usa(pendiente.destino);
    // The hand-over comes before the header leaves a trace in the batch, because Entrega clears
    // the numbers and resets the current index. With 256 headers waiting, the next one opens a new
    // batch at index 0.
    if (m_lote.ventas.size() >= kVentasPorLote || EnElLote(convertida.numeroEnLote, convertida.sencilla)) {
        if (!Entrega())
            return false;
    }
    // A refused header still goes in the batch with its reason, but its number is not noted: it
    // will not be stored, so a later header cannot be mistaken for it.
    if (pendiente.rechazo.isEmpty()) {
        Omite(convertida.omitidas, pendiente.venta.renglon, convertida.descripcion, false);
        SeriesDelNumero &series = m_numerosEnLote[convertida.numeroEnLote];
        if (convertida.sencilla && !series.sencillas.contains(*convertida.sencilla))
            series.sencillas << *convertida.sencilla;
        else
            series.otra = true;
    }
    m_hayVenta = true;
    m_ventaActual = m_lote.ventas.size();
    m_ventaActualRechazada = !pendiente.rechazo.isEmpty();
    m_lote.renglonActual = pendiente.venta.renglon;
    m_lote.descripcionActual = std::move(convertida.descripcion);
    m_partidas.clear();
    m_lote.ventas << std::move(pendiente);
    return true;
}

DetalleConvertido PreparacionVentas::ConvierteDetalle(TipoVenta tipo, const QStringList &datos) const
{
    DetalleConvertido convertido;
    DetallePendiente &detalle = convertido.detalle;
    EnteroDe(datos.value(0), &detalle.partida);
    detalle.destino = m_destinos[IndiceDestino(tipo, true)];
    // Converted before it is known whether its header takes it: rarely in vain.
    if (detalle.destino->error.isEmpty()) {
        detalle.fila = detalle.destino->tabla->Convierte(datos, true, &convertido.omitidas);
        detalle.conClave = detalle.fila.Guardados();
        detalle.conClave.prepend(QVariant());
    }
    return convertido;
}

bool PreparacionVentas::GuardaDetalle(DetalleConvertido &&convertido)
{
    DetallePendiente &detalle = convertido.detalle;
    // A header refused while being read takes no lines; one the destination refuses
    // drops its lines when its batch is stored.
    if (!m_hayVenta || m_ventaActualRechazada)
        return true;
    // The first line with a given number wins. The set lasts until the next header, not the next
    // batch, so a repeat is caught across a hand-over as well.
    if (m_partidas.contains(detalle.partida))
        return true;
    m_partidas.insert(detalle.partida);

    Usa(detalle.destino);
    if (!detalle.destino->error.isEmpty())
        return true;
    if (m_lote.detalles.size() >= kDetallesPorLote && !Entrega())
        return false;

    // Read only after the possible hand-over above, which sets m_ventaActual to -1; taken earlier,
    // the index would point into the batch already gone.
    detalle.pendiente = m_ventaActual;
    detalle.renglon = m_lote.renglonActual;
    detalle.venta = m_lote.descripcionActual;
    // The description is built only when something was omitted, and before detalle is moved away.
    // The flag is true when the header went out with an earlier batch.
    if (!convertido.omitidas.isEmpty())
        Omite(convertido.omitidas, detalle.renglon, detalle.Descripcion(), m_ventaActual < 0);
    m_lote.detalles << std::move(detalle);
    return true;
}

bool PreparacionVentas::Termina()
{
    return Entrega();
}

void PreparacionVentas::Omite(const QList<OmisionImportacion> &omitidas, qint64 renglon, const QString &venta,
                              bool deLaVentaAnterior)
{
    // A line's omissions carry the place of its header, since GuardaDetalle passes renglonActual
    // on as the line's own.
    for (OmisionImportacion omision : omitidas) {
        omision.renglon = renglon;
        omision.venta = venta;
        m_lote.omisiones << OmisionPendiente{omision, deLaVentaAnterior};
    }
}
