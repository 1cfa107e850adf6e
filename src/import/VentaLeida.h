#pragma once
// What the import keeps of each sale header it reads, and of each value it had
// to leave out.
#include <QString>

// One header record of the file, stored or refused. The texts are the header's
// values as read (positions 0, 1, 2, 3, 15, 16 and 17 of the record).
struct VentaLeida
{
    qint64 renglon = 0;   // 1 for the first header of the file; also its grid row
    int tipo = 1;         // 1 invoice, 2 delivery note
    QString serie;
    QString numero;
    QString cliente;
    QString fecha;
    QString subtotal;
    QString iva;
    QString impuestoAd;
    qint32 nuevoId = 0;   // 0: refused (already there) or not stored

    QString Tabla() const;        // "facturas" or "remisiones"
    // "factura A 15" / "remisión A 15", to name the sale in messages.
    QString Descripcion() const;
};

// A value or a row that the destination did not take. Column names the table
// lacks are reported once per import, with renglon 0 and no value.
struct OmisionImportacion
{
    qint64 renglon = 0;   // the sale (VentaLeida::renglon); 0 when it concerns every sale
    QString venta;        // the sale as Descripcion() names it; empty with renglon 0
    QString tabla;
    QString columna;      // empty when the whole row was not stored
    QString valor;
    QString motivo;
};
