#pragma once
// The state of one import: the four column lists of the file, the kind of the
// records and the count of headers read.
#include "TipoVenta.h"

#include <QStringList>

struct EstadoImportacion
{
    QStringList stCamposFac;      // invoice headers
    QStringList stCamposFacDet;   // invoice lines
    QStringList stCamposRem;      // delivery-note headers
    QStringList stCamposRemDet;   // delivery-note lines
    TipoVenta byTipo = TipoVenta::Factura;
    qint32 lgVentas = 0;

    // In the order of the file's lists.
    QStringList *Campos(int lista)
    {
        QStringList *campos[] = {&stCamposFac, &stCamposFacDet, &stCamposRem, &stCamposRemDet};
        return campos[lista];
    }
    // The lists of the current kind.
    const QStringList &CamposVenta() const { return byTipo == TipoVenta::Factura ? stCamposFac : stCamposRem; }
    const QStringList &CamposDetalle() const { return byTipo == TipoVenta::Factura ? stCamposFacDet : stCamposRemDet; }
};
