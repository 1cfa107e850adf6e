#pragma once
// An import run's notices as the terminal's progress bar: bytes of the copy while
// the sales load, rows while they are posted, with the count of sales read.
#include "AvisosImportacion.h"
#include "BarraProgreso.h"

class ProgresoImportacion : public AvisosImportacion
{
public:
    void Estado(const QString &texto) override;
    void Avance(qint64 hecho, qint64 total) override;
    void Limpia() override { m_leidas = 0; }
    void Leida(const VentaLeida &) override { ++m_leidas; }
    void Contabiliza() override { m_contabilizando = true; }

    void Termina() { m_barra.Termina(); }

private:
    void Dibuja();

    BarraProgreso m_barra;
    QString m_estado;
    qint64 m_hecho = 0;
    qint64 m_total = 0;
    qint64 m_leidas = 0;
    bool m_contabilizando = false;
};
