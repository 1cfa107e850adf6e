#include "ProgresoExportacion.h"

void ProgresoExportacion::Avance(qint64 k, qint64 n, const QString &tabla, qint32 id)
{
    if (!m_barra.Dibujaria(k, n))
        return;
    // "facturas - 57", as the export frame's status line names the sale.
    m_barra.Muestra(k, n, QStringLiteral("%1 de %2  %3 - %4").arg(k).arg(n).arg(tabla).arg(id));
}
