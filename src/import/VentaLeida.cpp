/*
 * Names a sale for messages and lists, trimming its series and number.
 */
#include "VentaLeida.h"

QString VentaLeida::Descripcion() const
{
    return QStringLiteral("%1 %2 %3").arg(NombreDeVenta(tipo), serie.trimmed(), numero.trimmed());
}

QString VentaLeida::Clase() const
{
    return AbreviaturaDeVenta(tipo);
}
