#pragma once
// What the import keeps of each sale header it reads, and of each value it had
// to leave out.
#include "TipoVenta.h"

#include <QString>

// What became of a sale of the file.
enum class EstadoVenta {
    Importada,   // stored and posted
    Existente,   // the destination has its series and number already
    Rechazada,   // its own data could not be stored or posted; nothing of it stayed
};

// One header record of the file, stored or refused. The texts are the header's
// values as read (positions 0, 1, 2, 3, 15, 16 and 17 of the record).
struct VentaLeida
{
    qint64 renglon = 0;   // 1 for the first header of the file; also its grid row
    TipoVenta tipo = TipoVenta::Factura;
    QString serie;
    QString numero;
    QString cliente;
    QString fecha;
    QString subtotal;
    QString iva;
    QString impuestoAd;
    bool contado = false;  // "FormaPago" is exactly "E"
    qint32 nuevoId = 0;   // 0: refused (already there) or not stored
    EstadoVenta estado = EstadoVenta::Rechazada;
    QString motivo;       // why it was not imported; empty for an imported sale

    QString Tabla() const { return TablaDeVenta(tipo); }
    // "factura A 15" / "remisión A 15", to name the sale in messages.
    QString Descripcion() const;
    // "Fac." / "Rem.", as the import's grid and the command line list the sale.
    QString Clase() const;
};

// The reason of a sale the destination has already.
inline QString MotivoExistente()
{
    return QStringLiteral("ya existe");
}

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
