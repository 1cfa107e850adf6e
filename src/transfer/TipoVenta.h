#pragma once
// The two kinds of sale document and how one sale is named between the search,
// the grid and the writer.
#include "MarcasTransferencia.h"

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

// Invoices always come before delivery notes, in the grid and in the file.
enum class TipoVenta : quint8 { Factura = 1, Remision = 2 };

// "facturas" / "remisiones": the header table of the kind.
inline QString TablaDeVenta(TipoVenta tipo)
{
    return tipo == TipoVenta::Factura ? Transferencia::TablaFacturas() : Transferencia::TablaRemisiones();
}

// "factura" / "remisión", for messages that name a sale.
inline QString NombreDeVenta(TipoVenta tipo)
{
    return tipo == TipoVenta::Factura ? QStringLiteral("factura") : QStringLiteral("remisión");
}

// "Fac." / "Rem.", where lists name the kind in a narrow column.
inline QString AbreviaturaDeVenta(TipoVenta tipo)
{
    return tipo == TipoVenta::Factura ? QStringLiteral("Fac.") : QStringLiteral("Rem.");
}

// One sale: its kind and the "Id" of its header row.
struct ClaveVenta
{
    TipoVenta tipo = TipoVenta::Factura;
    qint32 id = 0;

    friend bool operator==(const ClaveVenta &, const ClaveVenta &) = default;
};

inline size_t qHash(const ClaveVenta &clave, size_t semilla = 0)
{
    return qHashMulti(semilla, quint8(clave.tipo), clave.id);
}
