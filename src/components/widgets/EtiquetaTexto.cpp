/*
 * Measures and draws a plain-text caption from a copy with its line ends made uniform, while
 * text() keeps the caption as it was set. The size hint and the painting use the same text, tab
 * and wrap rules, so they agree on the lines.
 */
#include "EtiquetaTexto.h"

#include <QPainter>
#include <QStyle>

EtiquetaTexto::EtiquetaTexto(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString EtiquetaTexto::LineasVisibles(QString texto)
{
    // The pair goes first; otherwise "a\r\nb" would end with two line feeds.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

QSize EtiquetaTexto::sizeHint() const
{
    const QMargins marco = contentsMargins();
    // 100000 stands for no limit. With word wrap, the height depends on the label's current width.
    const QRect medida = fontMetrics().boundingRect(QRect(0, 0, wordWrap() ? width() : 100000, 100000),
                                                    Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0),
                                                    TextoVisible());
    return QSize(medida.width() + marco.left() + marco.right() + 2 * margin(),
                 medida.height() + marco.top() + marco.bottom() + 2 * margin());
}

QSize EtiquetaTexto::minimumSizeHint() const
{
    return sizeHint();
}

void EtiquetaTexto::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    drawFrame(&pintor);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int banderas = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()))
                         | Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    pintor.setClipRect(area);
    style()->drawItemText(&pintor, area, banderas, palette(), isEnabled(), TextoVisible(), foregroundRole());
}
