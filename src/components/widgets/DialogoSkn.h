#pragma once
// A modal dialog in the program's skin: the title strip and the border of the main
// window, moved by dragging its title.
#include <QDialog>
#include <QPoint>
#include <QString>

class DialogoSkn : public QDialog
{
public:
    DialogoSkn(QWidget *dueno, const QString &titulo);

protected:
    // Height of the title strip; the dialog's contents go below it.
    int AltoTitulo() const { return fontMetrics().height() + 14; }

    void paintEvent(QPaintEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;

private:
    QString m_titulo;
    QPoint m_ancla = QPoint(-1, -1);
};
