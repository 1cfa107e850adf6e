#pragma once
// The sale being posted: what every posting step needs of one stored sale header.
#include "CantidadExacta.h"
#include "ContabilizacionPlazos.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

// The header columns the posting reads of every sale, in the order of
// VentaEnProceso::Columnas().
enum class CampoVenta {
    Factura, Serie, Cliente, Fecha, Hora, Moneda, Subtotal, IVA, ImpuestoAd, Usuario, FormaPago, Vence, Pagos,
    FolioPago, Saldo   // as the header has them: the posting writes them only where they differ
};

struct VentaEnProceso
{
    qint32 id = 0;
    qsizetype orden = -1;     // its place in the list being posted
    QString tabla;            // "facturas" or "remisiones"
    QString palabra;          // "FACTURA" or "REMISION"
    CantidadExacta total;     // "Subtotal" + "IVA" + "ImpuestoAd"
    bool contado = false;     // "FormaPago" is exactly "E"
    QVariant cliente;         // "Cliente", never null
    QDate fecha;              // "Fecha", always valid
    std::optional<PlanDePagos> plan;   // credit sales only

    // The names of the columns of CampoVenta, in its order.
    static const QStringList &Columnas();
    // The header's value of the column, null for a column the table lacks.
    const QVariant &Valor(CampoVenta campo) const { return m_valores.at(qsizetype(campo)); }
    // "F" for invoices, "R" for delivery notes.
    const QString &Tipo() const { return m_tipo; }
    bool EsFactura() const { return m_tipo != QStringLiteral("R"); }
    // "la factura serie A número 15 (Id 7)".
    QString Describe() const;
    // The message of a posting that failed on this sale.
    QString Falla(const QString &motivo) const;

    // The sale from the values of its header row, one per name of Columnas(). Empty
    // with *error set (the sale named) when a value the posting needs is missing or
    // wrong, the instalment plan included.
    static std::optional<VentaEnProceso> Lee(const QVariantList &valores, qint32 id, const QString &tabla, QString *error);

private:
    QVariantList m_valores;
    QString m_tipo;
    // Asked for by every step that may name the sale, on two threads at once: put
    // together when the sale is read.
    QString m_descripcion;
};
