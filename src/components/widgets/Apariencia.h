#pragma once
// The program's look: its font and the warm colours of the skin, shared by every window.
#include <QColor>
#include <QFont>
#include <QString>

namespace Apariencia {

// "MS Sans Serif" where the machine has it, else the nearest sans-serif it has.
QFont Fuente(double puntos);

// Skin colours.
QColor TituloArriba();     // title strip, top of its gradient
QColor TituloAbajo();      // title strip, bottom
QColor TextoTitulo();
QColor Borde();
QColor Fondo();            // window background
QColor Boton();            // face of the buttons
QColor BotonResaltado();   // face under the mouse / with the focus
QColor Muestra();          // server label, RGB(255, 224, 192)
QColor Dato();             // data labels, RGB(255, 192, 128)
QColor SinMarcar();        // text of a grid row left out ("No")
QColor Rechazo();          // refused grid rows, RGB(255, 192, 192)

// The style sheet that dresses a window's standard controls in the skin colours.
QString HojaEstilo();

} // namespace Apariencia
