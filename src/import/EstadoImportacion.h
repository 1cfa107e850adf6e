#pragma once
// The state of one import: the four column lists of the file, the value
// buffers of the record being read, the kind of the records and the count of
// headers read.
#include "TipoVenta.h"

#include <QStringList>

struct EstadoImportacion
{
    QStringList stCamposFac;      // invoice headers
    QStringList stCamposFacDet;   // invoice lines
    QStringList stCamposRem;      // delivery-note headers
    QStringList stCamposRemDet;   // delivery-note lines
    QStringList stDatosFac;
    QStringList stDatosFacDet;
    QStringList stDatosRem;
    QStringList stDatosRemDet;
    TipoVenta byTipo = TipoVenta::Factura;
    qint32 lgVentas = 0;

    // In the order of the file's lists.
    QStringList *Campos(int lista)
    {
        QStringList *campos[] = {&stCamposFac, &stCamposFacDet, &stCamposRem, &stCamposRemDet};
        return campos[lista];
    }
    QStringList *Datos(int lista)
    {
        QStringList *datos[] = {&stDatosFac, &stDatosFacDet, &stDatosRem, &stDatosRemDet};
        return datos[lista];
    }
    // The lists of the current kind.
    const QStringList &CamposVenta() const { return byTipo == TipoVenta::Factura ? stCamposFac : stCamposRem; }
    const QStringList &CamposDetalle() const { return byTipo == TipoVenta::Factura ? stCamposFacDet : stCamposRemDet; }
    QStringList &DatosVenta() { return byTipo == TipoVenta::Factura ? stDatosFac : stDatosRem; }
    QStringList &DatosDetalle() { return byTipo == TipoVenta::Factura ? stDatosFacDet : stDatosRemDet; }
};
