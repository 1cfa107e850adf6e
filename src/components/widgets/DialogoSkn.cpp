/*
 * Gives a frameless modal dialog its painted title strip and border, and turns a left press on the
 * strip into a move. The press is first offered to the window system; if that declines, m_ancla
 * keeps the grab point and mouseMoveEvent moves the dialog by hand. The value (-1, -1) in m_ancla
 * means there is no move by hand.
 */
#include "DialogoSkn.h"

#include "Apariencia.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

DialogoSkn::DialogoSkn(QWidget *dueno, const QString &titulo)
    : QDialog(dueno ? dueno->window() : QApplication::activeWindow(), Qt::Dialog | Qt::FramelessWindowHint)
    , m_titulo(titulo)
{
    setWindowTitle(titulo);
    setFont(Apariencia::Fuente(9.75));
    setStyleSheet(Apariencia::HojaEstilo());
    setModal(true);
}

void DialogoSkn::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const QRect todo = rect();
    pintor.fillRect(todo, Apariencia::Fondo());
    QLinearGradient degradado(0, 0, 0, AltoTitulo());
    degradado.setColorAt(0, Apariencia::TituloArriba());
    degradado.setColorAt(1, Apariencia::TituloAbajo());
    pintor.fillRect(QRect(0, 0, width(), AltoTitulo()), degradado);
    QFont negrita = font();
    negrita.setBold(true);
    pintor.setFont(negrita);
    pintor.setPen(Apariencia::TextoTitulo());
    pintor.drawText(QRect(12, 0, width() - 24, AltoTitulo()), Qt::AlignVCenter | Qt::AlignLeft,
                    pintor.fontMetrics().elidedText(m_titulo, Qt::ElideRight, width() - 24));
    pintor.setPen(QPen(Apariencia::Borde(), 2));
    pintor.setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on the line, so the inset of 1 keeps the border whole.
    pintor.drawRect(todo.adjusted(1, 1, -1, -1));
}

void DialogoSkn::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::LeftButton && evento->position().y() < AltoTitulo()) {
        // With the dialog at (100, 100), a press at (150, 110) stores (50, 10); the mouse at (170,
        // 115) then puts it at (120, 105).
        m_ancla = evento->globalPosition().toPoint() - frameGeometry().topLeft();
        if (windowHandle() && windowHandle()->startSystemMove())
            m_ancla = QPoint(-1, -1);
    }
    QDialog::mousePressEvent(evento);
}

void DialogoSkn::mouseMoveEvent(QMouseEvent *evento)
{
    if ((evento->buttons() & Qt::LeftButton) && m_ancla != QPoint(-1, -1))
        move(evento->globalPosition().toPoint() - m_ancla);
    QDialog::mouseMoveEvent(evento);
}
