/*
 * Builds the whole report as one HTML text, lays it out with QTextDocument and prints it to PDF
 * through a QSaveFile. EscribeInformePdf() joins the heading, the totals, the sales table and two
 * lists, each made by a function that returns an HTML fragment. Texts from the data pass through
 * Html() before they enter the markup. Amounts stay exact and optional until Importe() formats
 * them, so an unknown amount or sum ends as an empty cell.
 */
#include "InformePdf.h"

#include "FormatoCantidad.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {

const QString kFormatoPesos = QStringLiteral("##,###,##0.00");

// Without the escaping, a customer name such as "A <B> C" would lose its middle part as a tag.
QString Html(const QString &texto) { return texto.toHtmlEscaped(); }

QString Importe(const std::optional<CantidadExacta> &cantidad)
{
    return cantidad ? FormateaCantidad(cantidad->Texto(), kFormatoPesos) : QString();
}

QString NombreTipo(TipoVenta tipo) { return tipo == TipoVenta::Factura ? QStringLiteral("Facturas") : QStringLiteral("Remisiones"); }

// A sum that stops being exact (more than 18 digits) is shown empty rather than wrong.
void Acumula(std::optional<CantidadExacta> &suma, const std::optional<CantidadExacta> &valor)
{
    // An empty sum stays empty, so one unknown amount blanks the column: 100, unknown, 50 gives an
    // empty cell and not 150.
    if (!suma)
        return;
    suma = valor ? suma->Suma(*valor) : std::nullopt;
}

// Running totals for one group of sales. The sums start as present amounts, not empty optionals,
// because Acumula() never revives an empty sum. Each column is followed separately: a missing tax
// blanks that sum and leaves the total standing.
struct Totales
{
    qint64 ventas = 0;
    std::optional<CantidadExacta> subtotal = CantidadExacta();
    std::optional<CantidadExacta> iva = CantidadExacta();
    std::optional<CantidadExacta> total = CantidadExacta();

    void Suma(const VentaDelInforme &venta)
    {
        ++ventas;
        Acumula(subtotal, venta.subtotal);
        Acumula(iva, venta.iva);
        Acumula(total, venta.total);
    }
    QString Celdas() const
    {
        // The four values go in through a single arg() call, which replaces all the marks in one
        // pass. The row's first cell is left to the caller.
        return QStringLiteral("<td align=right>%1</td><td align=right>%2</td><td align=right>%3</td><td align=right>%4</td>")
            .arg(QLocale().toString(ventas), Importe(subtotal), Importe(iva), Importe(total));
    }
};

QString Encabezado(const DatosInforme &datos)
{
    const QLocale region;
    QString html = QStringLiteral("<h2>%1</h2>").arg(Html(datos.titulo));
    if (!datos.nota.isEmpty())
        html += QStringLiteral("<p><b>%1</b></p>").arg(Html(datos.nota));
    html += QStringLiteral("<table cellspacing=0 cellpadding=2>");
    const QList<std::pair<QString, QString>> filas{
        {QStringLiteral("Instalación:"), datos.instalacion},
        {QStringLiteral("Servidor:"), datos.servidor},
        {QStringLiteral("Base de datos:"), datos.base},
        {QStringLiteral("Archivo:"), datos.archivo},
        {QStringLiteral("Fecha y hora:"), region.toString(datos.momento, QLocale::ShortFormat)},
    };
    for (const auto &[rotulo, valor] : filas)
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(Html(rotulo), Html(valor));
    html += QStringLiteral("</table>");
    if (!datos.resumen.isEmpty())
        html += QStringLiteral("<p>%1</p>").arg(Html(datos.resumen.join(QStringLiteral(" · "))));
    return html;
}

QString TablaVentas(const DatosInforme &datos)
{
    const QLocale region;
    QString html = QStringLiteral("<h3>Ventas</h3><table border=1 cellspacing=0 cellpadding=2 width=100%>"
                                  "<tr><th>#</th><th>Docto.</th><th>Número</th><th>Cliente</th><th>Fecha</th>"
                                  "<th>Subtotal</th><th>I. V. A.</th><th>Total</th><th>Pago</th><th>Resultado</th></tr>");
    qint64 renglon = 0;
    for (const VentaDelInforme &venta : datos.ventas) {
        // Three cases: an empty optional leaves the cell blank, and a present value is
        // dereferenced to choose between cash and credit.
        const QString pago = !venta.contado ? QString() : *venta.contado ? QStringLiteral("Contado") : QStringLiteral("Crédito");
        QString resultado = Html(venta.resultado);
        if (!venta.motivo.isEmpty())
            resultado += QStringLiteral(": ") + Html(venta.motivo);
        // The marks are filled in order: the row colour, the row number, then the nine remaining
        // cells in one call. The free texts must go in that last call, since a "%5" inside a
        // customer name would be taken for a mark by any arg() after it. Sales left out of the
        // totals get the coloured background.
        html += QStringLiteral("<tr%1><td align=right>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td>"
                               "<td align=right>%7</td><td align=right>%8</td><td align=right>%9</td><td>%10</td><td>%11</td></tr>")
                    .arg(venta.cuenta ? QString() : QStringLiteral(" bgcolor=#ffc0c0"))
                    .arg(++renglon)
                    .arg(AbreviaturaDeVenta(venta.tipo),
                         Html(venta.serie + QLatin1Char(' ') + venta.numero), Html(venta.cliente),
                         venta.fecha.isValid() ? region.toString(venta.fecha, QStringLiteral("dd/MMM/yyyy")) : QString(),
                         Importe(venta.subtotal), Importe(venta.iva), Importe(venta.total), pago, resultado);
    }
    return html + QStringLiteral("</table>");
}

// Adds up the counted sales by kind and, where known, by form of payment, then writes the rows
// with a grand total. A sale with unknown payment enters its kind but neither payment row: three
// invoices, one on credit, one in cash and one unknown, show 3, 1 and 1.
QString TablaTotales(const DatosInforme &datos)
{
    Totales porTipo[2];
    Totales porPago[2][2];   // kind, then credit (0) and cash (1)
    // Set by the first counted sale that states its payment. If none does, the credit and cash
    // rows are dropped for both kinds instead of showing zeros.
    bool pagoConocido = false;
    for (const VentaDelInforme &venta : datos.ventas) {
        if (!venta.cuenta)
            continue;
        // The same index, 0 for invoices and 1 for the rest, is used for both arrays and for the
        // row labels below; they must change together.
        const int t = venta.tipo == TipoVenta::Factura ? 0 : 1;
        porTipo[t].Suma(venta);
        if (venta.contado) {
            pagoConocido = true;
            porPago[t][*venta.contado ? 1 : 0].Suma(venta);
        }
    }
    QString html = QStringLiteral("<h3>%1</h3><table border=1 cellspacing=0 cellpadding=2>"
                                  "<tr><th>Docto.</th><th>Ventas</th><th>Subtotal</th><th>I. V. A.</th><th>Total</th></tr>")
                       .arg(Html(datos.tituloTotales));
    Totales todas;
    for (int t = 0; t < 2; ++t) {
        html += QStringLiteral("<tr><td>%1</td>%2</tr>").arg(NombreTipo(t == 0 ? TipoVenta::Factura : TipoVenta::Remision),
                                                             porTipo[t].Celdas());
        if (pagoConocido) {
            html += QStringLiteral("<tr><td>&nbsp;&nbsp;a crédito</td>%1</tr>").arg(porPago[t][0].Celdas());
            html += QStringLiteral("<tr><td>&nbsp;&nbsp;de contado</td>%1</tr>").arg(porPago[t][1].Celdas());
        }
    }
    for (const VentaDelInforme &venta : datos.ventas)
        if (venta.cuenta)
            todas.Suma(venta);
    html += QStringLiteral("<tr><td><b>Todas</b></td>%1</tr></table>").arg(todas.Celdas());
    return html;
}

// The sentence in `vacia` stands in for an empty list, so the section still appears and shows
// there was nothing to tell.
QString Lista(const QString &titulo, const QStringList &lineas, const QString &vacia)
{
    QString html = QStringLiteral("<h3>%1</h3>").arg(Html(titulo));
    if (lineas.isEmpty())
        return html + QStringLiteral("<p>%1</p>").arg(Html(vacia));
    html += QStringLiteral("<ul>");
    for (const QString &linea : lineas)
        html += QStringLiteral("<li>%1</li>").arg(Html(linea));
    return html + QStringLiteral("</ul>");
}

} // namespace

// `error` is written without a null check, so the caller must always pass one. It is touched only
// on failure.
bool EscribeInformePdf(const DatosInforme &datos, const QString &ruta, QString *error)
{
    // Fonts and text layout need a QGuiApplication, and the cast also gives null when there is no
    // application at all. Checking before the file is opened leaves the destination untouched.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        *error = QStringLiteral("El informe %1 no se puede escribir en un programa sin interfaz gráfica.").arg(ruta);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of `ruta` only on commit(). Any
    // return before that discards it, and a previous report at that path survives.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se pudo crear el informe %1: %2").arg(ruta, archivo.errorString());
        return false;
    }
    QTextDocument documento;
    QFont letra(QStringLiteral("DejaVu Sans"));
    letra.setPointSizeF(8);
    // No ligatures: the text copied or searched in the PDF is the one written.
    letra.setStyleStrategy(QFont::PreferNoShaping);
    documento.setDefaultFont(letra);
    documento.setHtml(Encabezado(datos) + TablaTotales(datos) + TablaVentas(datos)
                      + Lista(QStringLiteral("Clientes creados"), datos.clientesCreados, QStringLiteral("Ninguno."))
                      + Lista(QStringLiteral("Valores omitidos o cambiados"), datos.valores, QStringLiteral("Ninguno.")));
    {
        // The writer lives only in this block, so it is gone before commit() closes and renames
        // the file it writes to.
        QPdfWriter pdf(&archivo);
        pdf.setTitle(datos.titulo);
        pdf.setCreator(QStringLiteral("expimpventas"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                      QPageLayout::Millimeter));
        documento.print(&pdf);
    }
    // Write errors met while printing also surface here: QSaveFile remembers them and commit()
    // then fails.
    if (!archivo.commit()) {
        *error = QStringLiteral("No se pudo guardar el informe %1: %2").arg(ruta, archivo.errorString());
        return false;
    }
    return true;
}
