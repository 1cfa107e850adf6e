/*
 * Builds a transfer file in memory as pieces of bytes that are simply joined. Records pile up in
 * m_registros in call order, and Bytes puts the start marker and the four column lists before them
 * and the end marker after. Each piece except a raw line comes from a short-lived writer over its
 * own buffer. Seccion sets the kind that picks the lists followed by later headers and details.
 * Records use the lists as they are when added, while the heading uses them as they are when Bytes
 * runs, so a list changed in between makes the two disagree.
 */
#include "ArchivoVentas.h"

#include "EscritorTransferencia.h"
#include "FormasRegionales.h"
#include "MarcasTransferencia.h"
#include "SoportePruebas.h"

#include <QBuffer>
#include <QDate>
#include <QLocale>
#include <QSqlRecord>
#include <QTime>
#include <functional>

namespace {
// What `escribe` writes through the program's writer.
QByteArray Escrito(const std::function<bool(EscritorTransferencia &)> &escribe)
{
    // Failure ends the test program through qFatal, so callers use the result without checking it.
    // Termina runs only when `escribe` succeeded, and before the bytes are handed over.
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    EscritorTransferencia escritor(&buffer);
    if (!escribe(escritor) || !escritor.Termina())
        qFatal("No se pudo escribir el archivo de prueba: %s", qPrintable(escritor.Error()));
    return datos;
}

// The items of one line, the last one ending it.
bool EscribeItems(EscritorTransferencia &escritor, const QStringList &items)
{
    // An empty list still gives a line; constLast below needs at least one item.
    if (items.isEmpty())
        return escritor.EscribeLinea(QString());
    bool ok = true;
    // Stops one short of the end, since the last item needs the call that also ends the line: for
    // D, 1, 2 the loop writes D and 1. The first failed write ends it.
    for (qsizetype i = 0; ok && i + 1 < items.size(); ++i)
        ok = escritor.EscribeTexto(items.at(i));
    return ok && escritor.EscribeTextoFinal(items.constLast());
}

// Works in whole cents, so no rounding enters: 123405 gives 1234, the decimal point of the default
// locale and 05, with no thousands separators. The amount must not be negative, or the remainder
// would carry its sign after the point.
QString Importe(int centavos)
{
    return QString::number(centavos / 100) + QLocale().decimalPoint()
           + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}
} // namespace

ArchivoVentas::ArchivoVentas(const QSqlDatabase &db)
{
    // The order of these names matters: Venta takes lists 0 and 2 and Detalle 1 and 3, so each
    // detail list has to follow its header list.
    const QStringList tablas = Transferencia::TablasDeListas();
    for (int i = 0; i < 4; ++i) {
        const QSqlRecord registro = db.record(tablas.at(i));
        // Starts at 1 to leave out the first column. A table the connection does not know has an
        // empty record, and its list stays empty.
        for (int c = 1; c < registro.count(); ++c)
            m_campos[i] << registro.fieldName(c);
    }
}

ArchivoVentas &ArchivoVentas::Seccion(const QString &tabla)
{
    m_registros += Escrito([&](EscritorTransferencia &escritor) { return escritor.EscribeSeccion(tabla); });
    // Any table other than the invoice one counts as remisiones.
    m_seccion = tabla == Transferencia::TablaFacturas() ? TipoVenta::Factura : TipoVenta::Remision;
    return *this;
}

ArchivoVentas &ArchivoVentas::Venta(const Valores &valores, const QString &etiqueta)
{
    // Before the first Seccion the kind is unset, which is not equal to Remision, so the invoice
    // list is used. Detalle falls back the same way.
    Registro(etiqueta, m_campos[m_seccion == TipoVenta::Remision ? 2 : 0], valores);
    return *this;
}

ArchivoVentas &ArchivoVentas::Detalle(const Valores &valores, const QString &etiqueta)
{
    Registro(etiqueta, m_campos[m_seccion == TipoVenta::Remision ? 3 : 1], valores);
    return *this;
}

ArchivoVentas &ArchivoVentas::Ventas(const QList<VentaDePrueba> &ventas)
{
    for (const VentaDePrueba &venta : ventas) {
        // An unset kind differs from both, so the first sale writes its section line unless
        // Seccion was already called for that kind. Five sales from Numeradas, three invoices and
        // then two remisiones, give two section lines.
        if (m_seccion != venta.tipo)
            Seccion(TablaDeVenta(venta.tipo));
        Venta(ValoresVenta(venta), Transferencia::EtiquetaEncabezado());
        for (int p = 1; p <= venta.partidas; ++p)
            Detalle(ValoresPartida(venta, p), Transferencia::EtiquetaDetalle());
    }
    return *this;
}

ArchivoVentas &ArchivoVentas::LineaCruda(const QByteArray &bytes)
{
    // Skips the writer and leaves m_seccion alone: after a section line written raw, the next
    // records still follow the lists of the former kind.
    m_registros += bytes + "\r\n";
    return *this;
}

void ArchivoVentas::Registro(const QString &etiqueta, const QStringList &campos, const Valores &valores)
{
    // The list decides the order, as the map is sorted by name. A value whose name is not in the
    // list is dropped without notice, so a misspelt column shows up as an empty item.
    QStringList items{etiqueta};
    for (const QString &campo : campos)
        items << valores.value(campo);
    m_registros += Escrito([&](EscritorTransferencia &escritor) { return EscribeItems(escritor, items); });
}

QByteArray ArchivoVentas::Bytes(bool sinFin) const
{
    QByteArray bytes = Escrito([&](EscritorTransferencia &escritor) {
        bool ok = escritor.EscribeMarcaInicio();
        const QStringList tablas = Transferencia::TablasDeListas();
        // The count announced for each list is its present size, so it matches the names that
        // follow even after a test has changed the list through Campos.
        for (int i = 0; ok && i < 4; ++i)
            ok = escritor.EscribeEncabezadoLista(tablas.at(i), int(m_campos[i].size())) && EscribeItems(escritor, m_campos[i]);
        return ok;
    });
    bytes += m_registros;
    if (!sinFin)
        bytes += Escrito([](EscritorTransferencia &escritor) { return escritor.EscribeMarcaFin(); });
    return bytes;
}

void ArchivoVentas::Escribe(const QString &ruta, bool sinFin) const
{
    if (!SoportePruebas::EscribeBytes(ruta, Bytes(sinFin)))
        qFatal("No se pudo escribir %s", qPrintable(ruta));
}

ArchivoVentas::Valores ArchivoVentas::VentaContado(const QString &serie, const QString &numero, const QString &cliente)
{
    // Dates and amounts are fixed text here, not shaped by the locale as in ValoresVenta. The sale
    // falls due on its own date, and columns not named here stay empty.
    return {{QStringLiteral("Factura"), numero},     {QStringLiteral("Serie"), serie},
            {QStringLiteral("Cliente"), cliente},    {QStringLiteral("Fecha"), QStringLiteral("08/10/2013")},
            {QStringLiteral("Hora"), QStringLiteral("09:05:00")},
            {QStringLiteral("Nombre"), QStringLiteral("Ferretería La Única")},
            {QStringLiteral("Moneda"), QStringLiteral("1")}, {QStringLiteral("Subtotal"), QStringLiteral("100.00")},
            {QStringLiteral("IVA"), QStringLiteral("16.00")},  {QStringLiteral("ImpuestoAd"), QStringLiteral("0.00")},
            {QStringLiteral("Usuario"), QStringLiteral("CAJA1")}, {QStringLiteral("FormaPago"), QStringLiteral("E")},
            {QStringLiteral("Vence"), QStringLiteral("08/10/2013")}, {QStringLiteral("Pagos"), QStringLiteral("1")}};
}

ArchivoVentas::Valores ArchivoVentas::VentaCredito(const QString &serie, const QString &numero, const QString &pagos,
                                                   const QString &cliente)
{
    Valores venta = VentaContado(serie, numero, cliente);
    venta[QStringLiteral("FormaPago")] = QStringLiteral("C");
    // Thirty days after the sale date set by VentaContado, both read day first: 8 October to 7
    // November.
    venta[QStringLiteral("Vence")] = QStringLiteral("07/11/2013");
    venta[QStringLiteral("Pagos")] = pagos;
    return venta;
}

ArchivoVentas::Valores ArchivoVentas::Partida(const QString &partida, const QString &descripcion)
{
    // 2 at 50.00 makes 100.00, the subtotal of VentaContado, so a single line accounts for its
    // whole header.
    return {{QStringLiteral("Partida"), partida},      {QStringLiteral("Articulo"), QStringLiteral("A-") + partida},
            {QStringLiteral("Descripcion"), descripcion}, {QStringLiteral("Unidad"), QStringLiteral("PZA")},
            {QStringLiteral("Cantidad"), QStringLiteral("2")}, {QStringLiteral("Precio"), QStringLiteral("50.00")},
            {QStringLiteral("Importe"), QStringLiteral("100.00")}};
}

QList<VentaDePrueba> ArchivoVentas::Numeradas(int n, int primero, const QString &serie)
{
    QList<VentaDePrueba> ventas;
    for (int i = 0; i < n; ++i) {
        VentaDePrueba v;
        // Rounds the invoices up: n = 5 makes i = 0 to 2 invoices and 3 and 4 remisiones, and n =
        // 1 a single invoice. Numbers run on across both kinds.
        v.tipo = i < (n + 1) / 2 ? TipoVenta::Factura : TipoVenta::Remision;
        v.numero = primero + i;
        v.serie = serie;
        // Seven customers in turn, C0001 to C0007; the eighth sale goes to C0001 again.
        v.cliente = QStringLiteral("C%1").arg(i % 7 + 1, 4, 10, QLatin1Char('0'));
        v.contado = i % 3 != 2;
        // Cycles 1, 2, 3 in step with the line above, so each credit sale gets 3 instalments and
        // the cash ones carry 1 or 2.
        v.pagos = i % 3 + 1;
        v.partidas = i % 4 + 1;
        ventas << v;
    }
    return ventas;
}

// Derives everything from the sale's own fields, so the same sale always gives the same header
// under one locale. Twenty numbers share a date: 1 to 19 fall on 1 January 2023, and 20 to 39 on
// the next day.
ArchivoVentas::Valores ArchivoVentas::ValoresVenta(const VentaDePrueba &venta)
{
    // Dates grow with the number, as sales do: each posting then only adds to the
    // end of its customer's statement.
    const QDate fecha = QDate(2023, 1, 1).addDays(venta.numero / 20);
    // In cents: number 7 gives 10700, that is 107.00 with 17.12 of IVA. The amount wraps at 500,
    // which is back at 100.00. Being whole pesos, the 16 percent comes out exact in integers.
    const int subtotal = 10000 + venta.numero % 500 * 100;
    Valores valores{
        {QStringLiteral("Factura"), QString::number(venta.numero)},
        {QStringLiteral("Serie"), venta.serie},
        {QStringLiteral("Cliente"), venta.cliente},
        {QStringLiteral("Fecha"), FormasRegionales::TextoFecha(fecha)},
        {QStringLiteral("Hora"), FormasRegionales::TextoHora(QTime(9, 5))},
        {QStringLiteral("Nombre"), QStringLiteral("Cliente ") + venta.cliente},
        {QStringLiteral("Domicilio"), QStringLiteral("Calle Uno 12")},
        {QStringLiteral("Ciudad"), QStringLiteral("Morelia")},
        {QStringLiteral("Telefono"), QStringLiteral("443 000 0000")},
        {QStringLiteral("Moneda"), QStringLiteral("1")},
        {QStringLiteral("Subtotal"), Importe(subtotal)},
        {QStringLiteral("IVA"), Importe(subtotal * 16 / 100)},
        {QStringLiteral("ImpuestoAd"), Importe(0)},
        {QStringLiteral("Usuario"), QStringLiteral("prueba")},
        {QStringLiteral("FormaPago"), venta.contado ? QStringLiteral("E") : QStringLiteral("C")},
        {QStringLiteral("Vence"), FormasRegionales::TextoFecha(fecha.addDays(30))},
        {QStringLiteral("Pagos"), QString::number(venta.pagos)},
    };
    // Goes last because insert replaces equal keys: the test's values win over the defaults.
    // Nothing is worked out again, so a new Subtotal keeps the IVA of the generated one.
    valores.insert(venta.valores);
    return valores;
}

ArchivoVentas::Valores ArchivoVentas::ValoresPartida(const VentaDePrueba &venta, int partida)
{
    return {
        {QStringLiteral("Partida"), QString::number(partida)},
        {QStringLiteral("Articulo"), QStringLiteral("ART-%1").arg(partida)},
        {QStringLiteral("Descripcion"), QStringLiteral("Artículo %1 de la venta %2").arg(partida).arg(venta.numero)},
        {QStringLiteral("Unidad"), QStringLiteral("PZA")},
        {QStringLiteral("Cantidad"), QString::number(partida)},
        {QStringLiteral("Precio"), Importe(2500)},
        {QStringLiteral("Importe"), Importe(2500 * partida)},
    };
}
