/*
 * Picks the program's font among the installed families, gives the skin palette as functions that
 * return fixed colours, and builds the style sheet from that palette. No state is kept between
 * calls beyond the constant list of preferred families. HojaEstilo takes four of its colours from
 * the palette functions and writes the rest as literals, so a change to the palette reaches only
 * part of the sheet.
 */
#include "Apariencia.h"

#include <QFontDatabase>
#include <QStringList>

namespace Apariencia {

QFont Fuente(double puntos)
{
    // Families close in width to the designed one, so the captions fit their places.
    static const QStringList preferidas = {
        QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
        QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")};
    // The font database needs a live QGuiApplication, so Fuente cannot serve to initialise a
    // global.
    const QStringList disponibles = QFontDatabase::families();
    QFont fuente;
    fuente.setStyleHint(QFont::SansSerif);
    // List order is priority: with both Tahoma and Arial installed, Tahoma wins. When none is
    // found the family stays Qt's default, steered by the sans-serif hint.
    for (const QString &familia : preferidas) {
        if (disponibles.contains(familia, Qt::CaseInsensitive)) {
            fuente.setFamily(familia);
            break;
        }
    }
    // Fractions count: 9.75 points is 13 pixels at 96 dpi.
    fuente.setPointSizeF(puntos);
    return fuente;
}

QColor TituloArriba() { return QColor(196, 104, 44); }
QColor TituloAbajo() { return QColor(150, 70, 24); }
QColor TextoTitulo() { return QColor(255, 246, 232); }
QColor Borde() { return QColor(122, 58, 20); }
QColor Fondo() { return QColor(253, 243, 230); }
QColor Boton() { return QColor(250, 214, 170); }
QColor BotonResaltado() { return QColor(255, 196, 128); }
QColor Muestra() { return QColor(255, 224, 192); }
QColor Dato() { return QColor(255, 192, 128); }

QColor SinMarcar() { return QColor(150, 150, 150); }
QColor Rechazo() { return QColor(255, 192, 192); }

QString HojaEstilo()
{
    // name() gives "#rrggbb" without alpha; Borde becomes "#7a3a14".
    const QString borde = Borde().name();
    // Among rules of equal weight the last one wins, so :pressed has to stay after :hover and
    // :focus. The selection colour #c4682c is TituloArriba written out; change both together to
    // keep them equal.
    return QStringLiteral(
               "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff3e4, stop:1 %1);"
               " border: 1px solid %2; border-radius: 4px; padding: 2px 8px; color: #3a1d08; }"
               "QPushButton:hover, QPushButton:focus { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 #ffe9cf, stop:1 %3); }"
               "QPushButton:focus { border: 2px solid %2; }"
               "QPushButton:pressed { background: %3; }"
               "QPushButton:disabled { color: #a08a78; background: #f4e6d6; border-color: #c9b29c; }"
               "QGroupBox { border: 1px solid %2; border-radius: 5px; margin-top: 0.7em; padding-top: 4px; }"
               "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: %2; font-weight: bold; }"
               "QLineEdit { background: white; border: 1px solid #b98a62; border-radius: 2px; padding: 1px 3px; }"
               "QLineEdit:focus { border: 1px solid %2; background: #fffaf3; }"
               "QTableView { background: white; gridline-color: #e7cdb2; selection-background-color: #c4682c;"
               " selection-color: white; border: 1px solid #b98a62; }"
               "QHeaderView::section { background: %4; color: #3a1d08; border: 0; border-right: 1px solid #d9a878;"
               " border-bottom: 1px solid #d9a878; padding: 2px 4px; }"
               "QProgressBar { border: 1px solid #b98a62; border-radius: 3px; background: white; text-align: center; }"
               "QProgressBar::chunk { background: %3; }")
        .arg(Boton().name(), borde, BotonResaltado().name(), Muestra().name());
}

} // namespace Apariencia
