/*
 * Drives the import frame: a file is chosen, its marks are checked, the user confirms,
 * CorridaImportacion does the run, and the grid, the report and a message show the outcome. A
 * trial skips the question, runs with prueba set and leaves the path in the tag of cmdImportar,
 * from which ImportaRevisado starts the real import. During a run AvisosEnVentana receives the
 * notices and passes sales on to the grid, relying on a sale's renglon being its row. PreparaMarco
 * brings the controls back to their starting state for a new round.
 */
#include "clsImportar.h"

#include "Apariencia.h"
#include "CorridaImportacion.h"
#include "DeControles.h"
#include "DialogoArchivo.h"
#include "EtiquetaSoltar.h"
#include "FormasRegionales.h"
#include "FormatoCantidad.h"
#include "InformeImportacion.h"
#include "Modulo.h"
#include "RejaFlex.h"
#include "RevisionMarcas.h"
#include "Twips.h"
#include "VentanaOcupada.h"
#include "frmInicial.h"
#include "frmOmitidos.h"
#include "libRQCM.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// The last column of ColumnasReja and the last cell MuestraVenta writes; the three have to move
// together.
constexpr int kColId = 8;
// The skinned box's option for the import's messages.
constexpr int kOpcionImportar = 5;
constexpr int kIntervaloEstado = 30;   // ms between two captions shown

const QString kVentasLeidas = QStringLiteral("Ventas leídas");
const QString kVentasLeidasRojo = QStringLiteral("Ventas leídas (renglón en ROJO=venta no importada)");

// Built on the first call and shared afterwards. The order is that of the cells MuestraVenta
// joins, so a column added here needs its cell there.
const QList<RejaFlex::Columna> &ColumnasReja()
{
    static const QList<RejaFlex::Columna> columnas{
        {700, -1, QString()},
        {700, 0, QStringLiteral("Docto.")},
        {1400, 7, QStringLiteral("Número")},
        {1400, 0, QStringLiteral("Cliente")},
        {1400, 7, QStringLiteral("Fecha")},
        {1500, 7, QStringLiteral("Subtotal")},
        {1300, 7, QStringLiteral("I. V. A.")},
        {1500, 7, QStringLiteral("Total")},
        {0, -1, QString()},   // the new Id, read back by nobody but the program
    };
    return columnas;
}

QString Importe(double valor, const QString &formato)
{
    // Six fixed decimals keep an exponent out of the text and leave the rounding to the format.
    return FormateaCantidad(QString::number(valor, 'f', 6), formato);
}


// The run's notices on the import frame: the status line, and on the bar the phase and
// how far it is. Captions change far faster than an eye can read: they are drawn a few
// tens of milliseconds apart, the last one always.
class AvisosEnVentana : public AvisosImportacion
{
public:
    AvisosEnVentana(frmInicial &ventana, clsImportar &importar, qint64 ventas)
        : m_ventana(ventana)
        , m_importar(importar)
        , m_ventas(ventas)
    {
        // Started here so that elapsed() has a point to count from before the first drawing.
        m_reloj.start();
    }

    void Estado(const QString &texto) override
    {
        // The first caption after an empty line shows at once, as does a cleared one.
        const bool enseguida = texto.isEmpty() || m_pendiente.isEmpty();
        // Replaced only after enseguida has looked at the caption before it; the other way round,
        // the first caption after an empty line would have to wait.
        m_pendiente = texto;
        // Captions 10 and 20 ms after a drawing are only kept, and one at 35 ms is drawn. A kept
        // caption appears with whichever drawing comes next, if no newer one has replaced it.
        if (enseguida || m_reloj.elapsed() >= kIntervaloEstado)
            Dibuja();
    }
    void Avance(qint64 hecho, qint64 total) override
    {
        // The figures are kept even when nothing is drawn, so a later drawing shows the latest
        // ones.
        m_hecho = hecho;
        m_total = total;
        if (m_reloj.elapsed() >= kIntervaloEstado)
            Dibuja();
    }
    // Row 0 holds the headings, so one row means an empty list.
    void Limpia() override { m_ventana.mfgLista->SetRows(1); }
    void Leida(const VentaLeida &venta) override
    {
        // renglon counts from 1, so it is also how many sales have been read.
        m_leidas = venta.renglon;
        // Adds one row per sale in file order. After Limpia this keeps row and renglon equal,
        // which Rechazada needs to find the row again.
        m_importar.MuestraVenta(venta);
        // A new phase is named at once.
        if (m_fase != Fase::Lectura) {
            m_fase = Fase::Lectura;
            Dibuja();
        }
    }
    void Rechazada(const VentaLeida &venta) override { m_importar.MarcaRechazada(int(venta.renglon)); }
    void Contabiliza() override
    {
        // Set before the drawing below, so that the bar already names the new phase and starts
        // from nothing.
        m_fase = Fase::Registro;
        m_hecho = 0;
        // PreparaMarco hid the grid; it appears here with the rows added during the reading.
        m_ventana.mfgLista->show();
        Dibuja();
    }

private:
    enum class Fase { Revision, Lectura, Registro };

    QString TextoBarra() const
    {
        const QLocale region;
        switch (m_fase) {
        case Fase::Revision:
            return QStringLiteral("Revisando el archivo…");
        case Fase::Lectura:
            return QStringLiteral("Leyendo ventas %1 de %2").arg(region.toString(m_leidas), region.toString(m_ventas));
        case Fase::Registro:
            break;
        }
        // Without a total the caption carries no figures. The count is held to the total: 120 of
        // 100 would read "100 de 100".
        return m_total > 0 ? QStringLiteral("Registrando en cuentas %1 de %2")
                                 .arg(region.toString(qMin(m_hecho, m_total)), region.toString(m_total))
                           : QStringLiteral("Registrando en cuentas…");
    }

    void Dibuja()
    {
        // The interval to the next drawing counts from here, whichever notice caused this one.
        m_reloj.restart();
        m_ventana.Label6->setText(m_pendiente);
        QProgressBar *barra = m_ventana.barEstado;
        // A fixed scale of thousandths, because the bar takes int values and the counts are 64
        // bits wide.
        barra->setRange(0, 1000);
        // 250 of 2000 gives 125. With no total yet the bar stays at 0, which also avoids dividing
        // by zero.
        barra->setValue(m_total > 0 ? int(std::clamp<qint64>(m_hecho * 1000 / m_total, 0, 1000)) : 0);
        barra->setFormat(TextoBarra());
        Modulo::Repinta(true);
    }

    frmInicial &m_ventana;
    clsImportar &m_importar;
    qint64 m_ventas;
    QElapsedTimer m_reloj;
    QString m_pendiente;
    Fase m_fase = Fase::Revision;
    qint64 m_leidas = 0;
    qint64 m_hecho = 0;
    qint64 m_total = 0;
};

QString TextoCuentas(const ResultadoImportacion &resultado, bool prueba)
{
    QString texto;
    // Empty when there is nothing to say; otherwise it goes before the counts, with a blank line
    // between.
    if (const QString ninguna = SinVentasNuevas(resultado, prueba); !ninguna.isEmpty())
        texto += ninguna + QStringLiteral("\r\n\r\n");
    texto += CuentasImportacion(resultado, prueba).join(QStringLiteral("\r\n"));
    // The list this sentence sends the user to is the window TerminaCorrida opens before the
    // message is shown.
    if (resultado.conError > 0)
        texto += QStringLiteral("\r\n\r\nLos motivos están en la lista de lo que no se guardó.");
    return texto;
}

} // namespace

clsImportar::clsImportar(frmInicial &ventana)
    : m_ventana(ventana)
{
}

void clsImportar::CreaReja()
{
    RejaFlex &reja = *m_ventana.mfgLista;
    reja.Disena(ColumnasReja());
    DeControles::LaCeldaFG(reja, reja.BackColorFixed(), reja.ForeColor());
}

// Undoes what an earlier round left behind: the red caption, the disabled buttons, the tooltip,
// the refused drops and the reviewed file.
void clsImportar::PreparaMarco()
{
    m_ventana.Label5->hide();
    m_ventana.Label5->setText(kVentasLeidas);
    m_ventana.mfgLista->hide();
    // The menu stays behind the frame; its buttons must not take the focus meanwhile.
    for (QPushButton *boton : m_ventana.cmdBoton)
        boton->hide();
    m_ventana.lblDragDrop->hide();
    m_ventana.cmdRegresar->show();
    m_ventana.frmMarco[1]->move(Twips::APixeles(120), Twips::APixeles(1200));
    m_ventana.frmMarco[1]->show();
    m_ventana.lblArchivo->setAcceptDrops(true);
    m_ventana.lblArchivo->setText(m_ventana.lblDragDrop->property("tag").toString());
    m_ventana.cmdArchivo->setEnabled(true);
    m_ventana.cmdArchivo->setToolTip(QString());
    m_ventana.cmdRevisar->setEnabled(true);
    m_ventana.cmdImportar->hide();
    // With the tag empty, ImportaRevisado has no file and does nothing.
    m_ventana.cmdImportar->setProperty("tag", QString());
    m_ventana.cmdInforme[1]->hide();
    // Comes after the button is enabled and its frame shown, since a disabled button cannot take
    // the focus.
    m_ventana.cmdArchivo->setFocus(Qt::OtherFocusReason);
}

QString clsImportar::EligeRuta()
{
    const QString stArchivo =
        DialogoArchivo::Abrir(&m_ventana, QStringLiteral("Elija el archivo para importar ventas"),
                              QStringLiteral("Archivos de ventas (*.qrx)|*.qrx|Todos los archivos (*.*)|*.*"));
    // The dialog may have moved the current folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    return stArchivo;
}

bool clsImportar::EligeArchivo()
{
    // An empty path means no file was chosen: the action ends without a message.
    const QString stArchivo = EligeRuta();
    if (stArchivo.isEmpty())
        return false;
    return ValidaArchivo(stArchivo);
}

void clsImportar::RevisaSinImportar()
{
    const QString stArchivo = EligeRuta();
    if (stArchivo.isEmpty())
        return;
    m_ventana.lblArchivo->setText(QDir::toNativeSeparators(stArchivo));
    // Hidden until this file has passed its own trial, so that the button does not offer the one
    // reviewed before.
    m_ventana.cmdImportar->hide();
    qint64 ventas = 0;
    // RevisaMarcas has already told the user what is wrong.
    if (!RevisaMarcas(stArchivo, &ventas))
        return;
    ResultadoImportacion resultado;
    QString error;
    const bool revisado = ImportaArchivo(stArchivo, ventas, true, &resultado, &error);
    QApplication::beep();
    if (!revisado) {
        Modulo::MuestraMensaje(error, 16, QStringLiteral("Error"), QString(), 0, kOpcionImportar);
        return;
    }
    // The path is kept as the dialog gave it, not in the native form of the label, and only once
    // the trial has succeeded.
    m_ventana.cmdImportar->setProperty("tag", stArchivo);
    m_ventana.cmdImportar->show();
    // Comes before the message, so the report and the list of omissions are already there when the
    // user reads the counts.
    TerminaCorrida(stArchivo, resultado, true);
    Modulo::MuestraMensaje(QStringLiteral("Revisión terminada: no se cambió nada en la base de datos.\r\n\r\n")
                               + TextoCuentas(resultado, true)
                               + QStringLiteral("\r\n\r\nPara guardar las ventas, pulse \"Importar\"."),
                           64, QStringLiteral("Revisar sin importar"), QString(), 0, kOpcionImportar);
    m_ventana.cmdImportar->setFocus(Qt::OtherFocusReason);
}

// The file goes through the whole of ValidaArchivo again, marks, count and question included, so
// nothing found in the trial is taken for granted.
bool clsImportar::ImportaRevisado()
{
    const QString stArchivo = m_ventana.cmdImportar->property("tag").toString();
    return !stArchivo.isEmpty() && ValidaArchivo(stArchivo);
}

bool clsImportar::ValidaArchivo(const QString &stArchivo)
{
    const QString stNativo = QDir::toNativeSeparators(stArchivo);
    m_ventana.lblArchivo->setText(stNativo);
    qint64 ventas = 0;
    if (!RevisaMarcas(stArchivo, &ventas))
        return false;
    // The count comes from the check of the marks, before any sale is read, and is later the total
    // in the bar's caption.
    const QString cuantas = ventas == 1 ? QStringLiteral("El archivo tiene 1 venta.")
                                        : QStringLiteral("El archivo tiene %1 ventas.").arg(QLocale().toString(ventas));
    if (!Modulo::Confirma(QStringLiteral("El archivo es correcto\r\n") + cuantas
                              + QStringLiteral("\r\n¿Desea importar la información de las ventas?"),
                          QStringLiteral("Importar ventas"), true))
        return false;

    // No file can be dropped on the label from here on; PreparaMarco accepts drops again.
    m_ventana.lblArchivo->setAcceptDrops(false);
    ResultadoImportacion resultado;
    QString error;
    const bool importado = ImportaArchivo(stArchivo, ventas, false, &resultado, &error);
    QApplication::beep();
    if (!importado) {
        Modulo::MuestraMensaje(error, 16, QStringLiteral("Error"), QString(), 0, kOpcionImportar);
        return false;
    }
    // Reached only after a successful import. PreparaMarco enables the review button again and
    // clears the tooltip.
    m_ventana.cmdImportar->hide();
    m_ventana.cmdRevisar->setEnabled(false);
    m_ventana.cmdArchivo->setToolTip(QStringLiteral("Ya se importó un archivo. Para importar otro, regrese al menú "
                                                    "(\"Regresar\") y elija \"Importar ventas\"."));
    TerminaCorrida(stArchivo, resultado, false);
    Modulo::MuestraMensaje(QStringLiteral("Ventas importadas\r\n\r\n") + TextoCuentas(resultado, false), 64,
                           QStringLiteral("Listo"), QString(), 0, kOpcionImportar);
    m_ventana.mfgLista->setFocus(Qt::OtherFocusReason);
    return true;
}

void clsImportar::TerminaCorrida(const QString &stArchivo, const ResultadoImportacion &resultado, bool prueba)
{
    // Trial and real run both leave their report here; prueba goes along so that the text can tell
    // them apart.
    m_ventana.FijaInforme(InformeDeImportacion(resultado, prueba), stArchivo);
    m_ventana.cmdInforme[1]->show();
    // Opened only when something was left out. show() does not wait, so the caller goes on to its
    // closing message.
    if (!resultado.omitidos.isEmpty())
        (new frmOmitidos(resultado, &m_ventana))->show();
}

bool clsImportar::RevisaMarcas(const QString &stArchivo, qint64 *ventas)
{
    const QString stNativo = QDir::toNativeSeparators(stArchivo);
    // The leading :: picks the free function. Without it the method, which has the same
    // parameters, would call itself without end.
    switch (::RevisaMarcas(stArchivo, ventas)) {
    case ResultadoMarcas::Valido:
        return true;
    case ResultadoMarcas::NoLegible:
        Modulo::MuestraMensaje(QStringLiteral("El archivo \"%1\"\r\nNo se puede leer").arg(stNativo), 16,
                               QStringLiteral("Error"), QString(), 0, kOpcionImportar);
        return false;
    // A missing first mark and a missing last mark share the message after the switch.
    case ResultadoMarcas::SinMarcaInicio:
    case ResultadoMarcas::SinMarcaFin:
        break;
    }
    Modulo::MuestraMensaje(QStringLiteral("El archivo \"%1\"\r\nEs incorrecto").arg(stNativo), 16, QStringLiteral("Error"),
                           QString(), 0, kOpcionImportar);
    return false;
}

// Holds the lock through the run and frees it on return, before the caller shows any message, so
// another run can start while that message is open.
bool clsImportar::ImportaArchivo(const QString &stArchivo, qint64 ventas, bool prueba, ResultadoImportacion *resultado,
                                 QString *error)
{
    const QString stCopia = QDir(QCoreApplication::applicationDirPath()).filePath(CorridaImportacion::NombreCopia());
    // The working copy has one fixed name per program folder: one run at a time,
    // whichever front end starts it.
    QLockFile candado(stCopia + QStringLiteral(".lock"));
    // Does not wait. Only a lock held by someone else stops the run; if the lock file cannot be
    // created for another reason, the run goes on.
    if (!candado.tryLock(0) && candado.error() == QLockFile::LockFailedError) {
        *error = QStringLiteral("No se importó ninguna venta: otra importación está trabajando con %1. "
                                "Intente de nuevo cuando termine.")
                     .arg(QDir::toNativeSeparators(stCopia));
        return false;
    }
    bool importado = false;
    {
        // Lives until the closing brace, so the window is released before the last repaint and
        // before the caller's messages.
        VentanaOcupada ocupada(m_ventana, true);
        m_ventana.barEstado->setValue(0);
        m_ventana.barEstado->show();
        // The caption above the grid waits for the end: the status line runs across it.
        m_ventana.Label5->hide();
        AvisosEnVentana avisos(m_ventana, *this, ventas);
        CorridaImportacion corrida;
        // Success and failure both continue to the lines that put the controls back: there is no
        // early return inside this block.
        importado = corrida.Ejecuta(stArchivo, stCopia, m_ventana.cnnBdD, &avisos, prueba, resultado);
        if (!importado) {
            // The grid may already list sales of the failed run with an Id; they all turn red.
            MarcaNoImportadas();
            *error = corrida.Error();
        }
        m_ventana.barEstado->hide();
        m_ventana.Label6->clear();
        m_ventana.Label5->show();
        m_ventana.mfgLista->show();
        RejaFlex &reja = *m_ventana.mfgLista;
        // With only the headings there is no row 1 to select.
        if (reja.Rows() > 1)
            reja.SetRow(1);
        reja.SetCol(1);
    }
    Modulo::Repinta(true);
    return importado;
}

void clsImportar::MuestraVenta(const VentaLeida &venta)
{
    RejaFlex &reja = *m_ventana.mfgLista;
    const QLocale region;
    // A date that cannot be read gives an invalid QDate and leaves its cell empty; the sale is
    // listed all the same.
    const QDate fecha = FormasRegionales::LeeFechaHora(venta.fecha).date();
    const double subtotal = libRQCM::rqVal(venta.subtotal);
    const double iva = libRQCM::rqVal(venta.iva);
    const double impuestoAd = libRQCM::rqVal(venta.impuestoAd);
    const QString &formato = m_ventana.FormatoPesos;
    // Rows() is taken before the row exists, so it is the new row's own index: with the headings
    // and three sales it is 4. The total is the sum of three amounts: 100, 16 and 0 show 116.
    const QStringList celdas{
        QString::number(reja.Rows()),
        venta.Clase(),
        venta.serie + QLatin1Char(' ') + venta.numero,
        venta.cliente,
        fecha.isValid() ? region.toString(fecha, QStringLiteral("dd/MMM/yyyy")) : QString(),
        Importe(subtotal, formato),
        Importe(iva, formato),
        Importe(subtotal + iva + impuestoAd, formato),
        QString::number(venta.nuevoId),
    };
    // The tab separates the cells, so their place in the list decides their column.
    reja.AddItem(celdas.join(QLatin1Char('\t')));
    const int fila = reja.Rows() - 1;
    if (venta.nuevoId == 0)
        PintaRechazada(fila);
    else
        DeControles::ColorReja(reja, fila);
}

void clsImportar::MarcaNoImportadas()
{
    // Starts below the headings and does nothing when no sale was listed.
    for (int fila = 1; fila < m_ventana.mfgLista->Rows(); ++fila)
        MarcaRechazada(fila);
}

void clsImportar::MarcaRechazada(int fila)
{
    // The same "0" MuestraVenta writes for a sale without an Id, so a row refused later looks like
    // one refused on reading.
    m_ventana.mfgLista->SetTextMatrix(fila, kColId, QStringLiteral("0"));
    PintaRechazada(fila);
}

void clsImportar::PintaRechazada(int fila)
{
    RejaFlex &reja = *m_ventana.mfgLista;
    // One red row is enough to change the caption; PreparaMarco puts the plain one back.
    m_ventana.Label5->setText(kVentasLeidasRojo);
    // Column 0, with the row number, keeps its colour.
    for (int c = 1; c < reja.Cols(); ++c)
        reja.SetCellBackColor(fila, c, Apariencia::Rechazo());
}
