#pragma once
// The sale being posted: what every posting step needs of one stored sale header.
#include "CantidadExacta.h"
#include "ContabilizacionPlazos.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

// Positions of a header table's columns in the rows read, by lower-case name and
// by the name as the table spells it.
using ColumnasDeVenta = QHash<QString, int>;

struct VentaEnProceso
{
    qint32 id = 0;
    QString tabla;            // "facturas" or "remisiones"
    QString palabra;          // "FACTURA" or "REMISION"
    CantidadExacta total;     // "Subtotal" + "IVA" + "ImpuestoAd"
    bool contado = false;     // "FormaPago" is exactly "E"
    QVariant cliente;         // "Cliente", never null
    QDate fecha;              // "Fecha", always valid
    std::optional<PlanDePagos> plan;   // credit sales only

    // The header row as read: every column by name, null for a column the table lacks.
    QVariant Valor(const QString &columna) const;
    // "F" for invoices, "R" for delivery notes.
    QString Tipo() const { return tabla.left(1).toUpper(); }
    bool EsFactura() const { return Tipo() != QStringLiteral("R"); }
    // "la factura serie A número 15 (Id 7)".
    QString Describe() const;
    // The message of a posting that failed on this sale.
    QString Falla(const QString &motivo) const;

    // The sale from its header row. Empty with *error set (the sale named) when a
    // value the posting needs is missing or wrong, the instalment plan included.
    static std::optional<VentaEnProceso> Lee(const std::shared_ptr<const ColumnasDeVenta> &columnas,
                                             const QVariantList &valores, qint32 id, const QString &tabla,
                                             QString *error);

private:
    std::shared_ptr<const ColumnasDeVenta> m_columnas;
    QVariantList m_valores;
    mutable QString m_descripcion;   // asked for by every step that may name the sale
};
