#pragma once
// What an import run leaves for its front end: the sales read and what the
// destination did not take.
#include "VentaLeida.h"
#include "VentasLeidas.h"

#include <QList>
#include <QStringList>

struct ResultadoImportacion
{
    // Past this many entries omissions are only counted, so memory stays flat.
    static constexpr qsizetype kMaximoOmisiones = 1000;

    qint64 leidas = 0;       // header records read
    qint64 importadas = 0;   // stored and posted (0 after a failure)
    qint64 rechazadas = 0;   // already in the destination, or not storable
    qint64 conError = 0;     // of those, refused for their own data (EstadoVenta::Rechazada)
    VentasLeidas ventas;   // in file order; every nuevoId is 0 after a failure
    QList<OmisionImportacion> omitidos;
    qint64 omitidosSinListar = 0;   // beyond kMaximoOmisiones
    QStringList clientesNuevos;     // keys of the customers the posting created, in file order
    // Of the sales not stored, those the destination already held.
    qint64 YaEstaban() const { return rechazadas - conError; }

    // A sale refused for its own data (once per sale): counted, its reason kept and
    // listed with the omissions.
    void Rechaza(VentaLeida &venta, const QString &motivo)
    {
        ++rechazadas;
        ++conError;
        venta.nuevoId = 0;
        venta.estado = EstadoVenta::Rechazada;
        venta.motivo = motivo;
        Omite(OmisionImportacion{venta.renglon, venta.Descripcion(), venta.Tabla(), QString(), QString(),
                                 QStringLiteral("la venta no se importó: %1").arg(motivo)});
    }

    // The same for sale i of the list, listed already; gives it as it is now.
    VentaLeida Rechaza(qsizetype i, const QString &motivo)
    {
        VentaLeida venta = ventas.at(i);
        Rechaza(venta, motivo);
        ventas.PonResultado(i, venta);
        return venta;
    }

    void Omite(const OmisionImportacion &omision)
    {
        if (omitidos.size() < kMaximoOmisiones)
            omitidos << omision;
        else
            ++omitidosSinListar;
    }
};
