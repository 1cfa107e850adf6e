#pragma once
// The sale being posted: what every posting step needs of one stored sale header.
#include "CantidadExacta.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

class ConjuntoDatos;

struct VentaEnProceso
{
    qint32 id = 0;
    QString tabla;            // "facturas" or "remisiones"
    const ConjuntoDatos *fila = nullptr;   // the header row, every column by name
    QString palabra;          // "FACTURA" or "REMISION"
    CantidadExacta total;     // "Subtotal" + "IVA" + "ImpuestoAd"
    bool contado = false;     // "FormaPago" is exactly "E"
    QVariant cliente;         // "Cliente", never null
    QDate fecha;              // "Fecha", always valid

    QVariant Valor(const QString &columna) const;
    // "F" for invoices, "R" for delivery notes.
    QString Tipo() const { return tabla.left(1).toUpper(); }
    bool EsFactura() const { return Tipo() != QStringLiteral("R"); }

    // Reads the sale from its header row; empty with *error set when a value the
    // posting needs is missing or wrong.
    static std::optional<VentaEnProceso> Lee(const ConjuntoDatos &fila, qint32 id, const QString &tabla,
                                             QString *error);
    // "la factura serie A número 15 (Id 7)", for messages.
    static QString Describe(const ConjuntoDatos &fila, qint32 id, const QString &tabla);
};
