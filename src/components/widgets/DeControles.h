#pragma once
// Window dragging and the program's grid styling.
#include <QColor>

class QWidget;
class RejaFlex;

class DeControles
{
public:
    // Hands the window to the window system's own move, as if its title bar were dragged.
    // False when the platform cannot do that; the caller then moves it by hand.
    static bool MoverVentana(QWidget *ventana);
    // Colours one data row as a normal row (light bands every other row).
    static void ColorReja(RejaFlex &reja, int fila);
    // The program's grid styling with the given fixed-cell and text colours.
    static void LaCeldaFG(RejaFlex &reja, const QColor &fondoFijo, const QColor &texto);
};
