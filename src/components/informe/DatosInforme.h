#pragma once
// What a report of an export, an import or a trial import holds: where it ran, every
// sale with what happened to it, the customers created and the values left out or changed.
#include "CantidadExacta.h"
#include "TipoVenta.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct VentaDelInforme
{
    TipoVenta tipo = TipoVenta::Factura;
    QString serie;
    QString numero;
    QString cliente;
    QDate fecha;
    std::optional<CantidadExacta> subtotal;
    std::optional<CantidadExacta> iva;
    std::optional<CantidadExacta> total;
    std::optional<bool> contado;   // unknown where the run does not read the form of payment
    bool cuenta = true;            // counted in the totals (written, imported or would be)
    QString resultado;             // "Importada", "Ya estaba", "Rechazada", "Exportada"...
    QString motivo;
};

struct DatosInforme
{
    QString titulo;        // "Informe de exportación", "Informe de importación", "Revisión sin importar"
    QString instalacion;   // the host folder of the INI
    QString servidor;
    QString base;
    QString archivo;
    QDateTime momento;
    QString nota;          // one sentence under the title, may be empty
    QStringList resumen;   // "Leídas: 3", "Importadas: 2"...
    QString tituloTotales; // "Totales de las ventas importadas"
    QList<VentaDelInforme> ventas;
    QStringList clientesCreados;
    QStringList valores;   // values left out or changed, one line each
};
