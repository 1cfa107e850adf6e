#include "VentasDePrueba.h"

#include <QDate>
#include <QTime>

namespace VentasDePrueba {

qint32 Inserta(const BaseDePrueba &db, const QString &tabla, const QVariantMap &cambios)
{
    QVariantMap columnas{
        {QStringLiteral("Factura"), 15},
        {QStringLiteral("Serie"), QStringLiteral("A")},
        {QStringLiteral("Cliente"), QStringLiteral("C1")},
        {QStringLiteral("Fecha"), QDate(2013, 3, 1)},
        {QStringLiteral("Hora"), QTime(9, 5, 0)},
        {QStringLiteral("Nombre"), QStringLiteral("Ferretería López")},
        {QStringLiteral("Telefono"), QStringLiteral("555-0101")},
        {QStringLiteral("Subtotal"), QStringLiteral("100.00")},
        {QStringLiteral("IVA"), QStringLiteral("16.00")},
        {QStringLiteral("ImpuestoAd"), QStringLiteral("0.00")},
        {QStringLiteral("Moneda"), 1},
        {QStringLiteral("Usuario"), QStringLiteral("ANA")},
        {QStringLiteral("FormaPago"), QStringLiteral("C")},
        {QStringLiteral("Vence"), QDate(2013, 3, 31)},
        {QStringLiteral("Pagos"), 1},
    };
    for (auto it = cambios.cbegin(); it != cambios.cend(); ++it)
        columnas.insert(it.key(), it.value());
    return db.Inserta(tabla, columnas).toInt();
}

} // namespace VentasDePrueba
