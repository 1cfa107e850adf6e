#pragma once
// The writing of a transfer file as the terminal's progress bar.
#include "AvisosExportacion.h"
#include "BarraProgreso.h"

class ProgresoExportacion : public AvisosExportacion
{
public:
    void Avance(qint64 k, qint64 n, const QString &tabla, qint32 id) override;
    void Termina() { m_barra.Termina(); }

private:
    BarraProgreso m_barra;
};
