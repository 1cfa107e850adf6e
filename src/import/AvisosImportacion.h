#pragma once
// What an import run tells its front end while it works. Every notice has an
// empty default, so a front end overrides only what it shows.
#include "VentaLeida.h"

#include <QString>

class AvisosImportacion
{
public:
    virtual ~AvisosImportacion() = default;

    // The status line: "Comprobando integridad en los datos...", "Venta 3, factura.",
    // "Detalle de la venta 3, remisión.", "Procesando ventas, renglón 1 de 4...";
    // empty text clears it.
    virtual void Estado(const QString &texto) { (void)texto; }
    // Bytes of the copy read while the records load, then row r of n while posting.
    virtual void Avance(qint64 hecho, qint64 total) { (void)hecho; (void)total; }
    // The run starts: the list of sales read is empty again.
    virtual void Limpia() {}
    // One header read, right after it was stored or refused (nuevoId 0).
    virtual void Leida(const VentaLeida &venta) { (void)venta; }
    // A sale listed by Leida was refused afterwards (venta.motivo says why).
    virtual void Rechazada(const VentaLeida &venta) { (void)venta; }
    // The sales are loaded and the posting pass starts.
    virtual void Contabiliza() {}
    // The run failed and was rolled back: no sale read is in the database.
    virtual void Revertida() {}
};
