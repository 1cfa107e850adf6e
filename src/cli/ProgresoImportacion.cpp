#include "ProgresoImportacion.h"

void ProgresoImportacion::Estado(const QString &texto)
{
    m_estado = texto;
    Dibuja();
}

void ProgresoImportacion::Avance(qint64 hecho, qint64 total)
{
    m_hecho = hecho;
    m_total = total;
    Dibuja();
}

void ProgresoImportacion::Dibuja()
{
    if (!m_barra.Dibujaria(m_hecho, m_total))
        return;
    // While posting, the status line already names the row and the row count.
    const QString cuenta = m_contabilizando ? QString() : QStringLiteral("%1 leídas  ").arg(m_leidas);
    m_barra.Muestra(m_hecho, m_total, cuenta + m_estado);
}
