#include "ContabilizacionVenta.h"

QVariant VentaEnProceso::Valor(const QString &columna) const
{
    if (!m_columnas)
        return QVariant();
    auto posicion = m_columnas->constFind(columna);
    if (posicion == m_columnas->cend())
        posicion = m_columnas->constFind(columna.toLower());
    return posicion == m_columnas->cend() ? QVariant() : m_valores.at(*posicion);
}

QString VentaEnProceso::Describe() const
{
    if (!m_descripcion.isNull())
        return m_descripcion;
    const QString serie = Valor(QStringLiteral("Serie")).toString().trimmed();
    const QVariant numero = Valor(QStringLiteral("Factura"));
    QString texto = Tipo() == QStringLiteral("R") ? QStringLiteral("la remisión") : QStringLiteral("la factura");
    if (!serie.isEmpty())
        texto += QStringLiteral(" serie ") + serie;
    texto += numero.isNull() ? QStringLiteral(" sin número") : QStringLiteral(" número ") + numero.toString();
    m_descripcion = texto + QStringLiteral(" (Id %1)").arg(id);
    return m_descripcion;
}

QString VentaEnProceso::Falla(const QString &motivo) const
{
    return QStringLiteral("No se pudo contabilizar %1. %2").arg(Describe(), motivo);
}

std::optional<VentaEnProceso> VentaEnProceso::Lee(const std::shared_ptr<const ColumnasDeVenta> &columnas,
                                                  const QVariantList &valores, qint32 id, const QString &tabla,
                                                  QString *error)
{
    VentaEnProceso venta;
    venta.id = id;
    venta.tabla = tabla;
    venta.m_columnas = columnas;
    venta.m_valores = valores;
    venta.palabra = venta.Tipo() == QStringLiteral("R") ? QStringLiteral("REMISION") : QStringLiteral("FACTURA");
    const auto falla = [&](const QString &motivo) {
        *error = venta.Falla(motivo);
        return std::nullopt;
    };
    for (const QString &columna : {QStringLiteral("Subtotal"), QStringLiteral("IVA"), QStringLiteral("ImpuestoAd")}) {
        const QVariant valor = venta.Valor(columna);
        if (valor.isNull())
            return falla(QStringLiteral("La venta no tiene %1.").arg(columna));
        const std::optional<CantidadExacta> cantidad = CantidadExacta::De(valor);
        if (!cantidad)
            return falla(QStringLiteral("%1 de la venta no es un número: %2.").arg(columna, valor.toString()));
        const std::optional<CantidadExacta> suma = venta.total.Suma(*cantidad);
        if (!suma)
            return falla(QStringLiteral("El total de la venta es demasiado grande."));
        venta.total = *suma;
    }
    venta.contado = venta.Valor(QStringLiteral("FormaPago")).toString() == QStringLiteral("E");
    venta.cliente = venta.Valor(QStringLiteral("Cliente"));
    if (venta.cliente.isNull())
        return falla(QStringLiteral("La venta no tiene Cliente."));
    const QVariant fecha = venta.Valor(QStringLiteral("Fecha"));
    venta.fecha = fecha.toDate();
    if (fecha.isNull())
        return falla(QStringLiteral("La venta no tiene Fecha."));
    if (!venta.fecha.isValid())
        return falla(QStringLiteral("La Fecha de la venta no es una fecha válida: %1.").arg(fecha.toString()));
    if (!venta.contado) {
        QString motivo;
        venta.plan = CalculaPlanDePagos(fecha, venta.Valor(QStringLiteral("Vence")), venta.Valor(QStringLiteral("Pagos")),
                                        venta.total, &motivo);
        if (!venta.plan)
            return falla(motivo);
    }
    return venta;
}
