/*
 * Deletes the given sales one table at a time, facturas before remisiones, with one statement for
 * the detail lines and one for the headers. It opens no transaction of its own, so what went
 * before a failure stays deleted unless the caller rolls back.
 */
#include "RetiroVentas.h"

#include "EsquemaTabla.h"
#include "FallasServidor.h"
#include "MarcasTransferencia.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace {
bool Borra(const QSqlDatabase &cnn, const QString &tabla, const QString &columna, const QVariantList &ids, QString *error)
{
    QSqlQuery borra(cnn);
    bool bien = borra.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                                  .arg(EsquemaTabla::Cita(tabla), EsquemaTabla::Cita(columna), EsquemaTabla::Marcas(ids.size())));
    for (qsizetype i = 0; bien && i < ids.size(); ++i)
        borra.bindValue(int(i), ids.at(i));
    if (bien && borra.exec())
        return true;
    *error = QStringLiteral("No se pudieron quitar de %1 las ventas rechazadas: %2").arg(tabla, MotivoFalla(borra.lastError()));
    return false;
}
} // namespace

bool RetiraVentas(const QSqlDatabase &cnn, const QList<VentaRetirada> &ventas, QString *error)
{
    for (const QString &tabla : {Transferencia::TablaFacturas(), Transferencia::TablaRemisiones()}) {
        QVariantList ids;
        for (const VentaRetirada &venta : ventas) {
            if (venta.tabla == tabla)
                ids << venta.id;
        }
        // MySQL rejects an empty IN (), so a table with no sales to remove is passed over.
        if (ids.isEmpty())
            continue;
        // Lines go before headers, and || stops at the first refusal: a header is not deleted when
        // its lines could not be.
        if (!Borra(cnn, Transferencia::TablaDetalle(tabla), QStringLiteral("ID"), ids, error)
            || !Borra(cnn, tabla, QStringLiteral("Id"), ids, error))
            return false;
    }
    return true;
}
