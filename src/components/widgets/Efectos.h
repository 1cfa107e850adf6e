#pragma once
// The skin of a borderless window: title strip, border and the four chrome controls.
class QLabel;
class QPainter;
class QPushButton;
class QWidget;

namespace Efectos {

// Dresses and places the chrome: minimise and close images at the right of the title
// strip, the logo at its left, the restore button at the top-left corner (hidden; it is
// shown while the window is reduced). From then on the window's paint draws the skin.
void PintarSkin(QWidget *ventana, QLabel *minimizar, QLabel *cerrar, QPushButton *restaurar, QLabel *logo);

// Draws the skin of a window dressed by PintarSkin (nothing for any other window).
void DibujaSkin(QPainter &pintor, const QWidget *ventana);

// Height of the title strip in pixels.
int AltoTitulo();

} // namespace Efectos
