#pragma once
// A value that the export wrote otherwise than the database holds it, and why:
// the file carries what it can, and nothing is changed without a word.
#include "TipoVenta.h"

#include <QString>

struct CambioExportacion
{
    qint64 renglon = 0;   // the sale's place among those written, 1 for the first (as the import numbers them)
    ClaveVenta venta;
    QString serie;
    QString numero;
    QString tabla;
    QString columna;
    QString valor;        // what the file carries instead
    QString motivo;

    // "factura A 1523", to name the sale in lists.
    QString Venta() const
    {
        return QStringLiteral("%1 %2 %3").arg(NombreDeVenta(venta.tipo), serie, numero).simplified();
    }
};
