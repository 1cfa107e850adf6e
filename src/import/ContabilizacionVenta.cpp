#include "ContabilizacionVenta.h"

#include "ConjuntoDatos.h"


QVariant VentaEnProceso::Valor(const QString &columna) const
{
    return fila->Valor(columna);
}

QString VentaEnProceso::Describe(const ConjuntoDatos &fila, qint32 id, const QString &tabla)
{
    const QString clase = tabla.left(1).toUpper() == QStringLiteral("R") ? QStringLiteral("la remisión")
                                                                         : QStringLiteral("la factura");
    const QString serie = fila.Valor(QStringLiteral("Serie")).toString().trimmed();
    const QVariant numero = fila.Valor(QStringLiteral("Factura"));
    QString texto = clase;
    if (!serie.isEmpty())
        texto += QStringLiteral(" serie ") + serie;
    texto += numero.isNull() ? QStringLiteral(" sin número") : QStringLiteral(" número ") + numero.toString();
    return texto + QStringLiteral(" (Id %1)").arg(id);
}

std::optional<VentaEnProceso> VentaEnProceso::Lee(const ConjuntoDatos &fila, qint32 id, const QString &tabla,
                                                  QString *error)
{
    VentaEnProceso venta;
    venta.id = id;
    venta.tabla = tabla;
    venta.fila = &fila;
    venta.palabra = venta.Tipo() == QStringLiteral("R") ? QStringLiteral("REMISION") : QStringLiteral("FACTURA");
    for (const QString &columna : {QStringLiteral("Subtotal"), QStringLiteral("IVA"), QStringLiteral("ImpuestoAd")}) {
        const QVariant valor = fila.Valor(columna);
        if (valor.isNull()) {
            *error = QStringLiteral("La venta no tiene %1.").arg(columna);
            return std::nullopt;
        }
        const std::optional<CantidadExacta> cantidad = CantidadExacta::De(valor);
        if (!cantidad) {
            *error = QStringLiteral("%1 de la venta no es un número: %2.").arg(columna, valor.toString());
            return std::nullopt;
        }
        const std::optional<CantidadExacta> suma = venta.total.Suma(*cantidad);
        if (!suma) {
            *error = QStringLiteral("El total de la venta es demasiado grande.");
            return std::nullopt;
        }
        venta.total = *suma;
    }
    venta.contado = fila.Valor(QStringLiteral("FormaPago")).toString() == QStringLiteral("E");
    venta.cliente = fila.Valor(QStringLiteral("Cliente"));
    if (venta.cliente.isNull()) {
        *error = QStringLiteral("La venta no tiene Cliente.");
        return std::nullopt;
    }
    const QVariant fecha = fila.Valor(QStringLiteral("Fecha"));
    venta.fecha = fecha.toDate();
    if (fecha.isNull() || !venta.fecha.isValid()) {
        *error = fecha.isNull() ? QStringLiteral("La venta no tiene Fecha.")
                                : QStringLiteral("La Fecha de la venta no es una fecha válida: %1.").arg(fecha.toString());
        return std::nullopt;
    }
    return venta;
}
