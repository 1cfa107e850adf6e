#pragma once
// A wrong host folder, told on the terminal: the "Atención" text is kept for the
// failure report and nothing is asked (the INI file is never opened from here).
#include "Configuracion.h"

class AvisosTerminal : public AvisosConfiguracion
{
public:
    void MuestraRutaIncorrecta(const QString &texto) override;
    bool PreguntaEditarIni() override { return false; }

    // "Atención", then the text; empty while the folder was right.
    QString Texto() const { return m_texto; }

private:
    QString m_texto;
};
