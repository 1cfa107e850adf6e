#pragma once
// Progress on standard error while an order works: a bar with its counts when
// standard error is a terminal, nothing otherwise (logs and pipes get only the final lines).
#include <QElapsedTimer>
#include <QString>

class BarraProgreso
{
public:
    BarraProgreso();
    ~BarraProgreso();

    // The bar is filled `hecho` of `total` (total 0: no bar); the caption carries the counts.
    void Muestra(qint64 hecho, qint64 total, const QString &texto);
    // Whether Muestra() would draw now: callers skip making a caption that would not be shown.
    bool Dibujaria(qint64 hecho, qint64 total) const;
    // Clears the bar so the next lines start clean.
    void Termina();

private:
    bool m_activa;
    bool m_dibujada = false;
    QElapsedTimer m_reloj;
};
