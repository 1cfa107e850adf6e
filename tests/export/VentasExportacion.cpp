/*
 * Gets a table's column names from information_schema, and takes a transfer file apart in two
 * steps: Lineas cuts it at each CR LF and Items splits one of those lines with
 * LectorTransferencia.
 */
#include "VentasExportacion.h"

#include "Cp1252.h"
#include "LectorTransferencia.h"

#include <QBuffer>
#include <QDate>
#include <QFile>

namespace VentasExportacion {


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
        // The CR LF checked above at the end of the bytes means this search finds one:
        // "a\r\nb\r\n" gives fin 1, then 4, and desde stops at 6.
        const qsizetype fin = bytes.indexOf("\r\n", desde);
        lineas << Cp1252::Decodifica(bytes.constData() + desde, fin - desde);
        desde = fin + 2;
    }
    return lineas;
}

QStringList Items(const QString &linea)
{
    QByteArray bytes;
    // The reader works on bytes, so the decoded line goes back to Windows-1252 first.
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
