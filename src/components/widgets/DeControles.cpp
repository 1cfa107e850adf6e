/*
 * Passes window drags to the window system and applies the program's colours to a RejaFlex grid.
 */
#include "DeControles.h"

#include "RejaFlex.h"

#include <QFont>
#include <QHeaderView>
#include <QWidget>
#include <QWindow>

bool DeControles::MoverVentana(QWidget *ventana)
{
    if (!ventana)
        return false;
    // The handle is null until the top-level window has its native window.
    QWindow *ventanaSistema = ventana->window()->windowHandle();
    return ventanaSistema && ventanaSistema->startSystemMove();
}

void DeControles::ColorReja(RejaFlex &reja, int fila)
{
    // Row 0 is refused and column 0 skipped. With 5 rows, 1 to 4 are coloured and 2 and 4 get the
    // band.
    if (fila < 1 || fila >= reja.Rows())
        return;
    const QColor normal = reja.BackColor();
    const QColor banda = QColor(255, 248, 238);
    for (int c = 1; c < reja.Cols(); ++c)
        reja.SetCellBackColor(fila, c, fila % 2 == 0 ? banda : normal);
}

void DeControles::LaCeldaFG(RejaFlex &reja, const QColor &fondoFijo, const QColor &texto)
{
    reja.SetColores(fondoFijo, texto, Qt::white);
    QFont titulos = reja.horizontalHeader()->font();
    titulos.setBold(true);
    reja.horizontalHeader()->setFont(titulos);
    reja.setShowGrid(true);
}
