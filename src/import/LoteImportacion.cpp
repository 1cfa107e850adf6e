#include "LoteImportacion.h"

namespace {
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
    for (const ColumnaTabla *clave : {serie, factura}) {
        const int posicion = int(columnas.indexOf(clave));
        if (posicion >= 0 && fila.omitidas.contains(posicion)) {
            for (const OmisionImportacion &omision : omitidas) {
                if (omision.columna == clave->nombre)
                    return QStringLiteral("%1 \"%2\" no se puede guardar tal cual en la columna: %3")
                        .arg(clave->nombre, omision.valor, omision.motivo);
            }
            return QStringLiteral("la venta no tiene %1").arg(clave->nombre);
        }
    }
    for (const OmisionImportacion &omision : omitidas) {
        if (LaNecesitaLaContabilizacion(omision.columna, contado))
            return QStringLiteral("%1 \"%2\": %3").arg(omision.columna, omision.valor, omision.motivo);
    }
    return QString();
}
