// What the import frame tells after a run: the status line and the bar while it works,
// the counts, the trial run that changes nothing and the import that follows it, and
// the PDF report of the run read back as text.
#include "ArchivoVentas.h"
#include "HuellaBase.h"
#include "MarcoDePrueba.h"
#include "ProgramaDePrueba.h"
#include "SoportePruebas.h"

#include "Apariencia.h"
#include "CorridaImportacion.h"
#include "DialogoArchivo.h"
#include "MsgBoxSkn.h"
#include "RejaFlex.h"
#include "frmInicial.h"
#include "frmOmitidos.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every caption the status line and the bar paint, and whether the status text fit.
class Pintados : public QObject
{
public:
    // Qt hands the events of both widgets to eventFilter before the widgets see them. The filter
    // ends when this object is destroyed, so a local Pintados records for the length of one test.
    Pintados(QLabel *estado, QProgressBar *barra)
        : m_estado(estado)
        , m_barra(barra)
    {
        estado->installEventFilter(this);
        barra->installEventFilter(this);
    }

    QStringList estados;
    QStringList cortados;   // status texts wider than the label
    QStringList barras;

protected:
    // Captions are sampled at paint time, so one that is set and replaced before a repaint is
    // never recorded, and one painted twice is listed twice. It returns false in every case, which
    // lets the widget go on and paint itself.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::Paint)
            return false;
        if (objeto == m_estado && !m_estado->text().isEmpty()) {
            estados << m_estado->text();
            // Measured with the label's own font against the room inside its frame. A text exactly
            // as wide as the label still counts as fitting.
            if (m_estado->fontMetrics().horizontalAdvance(m_estado->text()) > m_estado->contentsRect().width())
                cortados << m_estado->text();
        } else if (objeto == m_barra) {
            barras << m_barra->text();
        }
        return false;
    }

private:
    QLabel *m_estado;
    QProgressBar *m_barra;
};

} // namespace

// Drives the import frame by clicking its buttons, with the answers to the file dialog and the
// message boxes queued beforehand. Qt Test runs init and cleanup around each test, while the
// database made in initTestCase serves them all. QObject has to stay first in the base list,
// because moc requires it.
class PruebaRevisionEInforme : public QObject, public MarcoDePrueba
{
    Q_OBJECT

public:
    PruebaRevisionEInforme() : MarcoDePrueba(1) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void EstadoYBarraCompletos();
    void RevisarSinImportarYLuegoImportar();
    void NingunaVentaNueva();
    void InformeDeLaImportacion();

private:
    // Cash invoices A 15 and A 16 of customer C001, a credit delivery note R 7 of C002.
    QString ArchivoDeTres() const;
    // The boxes recorded since the last MsgBoxSkn::Limpia, oldest first, so index 0 is the first
    // box of the run under test.
    QList<MsgBoxSkn::Registro> Mensajes() const { return MsgBoxSkn::Registrados(); }
    // Columns 0 to 7 of every row, and whether the row is red.
    QStringList Reja() const;
    // Closes the windows of skipped values that a run may leave open beside the main window.
    void CierraOmitidos() const;
};

void PruebaRevisionEInforme::initTestCase()
{
    CreaBase(QStringLiteral("prueba_revision_informe"));
}

void PruebaRevisionEInforme::cleanupTestCase()
{
    m_base.reset();
}

void PruebaRevisionEInforme::init()
{
    // The tests count on a database without the three sales of ArchivoDeTres: the trial run, for
    // one, expects exactly 2 rows in facturas at its end, one of them inserted by the test itself.
    Abre(true);
}

void PruebaRevisionEInforme::cleanup()
{
    // Runs after a failed test too, since a failing QVERIFY only returns from the test function. A
    // window left open there would otherwise still be around in the next test.
    CierraOmitidos();
    Cierra();
}

void PruebaRevisionEInforme::CierraOmitidos() const
{
    // topLevelWidgets returns a list of its own, so a window that closes does not disturb the
    // loop. The cast gives null for windows of other types, and those are left alone.
    for (QWidget *ventana : QApplication::topLevelWidgets())
        if (qobject_cast<frmOmitidos *>(ventana))
            ventana->close();
}

QString PruebaRevisionEInforme::ArchivoDeTres() const
{
    // Needs the open test database, whose connection the writer is given. Of the three sales, A 15
    // and R 7 get one detail line each and A 16 gets none.
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("15")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("16")))
        .Seccion(QStringLiteral("remisiones"))
        .Venta(ArchivoVentas::VentaCredito(QStringLiteral("R"), QStringLiteral("7"), QStringLiteral("2"),
                                           QStringLiteral("C002")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    // The name is fixed, so a second call in the same folder writes to the same path. Callers may
    // import the returned path more than once.
    const QString ruta = Ruta(QStringLiteral("tres.qrx"));
    archivo.Escribe(ruta);
    return ruta;
}

QStringList PruebaRevisionEInforme::Reja() const
{
    const RejaFlex &reja = *m_ventana->mfgLista;
    QStringList filas;
    // Starts at 1, so row 0 is not part of the result: three sales give three texts when Rows() is
    // 4.
    for (int fila = 1; fila < reja.Rows(); ++fila) {
        QStringList celdas;
        for (int c = 0; c < 8; ++c)
            celdas << reja.TextMatrix(fila, c);
        // The colour of column 1 stands for the whole row. It becomes a ninth field at the end of
        // the text, which is why the tests look for the ending "|rojo" or "|blanco".
        celdas << (reja.CellBackColor(fila, 1) == Apariencia::Rechazo() ? QStringLiteral("rojo") : QStringLiteral("blanco"));
        filas << celdas.join(QLatin1Char('|'));
    }
    return filas;
}

void PruebaRevisionEInforme::EstadoYBarraCompletos()
{
    const QString ruta = ArchivoDeTres();
    // Has to be in place before the click, because the captions it collects are painted while the
    // import runs inside click().
    Pintados pintados(m_ventana->Label6, m_ventana->barEstado);
    DialogoArchivo::ProximoNombre(ruta);
    // One answer for each box in order: yes to the question whether to import, then 0, which takes
    // the default button, for the box with the result.
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    m_ventana->cmdArchivo->click();

    // Without this check the next one would pass on an empty list, with nothing painted at all.
    QVERIFY(!pintados.estados.isEmpty());
    QVERIFY2(pintados.cortados.isEmpty(), qPrintable(pintados.cortados.join(QStringLiteral(" / "))));
    QVERIFY2(pintados.barras.contains(QStringLiteral("Leyendo ventas 1 de 3")),
             qPrintable(pintados.barras.join(QStringLiteral(" / "))));
    // Only the start of the caption is compared, so the test does not depend on which of the
    // counts happened to be painted.
    QVERIFY2(pintados.barras.filter(QRegularExpression(QStringLiteral("^Registrando en cuentas"))).size() > 0,
             qPrintable(pintados.barras.join(QStringLiteral(" / "))));
    QCOMPARE(Mensajes().at(0).mensaje,
             QStringLiteral("El archivo es correcto\r\nEl archivo tiene 3 ventas.\r\n¿Desea importar la información de las ventas?"));

    // The longest captions a large import shows fit whole, whatever was painted this time.
    QLabel *estado = m_ventana->Label6;
    for (const QString &largo : {QStringLiteral("Procesando ventas, renglón 99999 de 100000..."),
                                 QStringLiteral("Detalle de la venta 99999, remisión."),
                                 QStringLiteral("Comprobando integridad en los datos...")})
        QVERIFY2(estado->fontMetrics().horizontalAdvance(largo) <= estado->contentsRect().width(), qPrintable(largo));
    QProgressBar *barra = m_ventana->barEstado;
    // Keeps 20 pixels of the bar free beside the longest caption.
    QVERIFY(barra->fontMetrics().horizontalAdvance(QStringLiteral("Registrando en cuentas 99,999 de 99,999"))
            < barra->width() - 20);
}

void PruebaRevisionEInforme::RevisarSinImportarYLuegoImportar()
{
    // Makes A 16 a sale that is already there, so the file splits into 2 new and 1 existing. It
    // goes in before the footprint is taken and so belongs to the state that must not change.
    QVERIFY(m_base->Ejecuta(QStringLiteral("INSERT INTO facturas (Serie, Factura) VALUES ('A', 16)")));
    const QString ruta = ArchivoDeTres();
    // Both footprints are taken with the same list of names; a different list in one of them would
    // make the comparison meaningless.
    const HuellaBase antes = HuellaBase::Toma(m_base->Conexion(), {QStringLiteral("contadores")});

    DialogoArchivo::ProximoNombre(ruta);
    MsgBoxSkn::PreparaRespuestas({0});
    QVERIFY(m_ventana->cmdRevisar->isVisible());
    m_ventana->cmdRevisar->click();

    VERIFICA_SIN_CAMBIOS(antes, HuellaBase::Toma(m_base->Conexion(), {QStringLiteral("contadores")}));
    QCOMPARE(Mensajes().size(), 1);   // no question: nothing is changed
    const MsgBoxSkn::Registro revision = Mensajes().at(0);
    QCOMPARE(revision.titulo, QStringLiteral("Revisar sin importar"));
    QCOMPARE(revision.botones, 64);
    QCOMPARE(revision.mensaje, QStringLiteral("Revisión terminada: no se cambió nada en la base de datos.\r\n\r\n"
                                              "Leídas del archivo: 3\r\nSe importarían: 2\r\n"
                                              "Ya estaban en esta base de datos: 1\r\nRechazadas por un error: 0\r\n\r\n"
                                              "Para guardar las ventas, pulse \"Importar\"."));
    const QStringList revisada = Reja();
    // The rows follow the order of the file: A 15 white, A 16 red because it already exists, R 7
    // white.
    QCOMPARE(revisada.size(), 3);
    QVERIFY(revisada.at(0).endsWith(QLatin1String("|blanco")));
    QVERIFY(revisada.at(1).endsWith(QLatin1String("|rojo")));
    QVERIFY(revisada.at(2).endsWith(QLatin1String("|blanco")));
    QVERIFY(m_ventana->cmdImportar->isVisible());
    // After a trial the way to a real import stays open, either with the same file or with another
    // one. A finished import closes both, as the checks at the end of this test show.
    QVERIFY(m_ventana->cmdArchivo->isEnabled());
    QVERIFY(m_ventana->cmdInforme[1]->isVisible());
    QVERIFY(m_ventana->isEnabled());
    // A trial must not leave the copy file in the program's folder either; the footprint covers
    // only the database.
    QVERIFY(!QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(CorridaImportacion::NombreCopia())));

    // "Importar" takes the same file, with the usual question, and stores what the trial showed.
    CierraOmitidos();
    // Starts the box count again, so the size 2 below counts the import alone. The record of file
    // dialogs is kept on purpose: it has to stay at 1.
    MsgBoxSkn::Limpia();
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    m_ventana->cmdImportar->click();

    QVERIFY(DialogoArchivo::Registrados().size() == 1);   // only the trial's dialog
    QCOMPARE(Mensajes().size(), 2);
    QVERIFY(Mensajes().at(0).mensaje.startsWith(QLatin1String("El archivo es correcto\r\nEl archivo tiene 3 ventas.")));
    QCOMPARE(Mensajes().at(1).mensaje, QStringLiteral("Ventas importadas\r\n\r\nLeídas del archivo: 3\r\nImportadas: 2\r\n"
                                                      "Ya estaban en esta base de datos: 1\r\nRechazadas por un error: 0"));
    // The import must give the very rows and colours the trial announced.
    QCOMPARE(Reja(), revisada);
    // The inserted A 16 plus the imported A 15. In cxc the 2 rows belong to A 15 and R 7, because
    // A 16 was put straight into facturas.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("remisiones")), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("cxc")), 2);
    QVERIFY(!m_ventana->cmdImportar->isVisible());
    QVERIFY(!m_ventana->cmdRevisar->isEnabled());
    QVERIFY(!m_ventana->cmdArchivo->isEnabled());
    // The greyed button says why, and what to do.
    QVERIFY(m_ventana->cmdArchivo->toolTip().contains(QStringLiteral("regrese al menú")));
}

void PruebaRevisionEInforme::NingunaVentaNueva()
{
    const QString ruta = ArchivoDeTres();
    for (int vez = 0; vez < 2; ++vez) {
        // A finished import leaves cmdArchivo disabled, and click() on a disabled button does
        // nothing. Each pass therefore goes through this button first, or the second import would
        // not start.
        m_ventana->cmdBoton[1]->click();
        // Cleared in each pass, so the checks after the loop see only the boxes of the second one.
        // The first pass stores all 3 sales and the second finds all 3 there.
        MsgBoxSkn::Limpia();
        MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
        DialogoArchivo::ProximoNombre(ruta);
        m_ventana->cmdArchivo->click();
        CierraOmitidos();
    }
    QCOMPARE(Mensajes().size(), 2);
    QCOMPARE(Mensajes().at(1).mensaje,
             QStringLiteral("Ventas importadas\r\n\r\nNinguna venta nueva: las 3 ya estaban en esta base de datos.\r\n\r\n"
                            "Leídas del archivo: 3\r\nImportadas: 0\r\n"
                            "Ya estaban en esta base de datos: 3\r\nRechazadas por un error: 0"));
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 2);
}

void PruebaRevisionEInforme::InformeDeLaImportacion()
{
    QVERIFY(m_base->Ejecuta(QStringLiteral("INSERT INTO facturas (Serie, Factura) VALUES ('A', 16)")));
    DialogoArchivo::ProximoNombre(ArchivoDeTres());
    // The third answer is for the box that says the report was saved; it comes up only when
    // cmdInforme[1] is clicked further down.
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0, 0});
    m_ventana->cmdArchivo->click();
    QVERIFY(m_ventana->cmdInforme[1]->isVisible());

    // A name typed without an extension is saved as a PDF.
    DialogoArchivo::ProximoNombre(Ruta(QStringLiteral("informe")));
    m_ventana->cmdInforme[1]->click();
    const QString pdf = Ruta(QStringLiteral("informe.pdf"));
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(DialogoArchivo::Registrados().last().filtro, QStringLiteral("Informes en PDF (*.pdf)|*.pdf"));
    QCOMPARE(Mensajes().last().mensaje,
             QStringLiteral("Informe:\r\n\"%1\"\r\nguardado").arg(QDir::toNativeSeparators(pdf)));

    // Reading the text back checks what a person would see in the report. An empty result is told
    // apart first, so that a missing reader does not look like a report with wrong contents.
    const QString texto = SoportePruebas::TextoDePdf(pdf);
    QVERIFY2(!texto.isEmpty(), "pdftotext no leyó el informe");
    // These are regular expressions. \s+ takes up any column spacing and may run over line ends,
    // while .* stops at the end of a line, so a sale and its result must share one. The totals
    // leave out A 16, which was already there: one invoice of 100.00 + 16.00 = 116.00 and one
    // delivery note of the same amount add up to 232.00.
    const QStringList esperados{
        QStringLiteral("Informe de importación"),
        QStringLiteral("Base de datos:\\s+%1").arg(m_base->Nombre()),
        QStringLiteral("Leídas del archivo: 3 · Importadas: 2 · Ya estaban en esta base de datos: 1 · "
                       "Rechazadas por un error: 0"),
        // Totals per kind: sales, subtotal, IVA, total; then credit and cash.
        QStringLiteral("Facturas\\s+1\\s+100\\.00\\s+16\\.00\\s+116\\.00"),
        QStringLiteral("a crédito\\s+0\\s+0\\.00\\s+0\\.00\\s+0\\.00"),
        QStringLiteral("de contado\\s+1\\s+100\\.00\\s+16\\.00\\s+116\\.00"),
        QStringLiteral("Remisiones\\s+1\\s+100\\.00\\s+16\\.00\\s+116\\.00"),
        QStringLiteral("Todas\\s+2\\s+200\\.00\\s+32\\.00\\s+232\\.00"),
        // Each sale with what became of it.
        QStringLiteral("Fac\\.\\s+A 15\\s+C001.*Contado\\s+Importada"),
        QStringLiteral("Fac\\.\\s+A 16\\s+C001.*Ya estaba"),
        QStringLiteral("Rem\\.\\s+R\\s*7\\s+C002.*Crédito\\s+Importada"),
        QStringLiteral("Clientes creados\\s+C001\\s+C002\\s+Valores omitidos o cambiados\\s+Ninguno\\."),
    };
    // Each pattern is searched in the whole text, so the order of the parts in the report is not
    // checked. A failure prints the pattern and all the text read.
    for (const QString &esperado : esperados)
        QVERIFY2(texto.contains(QRegularExpression(esperado)), qPrintable(esperado + QStringLiteral("\n") + texto));
}

QTEST_MAIN(PruebaRevisionEInforme)
#include "PruebaRevisionEInforme.moc"
