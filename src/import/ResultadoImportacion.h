#pragma once
// What an import run leaves for its front end: the sales read and what the
// destination did not take.
#include "VentaLeida.h"

#include <QList>

struct ResultadoImportacion
{
    // Past this many entries omissions are only counted, so memory stays flat.
    static constexpr qsizetype kMaximoOmisiones = 1000;

    qint64 leidas = 0;       // header records read
    qint64 importadas = 0;   // stored and posted (0 after a failure)
    qint64 rechazadas = 0;   // already in the destination, or not storable
    QList<VentaLeida> ventas;   // in file order; every nuevoId is 0 after a failure
    QList<OmisionImportacion> omitidos;
    qint64 omitidosSinListar = 0;   // beyond kMaximoOmisiones

    void Omite(const OmisionImportacion &omision)
    {
        if (omitidos.size() < kMaximoOmisiones)
            omitidos << omision;
        else
            ++omitidosSinListar;
    }
};
