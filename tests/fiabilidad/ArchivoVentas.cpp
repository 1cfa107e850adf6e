/*
 * Builds test sales and turns them into the bytes of a transfer file. The constructor reads the
 * column names of four tables, and those lists then decide which values each record carries and in
 * what order. Escribe writes the start marker, the lists, the sales with their detail lines, and
 * the end marker, passing one ok flag along so that the first failed write stops the rest.
 * Changing a list through Lista therefore changes both the names and the records written
 * afterwards.
 */
#include "ArchivoVentas.h"

#include "EscritorTransferencia.h"
#include "FormasRegionales.h"
#include "MarcasTransferencia.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>
#include <optional>

namespace {
// Expects an amount of zero or more. The remainder is padded to two digits, so 1205 becomes "12",
// the decimal point of the default locale, and "05".
QString Importe(int centavos)
{
    return QString::number(centavos / 100) + QLocale().decimalPoint() + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// The last item has to go through EscribeTextoFinal, which is why it stays out of the loop;
// without values the label itself is the last item.
bool EscribeItems(EscritorTransferencia &escritor, const QString &etiqueta, const QStringList &valores)
{
    if (valores.isEmpty())
        return escritor.EscribeTextoFinal(etiqueta);
    bool ok = escritor.EscribeTexto(etiqueta);
    for (qsizetype i = 0; ok && i + 1 < valores.size(); ++i)
        ok = escritor.EscribeTexto(valores.at(i));
    return ok && escritor.EscribeTextoFinal(valores.constLast());
}
} // namespace

ArchivoVentas::ArchivoVentas(const QSqlDatabase &db)
{
    const QStringList tablas = Transferencia::TablasDeListas();
    for (int i = 0; i < 4; ++i) {
        const QSqlRecord registro = db.record(tablas.at(i));
        // Starts at 1 to leave out the first column. A table the connection does not know gives an
        // empty record, and so an empty list.
        for (int c = 1; c < registro.count(); ++c)
            m_listas[i] << registro.fieldName(c);
    }
}

QList<VentaDePrueba> ArchivoVentas::Ventas(int n, int primero, const QString &serie)
{
    QList<VentaDePrueba> ventas;
    for (int i = 0; i < n; ++i) {
        VentaDePrueba v;
        // Rounds up in favour of invoices: with n = 5 the first three sales are invoices and the
        // last two are delivery notes.
        v.tipo = i < (n + 1) / 2 ? TipoVenta::Factura : TipoVenta::Remision;
        v.numero = primero + i;
        v.serie = serie;
        v.cliente = QStringLiteral("C%1").arg(i % 7 + 1, 4, 10, QLatin1Char('0'));
        // Credit falls on i = 2, 5, 8 and so on, the same sales that get three payments from the
        // next line.
        v.contado = i % 3 != 2;
        v.pagos = i % 3 + 1;
        v.partidas = i % 4 + 1;
        ventas << v;
    }
    return ventas;
}

QStringList ArchivoVentas::ValoresVenta(const VentaDePrueba &venta) const
{
    // Dates grow with the number, as sales do: each posting then only adds to the
    // end of its customer's statement.
    const QDate fecha = QDate(2023, 1, 1).addDays(venta.numero / 20);
    // The remainder is taken before the product: number 123 gives 10000 + 12300 = 22300 cents, and
    // a tax of 3568 cents. Subtotals stay between 10000 and 59900.
    const int subtotal = 10000 + venta.numero % 500 * 100;
    const QMap<QString, QString> defecto{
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
    QStringList valores;
    // The list sets the order. The sale's own value wins over the default, and a column with
    // neither is written as an empty text, so the count of values still matches the list.
    for (const QString &columna : m_listas[venta.tipo == TipoVenta::Factura ? 0 : 2])
        valores << venta.valores.value(columna, defecto.value(columna));
    return valores;
}

QStringList ArchivoVentas::ValoresPartida(const VentaDePrueba &venta, int partida) const
{
    const QMap<QString, QString> defecto{
        {QStringLiteral("Partida"), QString::number(partida)},
        {QStringLiteral("Articulo"), QStringLiteral("ART-%1").arg(partida)},
        {QStringLiteral("Descripcion"), QStringLiteral("Artículo %1 de la venta %2").arg(partida).arg(venta.numero)},
        {QStringLiteral("Unidad"), QStringLiteral("PZA")},
        {QStringLiteral("Cantidad"), QString::number(partida)},
        {QStringLiteral("Precio"), Importe(2500)},
        {QStringLiteral("Importe"), Importe(2500 * partida)},
    };
    QStringList valores;
    // Same rule as for the header, but without values of the sale's own: an unknown column gives
    // an empty text.
    for (const QString &columna : m_listas[venta.tipo == TipoVenta::Factura ? 1 : 3])
        valores << defecto.value(columna);
    return valores;
}

QByteArray ArchivoVentas::Escribe(const QList<VentaDePrueba> &ventas) const
{
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    EscritorTransferencia escritor(&buffer);
    bool ok = escritor.EscribeMarcaInicio();
    const QStringList tablas = Transferencia::TablasDeListas();
    for (int i = 0; ok && i < 4; ++i) {
        ok = escritor.EscribeEncabezadoLista(tablas.at(i), int(m_listas[i].size()));
        for (qsizetype c = 0; ok && c < m_listas[i].size(); ++c)
            ok = c + 1 < m_listas[i].size() ? escritor.EscribeTexto(m_listas[i].at(c))
                                            : escritor.EscribeTextoFinal(m_listas[i].at(c));
    }
    // Starts empty, so the first sale opens a section whatever its kind. Later a section line is
    // written at each change of kind, so sales in mixed order give several sections.
    std::optional<TipoVenta> tipo;
    for (const VentaDePrueba &venta : ventas) {
        if (!ok)
            break;
        if (venta.tipo != tipo) {
            tipo = venta.tipo;
            ok = escritor.EscribeSeccion(TablaDeVenta(venta.tipo));
        }
        ok = ok && EscribeItems(escritor, Transferencia::EtiquetaEncabezado(), ValoresVenta(venta));
        for (int p = 1; ok && p <= venta.partidas; ++p)
            ok = EscribeItems(escritor, Transferencia::EtiquetaDetalle(), ValoresPartida(venta, p));
    }
    ok = ok && escritor.EscribeMarcaFin() && escritor.Termina();
    if (!ok)
        qFatal("No se pudo escribir el archivo de prueba: %s", qPrintable(escritor.Error()));
    return datos;
}

bool ArchivoVentas::Guarda(const QString &ruta, const QByteArray &datos)
{
    QFile archivo(ruta);
    // A short write counts as a failure, and the flush brings out errors that buffering would
    // otherwise hide until the file closes.
    return archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && archivo.write(datos) == datos.size()
           && archivo.flush();
}
