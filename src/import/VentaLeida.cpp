#include "VentaLeida.h"

#include "MarcasTransferencia.h"

QString VentaLeida::Tabla() const
{
    return tipo == 1 ? Transferencia::TablaFacturas() : Transferencia::TablaRemisiones();
}

QString VentaLeida::Descripcion() const
{
    const QString clase = tipo == 1 ? QStringLiteral("factura") : QStringLiteral("remisión");
    return QStringLiteral("%1 %2 %3").arg(clase, serie.trimmed(), numero.trimmed());
}
