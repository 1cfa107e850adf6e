/*
 * Converts lengths between twips and pixels by the primary screen's logical resolution, read at
 * each call.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Twips {

double PorPixel()
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    const double dpi = pantalla ? pantalla->logicalDotsPerInchY() : 96.0;
    // Without a usable resolution, 96 gives 1440 / 96 = 15.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int APixeles(int twips)
{
    // Rounds to the nearest: at 15 a pixel, 100 twips become 7 pixels, which convert back to 105.
    return static_cast<int>(std::lround(twips / PorPixel()));
}

int DePixeles(int pixeles)
{
    return static_cast<int>(std::lround(pixeles * PorPixel()));
}

QRect Rectangulo(int izquierda, int arriba, int ancho, int alto)
{
    return QRect(APixeles(izquierda), APixeles(arriba), APixeles(ancho), APixeles(alto));
}

} // namespace Twips
