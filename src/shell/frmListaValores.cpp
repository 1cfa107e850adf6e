/*
 * Builds the whole window in its constructor: a wrapped explanation, a read-only table with one
 * row per entry, and a Close button. The cells get their own items, so the caller's list is not
 * needed once the constructor returns.
 */
#include "frmListaValores.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

frmListaValores::frmListaValores(const QString &nombre, const QString &titulo, const QString &explicacion,
                                 const QList<Renglon> &renglones, qint64 sinListar, QWidget *dueno)
    : QDialog(dueno)
{
    // Drops the first three characters: "frmX" gives "X", so the label becomes "lblX" and the grid
    // "mfgX".
    const QString sinPrefijo = nombre.mid(3);
    setObjectName(nombre);
    setWindowTitle(titulo);
    // Closing the window also destroys it, so it must be created with new, and a plain pointer to
    // it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    QString texto = explicacion;
    if (sinListar > 0)
        texto += QStringLiteral(" (y %1 más que no se listan)").arg(sinListar);
    auto *lblExplicacion = new QLabel(texto, this);
    lblExplicacion->setObjectName(QStringLiteral("lbl") + sinPrefijo);
    lblExplicacion->setWordWrap(true);

    m_reja = new QTableWidget(int(renglones.size()), 5, this);
    m_reja->setObjectName(QStringLiteral("mfg") + sinPrefijo);
    m_reja->setHorizontalHeaderLabels({QStringLiteral("Venta"), QStringLiteral("Tabla"), QStringLiteral("Columna"),
                                       QStringLiteral("Valor"), QStringLiteral("Motivo")});
    m_reja->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reja->verticalHeader()->hide();
    m_reja->horizontalHeader()->setStretchLastSection(true);
    for (int fila = 0; fila < renglones.size(); ++fila) {
        const Renglon &renglon = renglones.at(fila);
        const QStringList celdas{renglon.venta, renglon.tabla, renglon.columna, renglon.valor, renglon.motivo};
        // The table takes ownership of each item.
        for (int c = 0; c < celdas.size(); ++c)
            m_reja->setItem(fila, c, new QTableWidgetItem(celdas.at(c)));
    }
    // Comes after the filling, because the widths are measured from the cell contents.
    m_reja->resizeColumnsToContents();

    auto *botones = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected().
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *diseno = new QVBoxLayout(this);
    diseno->addWidget(lblExplicacion);
    diseno->addWidget(m_reja);
    diseno->addWidget(botones);
    resize(820, 360);
}
