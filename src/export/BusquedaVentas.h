#pragma once
// The search of sale documents to export: invoices first, then delivery notes,
// each in ascending "Id", within an optional date range and customer key.
#include "TipoVenta.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

struct CriteriosBusqueda
{
    bool facturas = true;
    bool remisiones = true;
    QDate desde;       // invalid: open on that side
    QDate hasta;       // invalid: open on that side
    QString cliente;   // blanks around it do not count; empty: every customer
};

// One sale found. Amounts are the database's exact decimal texts ("1160.50");
// an empty text (or an invalid date) stands for a null value.
struct VentaEncontrada
{
    ClaveVenta clave;
    QString numero;     // "Factura"
    QString serie;      // "Serie"
    QDate fecha;        // "Fecha"
    QString subtotal;   // "Subtotal"
    QString iva;        // "IVA"
    QString total;      // "Subtotal" + "IVA" + "ImpuestoAd", null when any of them is
};

class BusquedaVentas
{
public:
    using AlEncontrar = std::function<void(const VentaEncontrada &venta)>;

    // Calls alEncontrar once per sale, in the order of the grid. False with
    // Error() set when the database failed (what was reported before stays valid).
    // *encontradas, when given, receives the number of sales reported.
    bool Busca(const QSqlDatabase &cnn, const CriteriosBusqueda &criterios, const AlEncontrar &alEncontrar,
               qint64 *encontradas = nullptr);

    // Only the keys of the same sales, in the same order: what an export needs.
    bool BuscaClaves(const QSqlDatabase &cnn, const CriteriosBusqueda &criterios, QList<ClaveVenta> *claves);

    // Spanish: which table could not be read and the server's reason.
    QString Error() const { return m_error; }

private:
    // The columns asked, one call per row with the table's kind.
    bool Recorre(const QSqlDatabase &cnn, const CriteriosBusqueda &criterios, const QString &columnas,
                 const std::function<void(TipoVenta, const class ConjuntoDatos &)> &fila);

    QString m_error;
};
