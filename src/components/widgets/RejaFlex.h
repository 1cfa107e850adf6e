#pragma once
// A grid in the manner of a flex grid: row 0 holds the titles, rows 1.. the data,
// cells addressed by row and column, rows appended as tab-joined text.
#include <QColor>
#include <QList>
#include <QString>
#include <QTableView>

class ModeloReja;

class RejaFlex : public QTableView
{
    Q_OBJECT
public:
    explicit RejaFlex(QWidget *parent = nullptr);

    int Rows() const;                 // title row included
    void SetRows(int filas);          // SetRows(1) leaves only the titles
    int Cols() const;
    void SetCols(int columnas);

    QString TextMatrix(int fila, int columna) const;
    void SetTextMatrix(int fila, int columna, const QString &texto);
    // Appends one row; the cells are the tab-separated parts of the text.
    void AddItem(const QString &filaConTabuladores);

    // One column of a layout: width in twips, the grid's alignment code (-1 keeps the
    // default) and the title of row 0.
    struct Columna
    {
        int ancho;
        int alineacion;
        QString titulo;
    };
    // As many columns as the layout has, each with its width, alignment and title.
    void Disena(const QList<Columna> &columnas);

    void SetColWidth(int columna, int twips);   // 0 hides the column
    int ColWidth(int columna) const;
    // 0 left-top, 4 centre-centre, 7 right-centre (the grid's codes).
    void SetColAlignment(int columna, int codigo);
    int ColAlignment(int columna) const;

    void SetCellBackColor(int fila, int columna, const QColor &color);
    QColor CellBackColor(int fila, int columna) const;
    void SetCellForeColor(int fila, int columna, const QColor &color);
    QColor CellForeColor(int fila, int columna) const;

    // Current cell (row 1 is the first data row).
    int Row() const;
    void SetRow(int fila);
    int Col() const;
    void SetCol(int columna);

    // Fixed cells (titles and column 0), text and normal cell background.
    QColor BackColorFixed() const;
    QColor ForeColor() const;
    QColor BackColor() const;
    void SetColores(const QColor &fondoFijo, const QColor &texto, const QColor &fondo);

Q_SIGNALS:
    void DobleClic();
    void TeclaCaracter(QChar caracter);   // every character key typed in the grid

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void mouseDoubleClickEvent(QMouseEvent *evento) override;

private:
    void AplicaAncho(int columna);

    ModeloReja *m_modelo;
    QList<int> m_anchos;   // twips as set, -1 = the view's own width
    int m_columna = 1;     // current column while no cell is current
};
