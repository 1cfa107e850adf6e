/*
 * Redraws one line of fixed width in place on standard error. Dibujaria limits how often, Muestra
 * draws and restarts the clock, and Termina blanks the line, also on destruction.
 */
#include "BarraProgreso.h"

#include "Terminal.h"

namespace {
constexpr int kAnchoBarra = 30;
constexpr int kAnchoLinea = 79;
constexpr qint64 kIntervaloMs = 80;   // redrawing each row would slow a big import down
} // namespace

BarraProgreso::BarraProgreso() : m_activa(Terminal::ErroresEsTerminal())
{
}

BarraProgreso::~BarraProgreso()
{
    Termina();
}

bool BarraProgreso::Dibujaria(qint64 hecho, qint64 total) const
{
    if (!m_activa)
        return false;
    // The final step is drawn even inside the interval, so the bar doesn't stop short of full.
    const bool ultimo = total > 0 && hecho >= total;
    return !m_dibujada || ultimo || !m_reloj.isValid() || m_reloj.elapsed() >= kIntervaloMs;
}

void BarraProgreso::Muestra(qint64 hecho, qint64 total, const QString &texto)
{
    if (!Dibujaria(hecho, total))
        return;
    m_reloj.start();
    QString linea;
    if (total > 0) {
        // Bounded so that neither repeat count goes negative: 50 of 200 gives 50 * 30 / 200 = 7
        // marks and 23 dashes.
        const int llenos = int(qBound<qint64>(0, hecho, total) * kAnchoBarra / total);
        linea = QStringLiteral("[%1%2] ").arg(QString(llenos, QLatin1Char('#')),
                                              QString(kAnchoBarra - llenos, QLatin1Char('-')));
    }
    linea += texto.simplified();
    // The padding covers what a longer previous caption left.
    linea = linea.left(kAnchoLinea).leftJustified(kAnchoLinea);
    Terminal::EscribeErrores(QLatin1Char('\r') + linea);
    m_dibujada = true;
}

void BarraProgreso::Termina()
{
    if (!m_dibujada)
        return;
    Terminal::EscribeErrores(QLatin1Char('\r') + QString(kAnchoLinea, QLatin1Char(' ')) + QLatin1Char('\r'));
    m_dibujada = false;
}
