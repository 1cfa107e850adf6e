#pragma once
// A label whose caption breaks lines at a carriage return as well as at a line feed,
// as the program's captions are written ("...\r  Base de datos: ...").
#include <QLabel>

class EtiquetaTexto : public QLabel
{
    Q_OBJECT
public:
    explicit EtiquetaTexto(QWidget *parent = nullptr);

    // The text with every carriage return as a line feed, as Qt's widgets break lines.
    static QString LineasVisibles(QString texto);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    QString TextoVisible() const { return LineasVisibles(text()); }
};
