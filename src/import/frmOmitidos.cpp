#include "frmOmitidos.h"

#include "ResultadoImportacion.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

frmOmitidos::frmOmitidos(const ResultadoImportacion &resultado, QWidget *dueno)
    : QDialog(dueno)
{
    setObjectName(QStringLiteral("frmOmitidos"));
    setWindowTitle(QStringLiteral("Datos que no se importaron"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *explicacion = new QLabel(this);
    explicacion->setObjectName(QStringLiteral("lblOmitidos"));
    explicacion->setWordWrap(true);
    QString texto = QStringLiteral("Las ventas se importaron, pero la base de datos no tomó estos datos:");
    if (resultado.omitidosSinListar > 0)
        texto += QStringLiteral(" (y %1 más que no se listan)").arg(resultado.omitidosSinListar);
    explicacion->setText(texto);

    mfgOmitidos = new QTableWidget(int(resultado.omitidos.size()), 5, this);
    mfgOmitidos->setObjectName(QStringLiteral("mfgOmitidos"));
    mfgOmitidos->setHorizontalHeaderLabels(
        {QStringLiteral("Venta"), QStringLiteral("Tabla"), QStringLiteral("Columna"), QStringLiteral("Valor"),
         QStringLiteral("Motivo")});
    mfgOmitidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mfgOmitidos->verticalHeader()->hide();
    mfgOmitidos->horizontalHeader()->setStretchLastSection(true);
    for (int fila = 0; fila < resultado.omitidos.size(); ++fila) {
        const OmisionImportacion &omision = resultado.omitidos.at(fila);
        const QString venta = omision.renglon == 0 ? QStringLiteral("todas")
                                                   : QStringLiteral("%1: %2").arg(omision.renglon).arg(omision.venta);
        const QStringList celdas{venta, omision.tabla, omision.columna, omision.valor, omision.motivo};
        for (int c = 0; c < celdas.size(); ++c)
            mfgOmitidos->setItem(fila, c, new QTableWidgetItem(celdas.at(c)));
    }
    mfgOmitidos->resizeColumnsToContents();

    auto *botones = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *diseno = new QVBoxLayout(this);
    diseno->addWidget(explicacion);
    diseno->addWidget(mfgOmitidos);
    diseno->addWidget(botones);
    resize(820, 360);
}
