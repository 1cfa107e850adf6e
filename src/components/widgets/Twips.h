#pragma once
// Window geometry is kept in twips (1440 a logical inch): 15 a pixel at 96 dpi.
#include <QRect>

namespace Twips {

// Twips in one logical pixel of the primary screen.
double PorPixel();
int APixeles(int twips);
int DePixeles(int pixeles);
// Left, top, width, height in twips as a pixel rectangle.
QRect Rectangulo(int izquierda, int arriba, int ancho, int alto);

} // namespace Twips
