#include "VentasExportacion.h"

#include "Cp1252.h"
#include "LectorTransferencia.h"

#include <QBuffer>
#include <QDate>
#include <QFile>

namespace VentasExportacion {


qint32 InsertaVenta(const BaseDePrueba &base, const QString &tabla, const QVariantMap &columnas)
{
    QVariantMap fila{
        {QStringLiteral("Factura"), 1},
        {QStringLiteral("Serie"), QStringLiteral("A")},
        {QStringLiteral("Cliente"), QStringLiteral("C1")},
        {QStringLiteral("Fecha"), QDate(2013, 10, 8)},
        {QStringLiteral("Subtotal"), QStringLiteral("100.00")},
        {QStringLiteral("IVA"), QStringLiteral("16.00")},
        {QStringLiteral("ImpuestoAd"), QStringLiteral("0.00")},
    };
    for (auto it = columnas.cbegin(); it != columnas.cend(); ++it)
        fila.insert(it.key(), it.value());
    const QVariant id = base.Inserta(tabla, fila);
    return fila.contains(QStringLiteral("Id")) ? fila.value(QStringLiteral("Id")).toInt() : id.toInt();
}

void InsertaPartida(const BaseDePrueba &base, const QString &tablaDetalle, qint32 id, int partida,
                    const QVariantMap &columnas)
{
    QVariantMap fila{
        {QStringLiteral("ID"), id},
        {QStringLiteral("Partida"), partida},
        {QStringLiteral("Articulo"), QStringLiteral("ART%1").arg(partida)},
        {QStringLiteral("Cantidad"), QStringLiteral("1.000")},
        {QStringLiteral("Precio"), QStringLiteral("10.0000")},
        {QStringLiteral("Importe"), QStringLiteral("10.00")},
    };
    for (auto it = columnas.cbegin(); it != columnas.cend(); ++it)
        fila.insert(it.key(), it.value());
    base.Inserta(tablaDetalle, fila);
}

QStringList Columnas(const BaseDePrueba &base, const QString &tabla)
{
    QStringList nombres;
    const auto filas = base.Filas(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                                                 "ORDER BY ORDINAL_POSITION"),
                                  {tabla});
    for (const QVariantList &fila : filas)
        nombres << fila.value(0).toString();
    return nombres;
}

QStringList Lineas(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = archivo.readAll();
    if (!bytes.endsWith("\r\n"))
        return {};
    QStringList lineas;
    for (qsizetype desde = 0; desde < bytes.size();) {
        const qsizetype fin = bytes.indexOf("\r\n", desde);
        lineas << Cp1252::Decodifica(bytes.constData() + desde, fin - desde);
        desde = fin + 2;
    }
    return lineas;
}

QStringList Items(const QString &linea)
{
    QByteArray bytes;
    Cp1252::Codifica(linea, &bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LectorTransferencia lector(&buffer);
    QStringList items;
    QString item;
    while (lector.LeeItem(&item))
        items << item;
    return items;
}

} // namespace VentasExportacion
