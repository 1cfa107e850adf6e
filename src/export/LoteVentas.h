#pragma once
// A batch of an export: consecutive sales of one kind, read with one query per
// table, and what it turns into, ready for the file.
#include "CambioExportacion.h"
#include "TipoVenta.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct LoteVentas
{
    TipoVenta tipo = TipoVenta::Factura;
    qsizetype inicio = 0;   // positions in the list of sales: [inicio, fin)
    qsizetype fin = 0;
    bool seccion = false;   // the kind changes here: the section line comes first
};

struct LoteEscrito
{
    QByteArray bytes;            // its lines as the file carries them
    QList<ClaveVenta> escritas;  // in file order; a sale deleted meanwhile is not
    QList<CambioExportacion> cambios;   // in file order; renglon counts from 1 within the batch
    qsizetype avisadas = 0;      // sales reached: all, or up to the one that failed
    QString error;               // Spanish, naming the sale; empty when complete
};
