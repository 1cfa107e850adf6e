/*
 * Turns the raw values of a stored sale header into a checked sale, or into a message that names
 * the sale and the reason. Lee sets the type and description first, so that every later failure
 * can use them, then adds up the total and checks customer, date and, for credit sales, the
 * instalment plan. It stops at the first problem.
 */
#include "ContabilizacionVenta.h"

const QStringList &VentaEnProceso::Columnas()
{
    // The position is the key: CampoVenta::Subtotal is 6 and so is "Subtotal" here. A column added
    // or moved must change in the enum too, or values would be read under the wrong name.
    static const QStringList columnas{
        QStringLiteral("Factura"),  QStringLiteral("Serie"),   QStringLiteral("Cliente"),    QStringLiteral("Fecha"),
        QStringLiteral("Hora"),     QStringLiteral("Moneda"),  QStringLiteral("Subtotal"),   QStringLiteral("IVA"),
        QStringLiteral("ImpuestoAd"), QStringLiteral("Usuario"), QStringLiteral("FormaPago"), QStringLiteral("Vence"),
        QStringLiteral("Pagos"),    QStringLiteral("FolioPago"), QStringLiteral("Saldo")};
    return columnas;
}

QString VentaEnProceso::Describe() const
{
    // Once Lee has stored the text it is returned as it is, so later changes to the sale do not
    // show in it.
    if (!m_descripcion.isNull())
        return m_descripcion;
    const QString serie = Valor(CampoVenta::Serie).toString().trimmed();
    const QVariant &numero = Valor(CampoVenta::Factura);
    // Put together in one buffer: every sale is described once.
    QString texto;
    texto.reserve(64);
    texto += Tipo() == QStringLiteral("R") ? QStringLiteral("la remisión") : QStringLiteral("la factura");
    if (!serie.isEmpty()) {
        texto += QStringLiteral(" serie ");
        texto += serie;
    }
    // A sale without a number still gets a usable name, such as "la factura sin número (Id 7)",
    // because the Id is always added.
    if (numero.isNull()) {
        texto += QStringLiteral(" sin número");
    } else {
        texto += QStringLiteral(" número ");
        texto += numero.toString();
    }
    texto += QStringLiteral(" (Id ");
    texto += QString::number(id);
    texto += QLatin1Char(')');
    return texto;
}

QString VentaEnProceso::Falla(const QString &motivo) const
{
    return QStringLiteral("No se pudo contabilizar %1. %2").arg(Describe(), motivo);
}

std::optional<VentaEnProceso> VentaEnProceso::Lee(const QVariantList &valores, qint32 id, const QString &tabla,
                                                  QString *error)
{
    VentaEnProceso venta;
    venta.id = id;
    venta.tabla = tabla;
    venta.m_valores = valores;
    venta.m_tipo = tabla.left(1).toUpper();
    // Describe reads the id, the values and the type, so it has to come after they are set.
    venta.m_descripcion = venta.Describe();
    venta.palabra = venta.Tipo() == QStringLiteral("R") ? QStringLiteral("REMISION") : QStringLiteral("FACTURA");
    const auto falla = [&](const QString &motivo) {
        *error = venta.Falla(motivo);
        return std::nullopt;
    };
    // A missing amount fails the sale instead of counting as zero. The sum is kept exact at each
    // step: 100, 16 and 0 give 116.
    for (const CampoVenta campo : {CampoVenta::Subtotal, CampoVenta::IVA, CampoVenta::ImpuestoAd}) {
        const QString &columna = Columnas().at(qsizetype(campo));
        const QVariant &valor = venta.Valor(campo);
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
    // The comparison is exact, so "e", "E " or a null is a credit sale and needs a valid plan
    // below.
    venta.contado = venta.Valor(CampoVenta::FormaPago).toString() == QStringLiteral("E");
    venta.cliente = venta.Valor(CampoVenta::Cliente);
    if (venta.cliente.isNull())
        return falla(QStringLiteral("La venta no tiene Cliente."));
    const QVariant &fecha = venta.Valor(CampoVenta::Fecha);
    venta.fecha = fecha.toDate();
    // A missing date and an unreadable one get different messages; toDate gives an invalid date
    // for both.
    if (fecha.isNull())
        return falla(QStringLiteral("La venta no tiene Fecha."));
    if (!venta.fecha.isValid())
        return falla(QStringLiteral("La Fecha de la venta no es una fecha válida: %1.").arg(fecha.toString()));
    if (!venta.contado) {
        QString motivo;
        venta.plan = CalculaPlanDePagos(fecha, venta.Valor(CampoVenta::Vence), venta.Valor(CampoVenta::Pagos),
                                        venta.total, &motivo);
        if (!venta.plan)
            return falla(motivo);
    }
    return venta;
}
