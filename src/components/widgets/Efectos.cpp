/*
 * Places the chrome of a borderless window and paints the skin behind it. PintarSkin sets the
 * images, positions the controls and marks the window with a property; DibujaSkin draws only when
 * it finds that mark. Both take the strip height from AltoTitulo, which keeps the controls and the
 * painted strip aligned. Positions come from the window's width at the time of the call, so a
 * change of width needs PintarSkin again.
 */
#include "Efectos.h"

#include "Apariencia.h"
#include "Twips.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace {

const char *const propiedadSkin = "skinPintado";

QPixmap Lienzo(int lado)
{
    QPixmap imagen(lado, lado);
    // A new pixmap holds undefined pixels; the transparent fill lets the strip show around the
    // rounded shapes.
    imagen.fill(Qt::transparent);
    return imagen;
}

// The minimise and close images: a light glyph on a rounded warm tile.
QPixmap ImagenBoton(int lado, bool cerrar)
{
    QPixmap imagen = Lienzo(lado);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 236, 210, 170), 1));
    p.setBrush(cerrar ? QColor(178, 46, 26) : QColor(214, 128, 62));
    // The half-pixel inset keeps the 1-pixel outline inside the image: for a side of 20 it runs
    // from 0.5 to 19.5.
    p.drawRoundedRect(QRectF(0.5, 0.5, lado - 1, lado - 1), 4, 4);
    p.setPen(QPen(Apariencia::TextoTitulo(), 2, Qt::SolidLine, Qt::RoundCap));
    const qreal m = lado * 0.3;
    if (cerrar) {
        p.drawLine(QPointF(m, m), QPointF(lado - m, lado - m));
        p.drawLine(QPointF(lado - m, m), QPointF(m, lado - m));
    } else {
        p.drawLine(QPointF(m, lado - m), QPointF(lado - m, lado - m));
    }
    return imagen;
}

// The logo: two arrows passing each other, export and import.
QPixmap ImagenLogo(int lado)
{
    QPixmap imagen = Lienzo(lado);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 236, 210), 1));
    p.setBrush(QColor(240, 160, 80));
    p.drawEllipse(QRectF(0.5, 0.5, lado - 1, lado - 1));
    p.setPen(QPen(QColor(110, 48, 14), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // For a side of 20 the shafts run from 5 to 15 at heights 7.6 and 12.4, with heads of 2.4.
    const qreal a = lado * 0.25, b = lado * 0.75, y1 = lado * 0.38, y2 = lado * 0.62, f = lado * 0.12;
    p.drawLine(QPointF(a, y1), QPointF(b, y1));
    p.drawLine(QPointF(b, y1), QPointF(b - f, y1 - f));
    p.drawLine(QPointF(b, y1), QPointF(b - f, y1 + f));
    p.drawLine(QPointF(b, y2), QPointF(a, y2));
    p.drawLine(QPointF(a, y2), QPointF(a + f, y2 - f));
    p.drawLine(QPointF(a, y2), QPointF(a + f, y2 + f));
    return imagen;
}

} // namespace

namespace Efectos {

// 420 twips are 28 pixels at 96 dpi.
int AltoTitulo() { return Twips::APixeles(420); }

void PintarSkin(QWidget *ventana, QLabel *minimizar, QLabel *cerrar, QPushButton *restaurar, QLabel *logo)
{
    const int alto = AltoTitulo();
    // A strip of 28 gives images of 20, placed 4 pixels down.
    const int lado = alto - 8;
    const int arriba = (alto - lado) / 2;
    cerrar->setPixmap(ImagenBoton(lado, true));
    // Close goes first because minimise is placed from its x. In a window 400 wide with images of
    // 20, they land at 372 and 348.
    cerrar->setGeometry(ventana->width() - lado - 8, arriba, lado, lado);
    minimizar->setPixmap(ImagenBoton(lado, false));
    minimizar->setGeometry(cerrar->x() - lado - 4, arriba, lado, lado);
    logo->setPixmap(ImagenLogo(lado));
    logo->setGeometry(8, arriba, lado, lado);
    for (QLabel *imagen : {minimizar, cerrar, logo}) {
        imagen->setCursor(Qt::PointingHandCursor);
        imagen->show();
        imagen->raise();
    }
    // The restore button spans the whole strip, so it has to be hidden while the title and images
    // are in use.
    restaurar->setGeometry(0, 0, ventana->width(), alto);
    restaurar->hide();
    // The mark must be set before the repaint runs, or DibujaSkin would draw nothing.
    ventana->setProperty(propiedadSkin, true);
    ventana->update();
}

void DibujaSkin(QPainter &pintor, const QWidget *ventana)
{
    if (!ventana->property(propiedadSkin).toBool())
        return;
    const QRect todo = ventana->rect();
    const int alto = AltoTitulo();
    QLinearGradient fondo(0, alto, 0, todo.height());
    fondo.setColorAt(0, QColor(255, 249, 240));
    fondo.setColorAt(1, Apariencia::Fondo());
    pintor.fillRect(todo, fondo);

    QLinearGradient titulo(0, 0, 0, alto);
    titulo.setColorAt(0, Apariencia::TituloArriba());
    titulo.setColorAt(1, Apariencia::TituloAbajo());
    pintor.fillRect(QRect(0, 0, todo.width(), alto), titulo);
    pintor.setPen(QColor(255, 214, 170, 120));
    pintor.drawLine(0, 1, todo.width(), 1);

    QFont fuente = ventana->font();
    fuente.setBold(true);
    pintor.setFont(fuente);
    pintor.setPen(Apariencia::TextoTitulo());
    // Leaves room for the logo and both buttons: with a strip of 28 and a width of 400, the text
    // runs from 34 to 338, short of minimise at 348.
    const QRect texto(alto + 6, 0, todo.width() - 3 * alto - 12, alto);
    pintor.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft,
                    pintor.fontMetrics().elidedText(ventana->windowTitle(), Qt::ElideRight, texto.width()));

    pintor.setPen(QPen(Apariencia::Borde(), 2));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawRect(todo.adjusted(1, 1, -1, -1));
}

} // namespace Efectos
