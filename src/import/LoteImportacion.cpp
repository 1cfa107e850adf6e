#include "LoteImportacion.h"

#include "ContabilizacionVenta.h"

namespace {
// The header's balance as the posting writes it: at most 15 significant digits.
constexpr int kCifrasDelSaldo = 15;

// Header columns the posting needs as the file has them: a value of these that the
// destination cannot take refuses the sale rather than post it with a default.
bool LaNecesitaLaContabilizacion(const QString &columna, bool contado)
{
    static const QStringList siempre{QStringLiteral("Cliente"), QStringLiteral("Fecha"),      QStringLiteral("Subtotal"),
                                     QStringLiteral("IVA"),     QStringLiteral("ImpuestoAd"), QStringLiteral("FormaPago")};
    static const QStringList aCredito{QStringLiteral("Vence"), QStringLiteral("Pagos")};
    return siempre.contains(columna, Qt::CaseInsensitive) || (!contado && aCredito.contains(columna, Qt::CaseInsensitive));
}
} // namespace

PosicionesVenta PosicionesVenta::De(const QStringList &campos)
{
    // The names are the outer loop, so their order decides: a list holding both "Remision" and
    // "Factura" gives the place of "Factura", even when it stands later. Of two columns with the
    // same name the first is taken. A list without the name keeps the position preset in the
    // struct, such as 15 for Subtotal.
    const auto busca = [&](std::initializer_list<QLatin1String> nombres, int porOmision) {
        for (const QLatin1String nombre : nombres) {
            for (int i = 0; i < campos.size(); ++i) {
                if (campos.at(i).compare(nombre, Qt::CaseInsensitive) == 0)
                    return i;
            }
        }
        return porOmision;
    };
    PosicionesVenta p;
    p.numero = busca({QLatin1String("Factura"), QLatin1String("Remision")}, p.numero);
    p.serie = busca({QLatin1String("Serie")}, p.serie);
    p.cliente = busca({QLatin1String("Cliente")}, p.cliente);
    p.fecha = busca({QLatin1String("Fecha")}, p.fecha);
    p.subtotal = busca({QLatin1String("Subtotal")}, p.subtotal);
    p.iva = busca({QLatin1String("IVA")}, p.iva);
    p.impuestoAd = busca({QLatin1String("ImpuestoAd")}, p.impuestoAd);
    p.formaPago = busca({QLatin1String("FormaPago")}, p.formaPago);
    return p;
}

QString DestinoVentas::RechazoPorValores(const FilaDestino &fila, const QList<OmisionImportacion> &omitidas,
                                         bool contado) const
{
    // Stored without its exact series and number, a sale could never be found as a
    // duplicate again: every later import would charge it once more.
    const QList<const ColumnaTabla *> &columnas = tabla->Columnas();
    // The key columns come first because they count for cash and credit sales alike. A key column
    // absent from the table's list has position -1 and is passed over here.
    for (const ColumnaTabla *clave : {serie, factura}) {
        const int posicion = int(columnas.indexOf(clave));
        if (posicion >= 0 && fila.omitidas.contains(posicion)) {
            for (const OmisionImportacion &omision : omitidas) {
                if (omision.columna == clave->nombre)
                    return QStringLiteral("%1 \"%2\" no se puede guardar tal cual en la columna: %3")
                        .arg(clave->nombre, omision.valor, omision.motivo);
            }
            // Reached when the key was left out of the row but no omission was noted for it, so
            // there is no value to quote.
            return QStringLiteral("la venta no tiene %1").arg(clave->nombre);
        }
    }
    for (const OmisionImportacion &omision : omitidas) {
        if (LaNecesitaLaContabilizacion(omision.columna, contado))
            return QStringLiteral("%1 \"%2\": %3").arg(omision.columna, omision.valor, omision.motivo);
    }
    return QString();
}

std::optional<QVariant> DestinoVentas::SaldoAlContabilizar(const FilaDestino &fila) const
{
    QVariantList valores;
    valores.reserve(columnasVenta.size());
    for (const int c : columnasVenta) {
        if (c == kSinColumna)
            valores << QVariant();
        else if (c < 0 || fila.omitidas.contains(c))
            return std::nullopt;   // the column's default is not known here
        else
            valores << fila.valores.at(c);
    }
    const int folio = columnasVenta.at(qsizetype(CampoVenta::FolioPago));
    const int saldo = columnasVenta.at(qsizetype(CampoVenta::Saldo));
    QString motivo;
    const std::optional<VentaEnProceso> venta = VentaEnProceso::Lee(valores, 0, tabla->Nombre(), &motivo);
    if (folio < 0 || saldo < 0 || !venta)
        return std::nullopt;
    const ValorConvertido convertido =
        tabla->ConvierteValor(venta->contado ? QStringLiteral("0") : venta->total.Texto(kCifrasDelSaldo), saldo);
    if (!convertido.valido)
        return std::nullopt;
    return convertido.valor;
}
