/*
 * Builds sale rows by laying the caller's columns over a set of defaults and inserting the result
 * through BaseDePrueba. InsertaContabilizable() adds a second layer of defaults and hands over to
 * Inserta(), whose returned id is what InsertaPartida() expects to tie its detail rows to the
 * sale.
 */
#include "VentasDePrueba.h"

#include <QDate>
#include <QTime>

namespace VentasDePrueba {

namespace {
QVariantMap Con(QVariantMap columnas, const QVariantMap &cambios)
{
    // Inserting one map into another replaces the values of equal keys and adds the rest: {Serie:
    // "A"} with {Serie: "B", Moneda: 1} gives Serie "B" and Moneda 1.
    columnas.insert(cambios);
    return columnas;
}
} // namespace

qint32 Inserta(const BaseDePrueba &db, const QString &tabla, const QVariantMap &columnas)
{
    const QVariantMap fila = Con({{QStringLiteral("Factura"), 1},
                                  {QStringLiteral("Serie"), QStringLiteral("A")},
                                  {QStringLiteral("Cliente"), QStringLiteral("C1")},
                                  {QStringLiteral("Fecha"), QDate(2013, 10, 8)},
                                  {QStringLiteral("Subtotal"), QStringLiteral("100.00")},
                                  {QStringLiteral("IVA"), QStringLiteral("16.00")},
                                  {QStringLiteral("ImpuestoAd"), QStringLiteral("0.00")}},
                                 columnas);
    const QVariant id = db.Inserta(tabla, fila);
    // An id chosen by the caller is taken from the row, because LAST_INSERT_ID() does not report
    // explicit keys. A failed insert without one returns 0.
    return fila.contains(QStringLiteral("Id")) ? fila.value(QStringLiteral("Id")).toInt() : id.toInt();
}

qint32 InsertaContabilizable(const BaseDePrueba &db, const QString &tabla, const QVariantMap &columnas)
{
    // The layers apply in order: Factura is 1 in Inserta(), becomes 15 here, and takes the
    // caller's number if columnas has one. Columns not named here, such as Subtotal and IVA, keep
    // the defaults of Inserta().
    return Inserta(db, tabla,
                   Con({{QStringLiteral("Factura"), 15},
                        {QStringLiteral("Fecha"), QDate(2013, 3, 1)},
                        {QStringLiteral("Hora"), QTime(9, 5, 0)},
                        {QStringLiteral("Nombre"), QStringLiteral("Ferretería López")},
                        {QStringLiteral("Telefono"), QStringLiteral("555-0101")},
                        {QStringLiteral("Moneda"), 1},
                        {QStringLiteral("Usuario"), QStringLiteral("ANA")},
                        {QStringLiteral("FormaPago"), QStringLiteral("C")},
                        {QStringLiteral("Vence"), QDate(2013, 3, 31)},
                        {QStringLiteral("Pagos"), 1}},
                       columnas));
}

void InsertaPartida(const BaseDePrueba &db, const QString &tablaDetalle, qint32 id, int partida,
                    const QVariantMap &columnas)
{
    // Map keys are case-sensitive and this one is "ID", unlike the header's "Id". An override
    // spelled "Id" would name the column twice and make the INSERT fail. Partida 3 gets article
    // "ART3" by default.
    db.Inserta(tablaDetalle, Con({{QStringLiteral("ID"), id},
                                  {QStringLiteral("Partida"), partida},
                                  {QStringLiteral("Articulo"), QStringLiteral("ART%1").arg(partida)},
                                  {QStringLiteral("Cantidad"), QStringLiteral("1.000")},
                                  {QStringLiteral("Precio"), QStringLiteral("10.0000")},
                                  {QStringLiteral("Importe"), QStringLiteral("10.00")}},
                                 columnas));
}

} // namespace VentasDePrueba
