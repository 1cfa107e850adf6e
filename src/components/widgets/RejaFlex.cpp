/*
 * A table view addressed like a flex grid, over an in-memory model of texts, colours and
 * alignments. Callers count data rows from 1 and use row 0 for the titles; the view hands those
 * numbers to the model, which takes 1 off when it reaches its row vector. Column widths live in
 * the view, in twips, so the column count has to change through SetCols to keep both sides in
 * step. The delegate paints the selected row as a frame, and typed characters and double clicks
 * leave as signals.
 */
#include "RejaFlex.h"

#include "Twips.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVector>

// Rows 1.. of the grid as model rows 0..; the title row is the horizontal header.
class ModeloReja : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The three vectors may be shorter than the column count. Reading past their end with value()
    // gives an empty text or an invalid colour, and an invalid colour means "use the default".
    struct Fila
    {
        QVector<QString> celdas;
        QVector<QColor> fondos;   // empty until a cell gets a colour of its own
        QVector<QColor> textos;   // likewise for the text
    };

    int rowCount(const QModelIndex &padre = QModelIndex()) const override
    {
        // A valid parent is a cell, and cells have no children in a table.
        return padre.isValid() ? 0 : static_cast<int>(m_filas.size());
    }
    int columnCount(const QModelIndex &padre = QModelIndex()) const override
    {
        return padre.isValid() ? 0 : m_columnas;
    }

    QVariant data(const QModelIndex &indice, int rol) const override
    {
        if (!indice.isValid())
            return {};
        const Fila &fila = m_filas.at(indice.row());
        switch (rol) {
        case Qt::DisplayRole:
            return fila.celdas.value(indice.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Alineacion(indice.column()));
        case Qt::BackgroundRole:
            // A cell's own colour wins over the fixed colour of column 0. A plain cell answers
            // nothing, so the background of the view's style sheet shows through.
            if (const QColor propio = fila.fondos.value(indice.column()); propio.isValid())
                return propio;
            if (indice.column() == 0)
                return m_fondoFijo;
            return {};
        case Qt::ForegroundRole:
            if (const QColor propio = fila.textos.value(indice.column()); propio.isValid())
                return propio;
            return m_texto;
        default:
            return {};
        }
    }

    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override
    {
        // The vertical header is hidden, so it has no texts. Title sections follow the alignment
        // of their column.
        if (orientacion == Qt::Vertical || seccion < 0 || seccion >= m_columnas)
            return {};
        if (rol == Qt::DisplayRole)
            return m_titulos.value(seccion);
        if (rol == Qt::TextAlignmentRole)
            return QVariant::fromValue(Alineacion(seccion));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &indice) const override
    {
        return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Takes the number of data rows, without the title row. Rows are added or dropped at the end,
    // so the ones that stay keep their contents.
    void FijaFilas(int datos)
    {
        // SetRows(0) arrives here as -1 and ends as no data rows.
        datos = qMax(0, datos);
        const int actuales = static_cast<int>(m_filas.size());
        if (datos < actuales) {
            // The range is inclusive and must be announced before the vector changes: going from 5
            // rows to 3 removes model rows 3 to 4.
            beginRemoveRows(QModelIndex(), datos, actuales - 1);
            m_filas.resize(datos);
            endRemoveRows();
        } else if (datos > actuales) {
            beginInsertRows(QModelIndex(), actuales, datos - 1);
            // The new rows store no cells yet and read as empty.
            m_filas.resize(datos);
            endInsertRows();
        }
    }

    void FijaColumnas(int columnas)
    {
        columnas = qMax(0, columnas);
        if (columnas == m_columnas)
            return;
        // The reset makes the view forget its current cell and selection, which is why an
        // unchanged count returns before it.
        beginResetModel();
        m_columnas = columnas;
        // The titles only shrink here; a missing title reads as empty until FijaTexto stores one.
        // Added columns start at -1, no alignment code.
        m_titulos.resize(qMin(static_cast<int>(m_titulos.size()), columnas));
        m_alineaciones.resize(columnas, -1);
        for (Fila &fila : m_filas) {
            if (fila.celdas.size() > columnas)
                fila.celdas.resize(columnas);
            if (fila.fondos.size() > columnas)
                fila.fondos.resize(columnas);
        }
        endResetModel();
    }

    void Agrega(const QString &texto)
    {
        Fila fila;
        // Empty parts count: "a\t\tb" fills three cells, the middle one blank. Parts beyond the
        // last column are dropped, and missing ones leave their cells empty.
        const QStringList partes = texto.split(QLatin1Char('\t'));
        fila.celdas.reserve(m_columnas);
        for (int c = 0; c < m_columnas && c < partes.size(); ++c)
            fila.celdas.append(partes.at(c));
        const int n = static_cast<int>(m_filas.size());
        beginInsertRows(QModelIndex(), n, n);
        m_filas.append(std::move(fila));
        endInsertRows();
    }

    // Row 0 reads the titles. A position outside the grid gives an empty text, the same as a blank
    // cell.
    QString Texto(int fila, int columna) const
    {
        if (columna < 0 || columna >= m_columnas)
            return {};
        if (fila == 0)
            return m_titulos.value(columna);
        if (fila < 1 || fila > m_filas.size())
            return {};
        return m_filas.at(fila - 1).celdas.value(columna);
    }

    void FijaTexto(int fila, int columna, const QString &texto)
    {
        if (columna < 0 || columna >= m_columnas)
            return;
        if (fila == 0) {
            Pon(m_titulos, columna, texto);
            // Titles are header data to the view, so they need this signal instead of dataChanged.
            Q_EMIT headerDataChanged(Qt::Horizontal, columna, columna);
            return;
        }
        if (fila < 1 || fila > m_filas.size())
            return;
        Pon(m_filas[fila - 1].celdas, columna, texto);
        AvisaCelda(fila, columna, Qt::DisplayRole);
    }

    QColor Fondo(int fila, int columna) const
    {
        if (fila < 1 || fila > m_filas.size() || columna < 0 || columna >= m_columnas)
            return {};
        // Same precedence as the background role of data(), but a plain cell gives the normal
        // colour here, so a caller gets a real colour inside the grid and an invalid one outside
        // it.
        if (const QColor propio = m_filas.at(fila - 1).fondos.value(columna); propio.isValid())
            return propio;
        return columna == 0 ? m_fondoFijo : m_fondoNormal;
    }

    void FijaFondo(int fila, int columna, const QColor &color)
    {
        if (fila < 1 || fila > m_filas.size() || columna < 0 || columna >= m_columnas)
            return;
        // Storing an invalid colour gives the cell its default background back, because readers
        // test isValid().
        Pon(m_filas[fila - 1].fondos, columna, color);
        AvisaCelda(fila, columna, Qt::BackgroundRole);
    }

    // Works like FijaFondo for the text colour; titles have no colour of their own, so row 0 is
    // ignored.
    void FijaColorTexto(int fila, int columna, const QColor &color)
    {
        if (fila < 1 || fila > m_filas.size() || columna < 0 || columna >= m_columnas)
            return;
        Pon(m_filas[fila - 1].textos, columna, color);
        AvisaCelda(fila, columna, Qt::ForegroundRole);
    }
    QColor ColorTextoDe(int fila, int columna) const
    {
        if (fila < 1 || fila > m_filas.size() || columna < 0 || columna >= m_columnas)
            return {};
        const QColor propio = m_filas.at(fila - 1).textos.value(columna);
        return propio.isValid() ? propio : m_texto;
    }

    int CodigoAlineacion(int columna) const
    {
        // -1 stands for a column outside the stored codes as well as for one without a code.
        return columna >= 0 && columna < m_alineaciones.size() ? m_alineaciones.at(columna) : -1;
    }
    void FijaAlineacion(int columna, int codigo)
    {
        if (columna < 0 || columna >= m_columnas)
            return;
        m_alineaciones[columna] = codigo;
        if (!m_filas.isEmpty())
            Q_EMIT dataChanged(index(0, columna), index(rowCount() - 1, columna), {Qt::TextAlignmentRole});
        Q_EMIT headerDataChanged(Qt::Horizontal, columna, columna);
    }

    void FijaColores(const QColor &fijo, const QColor &texto, const QColor &normal)
    {
        m_fondoFijo = fijo;
        m_texto = texto;
        m_fondoNormal = normal;
        // The signal names no roles, so the view refreshes everything in the cells. The normal
        // background reaches the screen through the style sheet that SetColores builds, not
        // through data().
        if (!m_filas.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_columnas - 1));
    }
    QColor FondoFijo() const { return m_fondoFijo; }
    QColor ColorTexto() const { return m_texto; }
    QColor FondoNormal() const { return m_fondoNormal; }

private:
    // Cells beyond a row's stored ones are empty, so a row grows only when one is set.
    template <typename T>
    static void Pon(QVector<T> &valores, int columna, const T &valor)
    {
        // Cells between the old end and the new one get default values, which read as empty or as
        // "no colour".
        if (valores.size() <= columna)
            valores.resize(columna + 1);
        valores[columna] = valor;
    }

    // Expects a grid row that the caller has already checked and turns it into the model row: grid
    // row 1 is index 0.
    void AvisaCelda(int fila, int columna, int rol)
    {
        const QModelIndex i = index(fila - 1, columna);
        Q_EMIT dataChanged(i, i, {rol});
    }

    // The grid's codes: 0..2 left, 3..5 centre, 6..8 right; top, centre, bottom within each.
    // 9 (general) and no code: text left, numbers right, like the grid does.
    Qt::Alignment Alineacion(int columna) const
    {
        const int codigo = CodigoAlineacion(columna);
        // The quotient by 3 picks the horizontal side and the remainder the vertical one. Code 7
        // gives 2 and 1, right and centre; code 4 gives 1 and 1, centred both ways.
        if (codigo < 0 || codigo > 8)
            return Qt::AlignLeft | Qt::AlignVCenter;
        static const Qt::Alignment horizontales[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        static const Qt::Alignment verticales[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        return horizontales[codigo / 3] | verticales[codigo % 3];
    }

    QVector<Fila> m_filas;
    QVector<QString> m_titulos;
    QVector<int> m_alineaciones;
    int m_columnas = 2;
    QColor m_fondoFijo = QColor(255, 224, 192);
    QColor m_texto = QColor(Qt::black);
    QColor m_fondoNormal = QColor(Qt::white);
};

namespace {
// The current row keeps its cells' own colours (a refused row stays red, an unmarked
// one grey) and is told by a frame in the selection colour instead of a fill.
class MarcoSeleccion : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override
    {
        // The base class paints from a copy without the selected and focus states, so it neither
        // fills the cell with the selection colour nor draws a focus rectangle. The flag is read
        // first because the copy loses it.
        QStyleOptionViewItem propia(opcion);
        const bool seleccionada = propia.state & QStyle::State_Selected;
        propia.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(pintor, propia, indice);
        if (!seleccionada)
            return;
        const QColor color = opcion.palette.color(QPalette::Highlight);
        const QRect r = opcion.rect;
        pintor->save();
        // Cells are painted one at a time, so the strips along their top and bottom edges join
        // into lines across the row.
        pintor->fillRect(QRect(r.left(), r.top(), r.width(), 2), color);
        // bottom() is the last pixel row inside the rectangle. With top 0 and height 20 it is 19,
        // and the strip covers rows 18 and 19.
        pintor->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), color);
        // Only column 0 draws the left bar, otherwise each cell would look like a box of its own.
        if (indice.column() == 0)
            pintor->fillRect(QRect(r.left(), r.top(), 3, r.height()), color);
        pintor->restore();
    }
};
} // namespace

RejaFlex::RejaFlex(QWidget *parent)
    : QTableView(parent)
    , m_modelo(new ModeloReja(this))
{
    // Model and delegate are children of the view, which deletes them with itself.
    setModel(m_modelo);
    setItemDelegate(new MarcoSeleccion(this));
    // One entry for each column of the new model; -1 leaves the width to the view until
    // SetColWidth is called.
    m_anchos.resize(m_modelo->columnCount(), -1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab moves on to the next widget instead of the next cell.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed row heights keep tens of thousands of rows cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Taken from the font in use at construction, with 6 pixels to spare.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
}

int RejaFlex::Rows() const { return m_modelo->rowCount() + 1; }

void RejaFlex::SetRows(int filas) { m_modelo->FijaFilas(filas - 1); }

int RejaFlex::Cols() const { return m_modelo->columnCount(); }

void RejaFlex::SetCols(int columnas)
{
    m_modelo->FijaColumnas(columnas);
    // The count is read back from the model, which turns a negative one into 0. Columns that
    // remain keep their width and new ones get -1.
    m_anchos.resize(m_modelo->columnCount(), -1);
    // The widths are applied again after the model's reset, so hidden columns stay hidden.
    for (int c = 0; c < m_anchos.size(); ++c)
        AplicaAncho(c);
}

QString RejaFlex::TextMatrix(int fila, int columna) const { return m_modelo->Texto(fila, columna); }

void RejaFlex::SetTextMatrix(int fila, int columna, const QString &texto) { m_modelo->FijaTexto(fila, columna, texto); }

void RejaFlex::AddItem(const QString &filaConTabuladores) { m_modelo->Agrega(filaConTabuladores); }

// Keeps the twips as given, so ColWidth returns the same number with no rounding through pixels. A
// negative value hands the column back to the view's own width without changing what is on screen.
void RejaFlex::SetColWidth(int columna, int twips)
{
    if (columna < 0 || columna >= m_anchos.size())
        return;
    m_anchos[columna] = twips;
    AplicaAncho(columna);
}

int RejaFlex::ColWidth(int columna) const
{
    if (columna < 0 || columna >= m_anchos.size())
        return 0;
    return m_anchos.at(columna) >= 0 ? m_anchos.at(columna) : Twips::DePixeles(columnWidth(columna));
}

void RejaFlex::AplicaAncho(int columna)
{
    const int twips = m_anchos.at(columna);
    if (twips < 0)
        return;
    // Also shows a column again when a hidden one gets a positive width.
    setColumnHidden(columna, twips == 0);
    if (twips > 0)
        setColumnWidth(columna, Twips::APixeles(twips));
}

void RejaFlex::SetColAlignment(int columna, int codigo) { m_modelo->FijaAlineacion(columna, codigo); }

int RejaFlex::ColAlignment(int columna) const
{
    const int codigo = m_modelo->CodigoAlineacion(columna);
    // A column without a code reports 9, the grid's general alignment.
    return codigo < 0 ? 9 : codigo;
}

void RejaFlex::SetCellForeColor(int fila, int columna, const QColor &color)
{
    m_modelo->FijaColorTexto(fila, columna, color);
}

QColor RejaFlex::CellForeColor(int fila, int columna) const { return m_modelo->ColorTextoDe(fila, columna); }

void RejaFlex::SetCellBackColor(int fila, int columna, const QColor &color) { m_modelo->FijaFondo(fila, columna, color); }

QColor RejaFlex::CellBackColor(int fila, int columna) const { return m_modelo->Fondo(fila, columna); }

// With no current cell this answers the first data row, or 0 when there are only titles. A result
// of 1 therefore does not prove that a row is selected.
int RejaFlex::Row() const
{
    const QModelIndex actual = currentIndex();
    if (actual.isValid())
        return actual.row() + 1;
    return Rows() > 1 ? 1 : 0;
}

void RejaFlex::SetRow(int fila)
{
    if (fila < 1 || fila >= Rows())
        return;
    // Keeps the current column. The bound is needed because the remembered column can lie past the
    // last one: it starts at 1, and a grid of one column needs 0.
    setCurrentIndex(m_modelo->index(fila - 1, qBound(0, Col(), Cols() - 1)));
}

int RejaFlex::Col() const
{
    const QModelIndex actual = currentIndex();
    if (actual.isValid())
        return actual.column();
    return m_columna;
}

void RejaFlex::SetCol(int columna)
{
    if (columna < 0 || columna >= Cols())
        return;
    // Remembered even when no cell is current, so that the next SetRow lands in this column.
    m_columna = columna;
    const QModelIndex actual = currentIndex();
    if (actual.isValid())
        setCurrentIndex(m_modelo->index(actual.row(), columna));
}

QColor RejaFlex::BackColorFixed() const { return m_modelo->FondoFijo(); }
QColor RejaFlex::ForeColor() const { return m_modelo->ColorTexto(); }
QColor RejaFlex::BackColor() const { return m_modelo->FondoNormal(); }

void RejaFlex::SetColores(const QColor &fondoFijo, const QColor &texto, const QColor &fondo)
{
    m_modelo->FijaColores(fondoFijo, texto, fondo);
    // Plain cells get their background from this sheet, since the model answers none for them.
    // Both calls are needed to keep the sheet and the model's colours equal.
    setStyleSheet(QStringLiteral("QTableView { background: %1; color: %2; } QHeaderView::section { background: %3; }")
                      .arg(fondo.name(), texto.name(), fondoFijo.name()));
}

void RejaFlex::keyPressEvent(QKeyEvent *evento)
{
    const QString texto = evento->text();
    // Enter, Escape and the arrows have no printable text, and Ctrl or Alt combinations are
    // shortcuts; all of these go on to the table. Space and shifted letters count as characters.
    const bool esCaracter = !texto.isEmpty() && texto.at(0).isPrint()
                            && !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (esCaracter) {
        // The key stops here, so the table's own search by typing does not move the current row.
        Q_EMIT TeclaCaracter(texto.at(0));
        evento->accept();
        return;
    }
    QTableView::keyPressEvent(evento);
}

void RejaFlex::mouseDoubleClickEvent(QMouseEvent *evento)
{
    // The table handles the event first, so listeners run after it. The signal is for the left
    // button only and does not depend on a cell lying under the pointer.
    QTableView::mouseDoubleClickEvent(evento);
    if (evento->button() == Qt::LeftButton)
        Q_EMIT DobleClic();
}

void RejaFlex::Disena(const QList<Columna> &columnas)
{
    // The column count goes first, because the setters below ignore columns outside it.
    SetCols(int(columnas.size()));
    for (int c = 0; c < columnas.size(); ++c) {
        const Columna &columna = columnas.at(c);
        SetColWidth(c, columna.ancho);
        // A negative code leaves the alignment as it stands, including one set by an earlier
        // layout.
        if (columna.alineacion >= 0)
            SetColAlignment(c, columna.alineacion);
        SetTextMatrix(0, c, columna.titulo);
    }
}
