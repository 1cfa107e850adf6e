/*
 * Fills the export grid with the sales a search finds, lets the user mark them, and has the marked
 * ones written to the transfer file. The window's controls hold the state between actions: a
 * search adds each sale as one row of text, marking rewrites one cell of that row, and the export
 * turns the marked rows back into sale keys. The text of a cell is therefore data as well as
 * display, and must keep the form its readers expect. CreaReja lays out the columns that the other
 * methods address by number, so it has to come before a search.
 */
#include "clsExportar.h"

#include "Apariencia.h"
#include "BusquedaVentas.h"
#include "DeControles.h"
#include "DialogoArchivo.h"
#include "EscritorVentas.h"
#include "FormasRegionales.h"
#include "FormatoCantidad.h"
#include "InformeExportacion.h"
#include "Modulo.h"
#include "RejaFlex.h"
#include "Twips.h"
#include "VentanaOcupada.h"
#include "frmCambios.h"
#include "frmInicial.h"
#include "libRQCM.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

// Grid columns that the writer reads back.
constexpr int kColDocumento = 1;
// The mark is kept in this cell's text alone: PonMarca writes it, and the toggle, the count and
// the export each compare it with kMarcada.
constexpr int kColPasar = 7;
constexpr int kColId = 8;

// Rows are matched against this exact text, accent included, so a caller of TextoPasar that wants
// rows marked has to pass this same word.
const QString kMarcada = QStringLiteral("Sí");

// One entry per cell that Renglon joins, in the same order, and the kCol constants are positions
// in this list: a column inserted or moved means changing all three. The last entry has width 0
// and carries the sale's id for VentasMarcadas.
const QList<RejaFlex::Columna> &ColumnasReja()
{
    static const QList<RejaFlex::Columna> columnas{
        {700, -1, QString()},
        {1000, 0, QStringLiteral("Docto.")},
        {1400, 7, QStringLiteral("Número")},
        {1400, 7, QStringLiteral("Fecha")},
        {1500, 7, QStringLiteral("Subtotal")},
        {1500, 7, QStringLiteral("I. V. A.")},
        {1500, 7, QStringLiteral("Total")},
        {900, 4, QStringLiteral("Pasar")},
        {0, -1, QString()},
    };
    return columnas;
}


// An empty box shows only its mask: that side of the range stays open.
bool CajaVacia(const QLineEdit *caja)
{
    const QString texto = caja->text();
    // Looks for digits because the mask's separators stay in the text. A box filled only in part
    // still has a digit, so it counts as a date to be read, not as an open side.
    return std::none_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); });
}

// Builds the tab-separated row that AddItem receives. A new row starts out marked. The document
// cell must begin with F for invoices and with another letter for the other kind, since
// VentasMarcadas gets the type back from that first letter.
QString Renglon(qint64 numero, const VentaEncontrada &venta, const QString &formatoPesos)
{
    const QLocale region;
    const QStringList celdas{
        QString::number(numero),
        venta.clave.tipo == TipoVenta::Factura ? QStringLiteral("Fact.") : QStringLiteral("Remis."),
        venta.serie + QLatin1Char(' ') + venta.numero,
        venta.fecha.isValid() ? region.toString(venta.fecha, QStringLiteral("dd/MMM/yyyy")) : QString(),
        FormateaCantidad(venta.subtotal, formatoPesos, region),
        FormateaCantidad(venta.iva, formatoPesos, region),
        FormateaCantidad(venta.total, formatoPesos, region),
        kMarcada,
        QString::number(venta.clave.id),
    };
    return celdas.join(QLatin1Char('\t'));
}

QString Archivo(const QString &stArchivo)
{
    return QStringLiteral("Archivo:\r\n\"%1\"").arg(QDir::toNativeSeparators(stArchivo));
}

// Sale k of n on the status line and the bar beside it.
class AvanceEnVentana : public AvisosExportacion
{
public:
    AvanceEnVentana(QLabel *etiqueta, QProgressBar *barra)
        : m_etiqueta(etiqueta)
        , m_barra(barra)
    {
    }

    // The total is not needed here: EscribeVentas has already set the bar's range to the number of
    // marked sales, so k is the bar's position as it comes.
    void Avance(qint64 k, qint64 n, const QString &tabla, qint32 id) override
    {
        (void)n;
        m_etiqueta->setText(QStringLiteral("%1 - %2").arg(tabla).arg(id));
        m_barra->setValue(int(k));
        Modulo::Repinta();
    }

private:
    QLabel *m_etiqueta;
    QProgressBar *m_barra;
};

} // namespace

clsExportar::clsExportar(frmInicial &ventana)
    : m_ventana(ventana)
{
}

void clsExportar::CreaReja()
{
    RejaFlex &reja = *m_ventana.mfgVentas;
    reja.Disena(ColumnasReja());
    DeControles::LaCeldaFG(reja, reja.BackColorFixed(), reja.ForeColor());
}

void clsExportar::PreparaMarco()
{
    MuestraControles(false);
    for (QPushButton *boton : m_ventana.cmdBoton)
        boton->hide();
    for (QCheckBox *tipo : m_ventana.chkTipo)
        tipo->setCheckState(Qt::Checked);
    m_ventana.cmdInforme[0]->hide();
    m_ventana.mfgVentas->hide();
    // One row is the header alone; the sales of an earlier search are dropped.
    m_ventana.mfgVentas->SetRows(1);
    m_ventana.cmdRegresar->show();
    m_ventana.frmMarco[0]->move(Twips::APixeles(120), Twips::APixeles(1200));
    m_ventana.frmMarco[0]->show();
    m_ventana.mskFecha[0]->setFocus(Qt::OtherFocusReason);
    const QString hoy = QDate::currentDate().toString(libRQCM::FormatoFecha());
    // Both ends of the range start as today, so a search with the dates untouched covers this one
    // day.
    for (QLineEdit *fecha : m_ventana.mskFecha)
        fecha->setText(hoy);
    m_ventana.txtCliente->clear();
}

void clsExportar::BuscarVentas()
{
    if (m_ventana.chkTipo[0]->checkState() == Qt::Unchecked && m_ventana.chkTipo[1]->checkState() == Qt::Unchecked) {
        QApplication::beep();
        Modulo::MuestraMensaje(QStringLiteral("No especificó el tipo de ventas a exportar"), 16, QStringLiteral("Error"));
        m_ventana.chkTipo[0]->setFocus(Qt::OtherFocusReason);
        return;
    }

    QDate desde, hasta;
    if (!LeeFechas(&desde, &hasta))
        return;

    RejaFlex &reja = *m_ventana.mfgVentas;
    QString error;
    {
        // The block ends this object before a message is shown or the focus is moved below. The
        // error is carried out of it in a variable for that reason.
        VentanaOcupada ocupada(m_ventana);
        MuestraControles(false);
        reja.SetRows(1);

        CriteriosBusqueda criterios;
        criterios.facturas = m_ventana.chkTipo[0]->checkState() != Qt::Unchecked;
        criterios.remisiones = m_ventana.chkTipo[1]->checkState() != Qt::Unchecked;
        criterios.desde = desde;
        criterios.hasta = hasta;
        criterios.cliente = m_ventana.txtCliente->text();

        // Row 0 is the header and the grid was just cut to it, so the first sale lands in row 1.
        // The counter is thus both the number shown in the row and the index ColorReja needs.
        qint64 inRenglon = 1;
        BusquedaVentas busqueda;
        const bool bien = busqueda.Busca(m_ventana.cnnBdD, criterios, [&](const VentaEncontrada &venta) {
            Modulo::Repinta();
            reja.AddItem(Renglon(inRenglon, venta, m_ventana.FormatoPesos));
            DeControles::ColorReja(reja, int(inRenglon));
            ++inRenglon;
        });
        if (!bien) {
            // A list cut short must not pass for the result of the search.
            reja.SetRows(1);
            error = busqueda.Error();
        }
    }

    if (!error.isEmpty()) {
        Modulo::MuestraMensaje(error, 16, QStringLiteral("Error"));
        return;
    }
    if (reja.Rows() <= 1) {
        Modulo::MuestraMensaje(QStringLiteral("No se localizaron ventas con esos datos de búsqueda"), 16,
                               QStringLiteral("Error"));
        return;
    }
    MuestraControles(true);
    MuestraCuenta();
    reja.show();
    reja.setFocus(Qt::OtherFocusReason);
}

// An empty box yields an invalid QDate, which stands for no limit on that side. Text that gives no
// valid date, such as a 31 February, stops at the first such box with a message and the focus on
// it; the second box is then not looked at.
bool clsExportar::LeeFechas(QDate *desde, QDate *hasta)
{
    QDate *fechas[2] = {desde, hasta};
    const QString nombres[2] = {QStringLiteral("La fecha inicial"), QStringLiteral("La fecha final")};
    for (int i = 0; i < 2; ++i) {
        QLineEdit *caja = m_ventana.mskFecha[i];
        const bool vacia = CajaVacia(caja);
        *fechas[i] = vacia ? QDate() : FormasRegionales::LeeFecha(caja->text().trimmed());
        if (vacia || fechas[i]->isValid())
            continue;
        // A typo must not open that side of the range and export every sale beyond it.
        QApplication::beep();
        Modulo::MuestraMensaje(QStringLiteral("%1 \"%2\" no es una fecha que exista.\r\nCorríjala, o bórrela para no "
                                              "limitar la búsqueda por ese lado.")
                                   .arg(nombres[i], caja->text().trimmed()),
                               16, QStringLiteral("Error"));
        caja->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void clsExportar::TextoPasar(const QString &stTexto)
{
    RejaFlex &reja = *m_ventana.mfgVentas;
    // Marking all changes the marks, not what the user is looking at.
    const int arriba = reja.verticalScrollBar()->value();
    const int renglon = reja.Row();
    {
        VentanaOcupada ocupada(m_ventana);
        for (int fila = 1; fila < reja.Rows(); ++fila) {
            Modulo::Repinta();
            PonMarca(fila, stTexto);
        }
    }
    reja.SetRow(renglon);
    reja.verticalScrollBar()->setValue(arriba);
    MuestraCuenta();
}

void clsExportar::MarcarDesmarcar(int inRen)
{
    RejaFlex &reja = *m_ventana.mfgVentas;
    // The header row and a row number outside the grid are ignored, so a click there changes
    // nothing.
    if (inRen < 1 || inRen >= reja.Rows())
        return;
    PonMarca(inRen, reja.TextMatrix(inRen, kColPasar) == kMarcada ? QStringLiteral("No") : kMarcada);
    MuestraCuenta();
}

void clsExportar::PonMarca(int fila, const QString &stTexto)
{
    RejaFlex &reja = *m_ventana.mfgVentas;
    reja.SetTextMatrix(fila, kColPasar, stTexto);
    const QColor texto = stTexto == kMarcada ? reja.ForeColor() : Apariencia::SinMarcar();
    // Column 0 is left out: it holds the row number and keeps its own colour.
    for (int c = 1; c < reja.Cols(); ++c)
        reja.SetCellForeColor(fila, c, texto);
}

// Counts by going over the grid again, so there is no counter to keep in step with the marks. The
// header is not a sale: 321 rows with two set to "No" give 320 found, 318 marked.
void clsExportar::MuestraCuenta()
{
    const RejaFlex &reja = *m_ventana.mfgVentas;
    qint64 marcadas = 0;
    for (int fila = 1; fila < reja.Rows(); ++fila)
        if (reja.TextMatrix(fila, kColPasar) == kMarcada)
            ++marcadas;
    const QLocale region;
    m_ventana.lblCiclo->setText(QStringLiteral("%1 ventas encontradas, %2 marcadas")
                                    .arg(region.toString(reja.Rows() - 1), region.toString(marcadas)));
}

void clsExportar::MuestraControles(bool bVisible)
{
    m_ventana.cmdMarcar[0]->setVisible(bVisible);
    m_ventana.cmdMarcar[1]->setVisible(bVisible);
    m_ventana.Label3->setVisible(bVisible);
    m_ventana.cmdProceder->setVisible(bVisible);
    m_ventana.lblCiclo->setVisible(bVisible);
}

bool clsExportar::EligeArchivo()
{
    const QString stArchivo = DialogoArchivo::Guardar(&m_ventana, QStringLiteral("Determine el archivo para exportar ventas"),
                                                      QStringLiteral("Archivos de ventas (*.qrx)|*.qrx"));
    // The dialog may have moved the current folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    if (stArchivo.isEmpty())
        return false;
    if (!Modulo::Confirma(Archivo(stArchivo) + QStringLiteral("\r\n\r\n¿Desea exportar la información de las ventas?"),
                          QStringLiteral("Exportar ventas"), false))
        return false;
    ResultadoExportacion resultado;
    QString error;
    if (!EscribeVentas(stArchivo, &resultado, &error)) {
        Modulo::MuestraMensaje(Archivo(stArchivo) + QStringLiteral("\r\nno se generó.\r\n\r\n") + error, 16,
                               QStringLiteral("Error"));
        return false;
    }
    Modulo::MuestraMensaje(Archivo(stArchivo) + QStringLiteral("\r\ngenerado"), 0, QStringLiteral("Listo"));
    // show() returns at once and resultado ends with this method, so the window's rows are built
    // from it inside the constructor.
    if (resultado.Cambiados() > 0)
        (new frmCambios(resultado, &m_ventana))->show();
    return true;
}

// Rebuilds the keys from the grid from top to bottom, so the sales go to the writer in the order
// the user sees them.
QList<ClaveVenta> clsExportar::VentasMarcadas() const
{
    const RejaFlex &reja = *m_ventana.mfgVentas;
    QList<ClaveVenta> ventas;
    for (int fila = 1; fila < reja.Rows(); ++fila) {
        if (reja.TextMatrix(fila, kColPasar) != kMarcada)
            continue;
        const bool factura = reja.TextMatrix(fila, kColDocumento).toUpper().startsWith(QLatin1Char('F'));
        ventas << ClaveVenta{factura ? TipoVenta::Factura : TipoVenta::Remision, reja.TextMatrix(fila, kColId).toInt()};
    }
    return ventas;
}

bool clsExportar::EscribeVentas(const QString &stArchivo, ResultadoExportacion *resultado, QString *error)
{
    const QList<ClaveVenta> ventas = VentasMarcadas();
    QLabel *lblCiclo = m_ventana.lblCiclo;
    QProgressBar *barCiclo = m_ventana.barCiclo;
    // Kept so that a failed export puts the count of marked sales back on the status line, where
    // the progress texts had replaced it.
    const QString cicloAntes = lblCiclo->text();

    VentanaOcupada ocupada(m_ventana);
    lblCiclo->clear();
    // At least 1, because a QProgressBar with the range 0 to 0 shows an endless busy bar instead
    // of progress.
    barCiclo->setRange(0, int(qMax<qsizetype>(ventas.size(), 1)));
    barCiclo->setValue(0);
    barCiclo->show();
    Modulo::Repinta(true);

    AvanceEnVentana avance(lblCiclo, barCiclo);
    EscritorVentas escritor;
    const bool bien = escritor.Escribe(stArchivo, m_ventana.cnnBdD, ventas, &avance, resultado);
    barCiclo->hide();
    if (!bien) {
        lblCiclo->setText(cicloAntes);
        *error = escritor.Error();
        return false;
    }
    barCiclo->setValue(barCiclo->maximum());
    lblCiclo->setText(QStringLiteral("%1 ventas exportadas").arg(resultado->escritas));
    DatosInforme datos;
    QString errorInforme;
    // The file is already complete here: a report that cannot be made is passed to the window with
    // its error, and the export still counts as done.
    if (InformeDeExportacion(m_ventana.cnnBdD, *resultado, &datos, &errorInforme))
        m_ventana.FijaInforme(datos, stArchivo);
    else
        m_ventana.SinInforme(errorInforme);
    return true;
}
