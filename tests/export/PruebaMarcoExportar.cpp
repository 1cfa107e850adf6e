// The export frame as the user drives it: the grid a search fills, the marks, the
// messages, the file dialog and the file the marked rows give.
#include "MarcoDePrueba.h"
#include "ProgramaDePrueba.h"
#include "SoportePruebas.h"
#include "VentasDePrueba.h"
#include "VentasExportacion.h"

#include "Apariencia.h"
#include "DialogoArchivo.h"
#include "MarcasTransferencia.h"
#include "MsgBoxSkn.h"
#include "RejaFlex.h"
#include "Twips.h"
#include "clsExportar.h"
#include "frmCambios.h"
#include "frmInicial.h"
#include "libRQCM.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace VentasExportacion;

namespace {

// The two ends of October 2013, as typed into the date boxes. The range takes in seven of the rows
// stored by initTestCase (five invoices, two delivery notes). It leaves out number 9001, dated
// January 2014, and number 9002, which has no date.
const QString kMes = QStringLiteral("01/10/2013");
const QString kFinMes = QStringLiteral("31/10/2013");

// A plain copy of the three parts of a recorded box that the tests compare, so an expectation
// reads as text, title and buttons.
struct Mensaje
{
    QString texto;
    QString titulo;
    int botones;
};

// Reads the log kept by MsgBoxSkn in the order the boxes were shown. Tests compare its size as
// well as its content, so a box left over from an earlier step would break them; SinTipoElegido
// clears the log between its two searches for that reason.
QList<Mensaje> Mensajes()
{
    QList<Mensaje> mensajes;
    for (const MsgBoxSkn::Registro &registro : MsgBoxSkn::Registrados())
        mensajes << Mensaje{registro.mensaje, registro.titulo, registro.botones};
    return mensajes;
}

} // namespace

// Drives the export frame through its own widgets and compares grid, messages and files with fixed
// expectations. The database is created once and shared by the whole run, while init and cleanup
// wrap each test, and each data row of it, in its own window. A test that adds sales must
// therefore remove them again or keep them out of the dates and customers other tests search. The
// searches go through Busca, the grid is read back through Renglones, and the boxes through
// Mensajes.
class PruebaMarcoExportar : public QObject, public MarcoDePrueba
{
    Q_OBJECT

public:
    PruebaMarcoExportar() : MarcoDePrueba(0) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void Reja();
    void PreparaMarco();
    void Busqueda_data();
    void Busqueda();
    void RenglonDeLaVenta();
    void SinTipoElegido();
    void ConexionPerdida();
    void SegundaBusquedaVacia();
    void MarcaUnRenglon_data();
    void MarcaUnRenglon();
    void MarcaTodas();
    void MarcasContadasYGrises();
    void DesmarcarConservaLaVista();
    void FechaImposible_data();
    void FechaImposible();
    void Exporta_data();
    void Exporta();
    void VentaBorradaDespuesDeBuscar();
    void ListaLosValoresCambiados();
    void InformeDesdeElMenu();
    void DialogoCancelado();
    void ConfirmacionRechazada();
    void NoSeGenera_data();
    void NoSeGenera();

private:
    void Busca(bool facturas, bool remisiones, const QString &desde, const QString &hasta, const QString &cliente);
    QStringList Renglones(int columnas = 3) const;
    // Id of invoice 2, the sale that initTestCase gives two detail rows. Those rows account for
    // the last "+ 2" in the line counts of Exporta_data.
    qint32 m_conPartidas = 0;
};

// Stores the sales that the other tests count on. Adding or removing an October 2013 row here
// changes the expected grids, the "7 ventas" labels and the row numbers used for marking.
void PruebaMarcoExportar::initTestCase()
{
    CreaBase(QStringLiteral("prueba_marco_exportar"));
    // Five invoices and two delivery notes in October 2013; other months hold the
    // rows that single tests change.
    for (int numero = 1; numero <= 5; ++numero) {
        // Invoice 3 alone goes to customer C2, so a search for that key must give exactly
        // "1|Fact.|A 3". No series is named here, and the expected "A 1" to "A 5" rest on the one
        // Inserta fills in.
        const qint32 id = VentasDePrueba::Inserta(*m_base, QStringLiteral("facturas"),
                                       {{QStringLiteral("Factura"), numero},
                                        {QStringLiteral("Cliente"), numero == 3 ? QStringLiteral("C2") : QStringLiteral("C1")},
                                        {QStringLiteral("Fecha"), QDate(2013, 10, numero)}});
        if (numero == 2)
            m_conPartidas = id;
    }
    // Detail 2 goes in before detail 1, so the order of insertion differs from the numbering.
    // Exporta_data relies on there being two of them.
    for (int partida : {2, 1})
        VentasDePrueba::InsertaPartida(*m_base, QStringLiteral("facturasdetalle"), m_conPartidas, partida);
    // Dated 11 and 12 October, with series R to tell them from the invoices, whose numbers 1 and 2
    // they share.
    for (int numero = 1; numero <= 2; ++numero)
        VentasDePrueba::Inserta(*m_base, QStringLiteral("remisiones"),
                     {{QStringLiteral("Factura"), numero}, {QStringLiteral("Serie"), QStringLiteral("R")},
                      {QStringLiteral("Fecha"), QDate(2013, 10, 10 + numero)}});
    // Amounts picked to show thousands separators, cents and a total of three parts: 1234567.50 +
    // 0.05 + 100.00 = 1234667.55. Customer C9 keeps this row and the next apart from the October
    // sales.
    VentasDePrueba::Inserta(*m_base, QStringLiteral("facturas"),
                 {{QStringLiteral("Factura"), 9001}, {QStringLiteral("Serie"), QStringLiteral("Z")},
                  {QStringLiteral("Cliente"), QStringLiteral("C9")}, {QStringLiteral("Fecha"), QDate(2014, 1, 2)},
                  {QStringLiteral("Subtotal"), QStringLiteral("1234567.50")}, {QStringLiteral("IVA"), QStringLiteral("0.05")},
                  {QStringLiteral("ImpuestoAd"), QStringLiteral("100.00")}});
    // The null date and the null ImpuestoAd are the point of this row: RenglonDeLaVenta checks
    // that each leaves its grid cell empty.
    VentasDePrueba::Inserta(*m_base, QStringLiteral("remisiones"),
                 {{QStringLiteral("Factura"), 9002}, {QStringLiteral("Serie"), QStringLiteral("Z")},
                  {QStringLiteral("Cliente"), QStringLiteral("C9")}, {QStringLiteral("Fecha"), QVariant()},
                  {QStringLiteral("ImpuestoAd"), QVariant()}});
}

void PruebaMarcoExportar::cleanupTestCase()
{
    m_base.reset();
}

void PruebaMarcoExportar::init()
{
    // Runs before each test and each data row, so marks, labels and typed criteria are set up
    // afresh each time.
    Abre(false);
}

void PruebaMarcoExportar::cleanup()
{
    // QtTest calls this after a failed test too, so the window is closed in that case as well.
    Cierra();
}

// Fills in all five criteria on each call, so nothing carries over from an earlier search in the
// same test. The click runs the search before it returns, which lets callers read the grid and the
// messages on the next line. An empty date text leaves that side of the range open.
void PruebaMarcoExportar::Busca(bool facturas, bool remisiones, const QString &desde, const QString &hasta,
                                const QString &cliente)
{
    m_ventana->chkTipo[0]->setChecked(facturas);
    m_ventana->chkTipo[1]->setChecked(remisiones);
    m_ventana->mskFecha[0]->setText(desde);
    m_ventana->mskFecha[1]->setText(hasta);
    m_ventana->txtCliente->setText(cliente);
    m_ventana->cmdBuscarVtas->click();
}

// Each data row as its first columns joined by '|'.
QStringList PruebaMarcoExportar::Renglones(int columnas) const
{
    QStringList renglones;
    const RejaFlex &reja = *m_ventana->mfgVentas;
    // Row 0 holds the titles. A grid with no sales thus gives an empty list, which is what
    // Busqueda compares with when nothing should be found.
    for (int fila = 1; fila < reja.Rows(); ++fila) {
        QStringList celdas;
        // With 3 columns the result is number, type and document. With 9 it also takes in the mark
        // in column 7 and the sale's Id in column 8.
        for (int c = 0; c < columnas; ++c)
            celdas << reja.TextMatrix(fila, c);
        renglones << celdas.join(QLatin1Char('|'));
    }
    return renglones;
}

void PruebaMarcoExportar::Reja()
{
    const RejaFlex &reja = *m_ventana->mfgVentas;
    QCOMPARE(reja.Cols(), 9);
    const QStringList titulos{"", "Docto.", "Número", "Fecha", "Subtotal", "I. V. A.", "Total", "Pasar", ""};
    const QList<int> anchos{700, 1000, 1400, 1400, 1500, 1500, 1500, 900, 0};
    // A value of -1 means that the alignment of that column is not checked, as for the first and
    // the last one.
    const QList<int> alineaciones{-1, 0, 7, 7, 7, 7, 7, 4, -1};
    for (int c = 0; c < 9; ++c) {
        QCOMPARE(reja.TextMatrix(0, c), titulos.at(c));
        QCOMPARE(reja.ColWidth(c), anchos.at(c));
        if (alineaciones.at(c) >= 0)
            QCOMPARE(reja.ColAlignment(c), alineaciones.at(c));
    }
    // The last column carries the Id of the sale (see RenglonDeLaVenta) and must not be seen.
    // Either way of hiding it is accepted, the hidden flag or a width of zero.
    QVERIFY(reja.isColumnHidden(8) || reja.columnWidth(8) == 0);
}

// Leaves the frame with other criteria and a filled grid, goes back to the menu and opens it
// again. Everything checked afterwards must come from the reopening and not from the state of a
// new window.
void PruebaMarcoExportar::PreparaMarco()
{
    // A search first, so the frame has something to clear.
    Busca(true, false, kMes, kFinMes, QStringLiteral("C1"));
    // Without rows here, the later check for an emptied grid would prove nothing.
    QVERIFY(m_ventana->mfgVentas->Rows() > 1);
    m_ventana->cmdRegresar->click();
    m_ventana->cmdBoton[0]->click();

    QVERIFY(m_ventana->frmMarco[0]->isVisible());
    // The expected place is given in twips and converted, so the check holds at whatever scale
    // APixeles works with.
    QCOMPARE(m_ventana->frmMarco[0]->pos(), QPoint(Twips::APixeles(120), Twips::APixeles(1200)));
    QVERIFY(m_ventana->cmdRegresar->isVisible());
    for (QPushButton *boton : m_ventana->cmdBoton)
        QVERIFY(!boton->isVisible());
    QVERIFY(!m_ventana->mfgVentas->isVisible());
    // One row means that only the titles are left.
    QCOMPARE(m_ventana->mfgVentas->Rows(), 1);
    QVERIFY(m_ventana->chkTipo[0]->isChecked());
    // The search above had cleared this box, so finding it checked shows that it was reset.
    QVERIFY(m_ventana->chkTipo[1]->isChecked());
    const QString hoy = QDate::currentDate().toString(libRQCM::FormatoFecha());
    QCOMPARE(m_ventana->mskFecha[0]->text(), hoy);
    QCOMPARE(m_ventana->mskFecha[1]->text(), hoy);
    QVERIFY(m_ventana->txtCliente->text().isEmpty());
    // The casts give the list one element type; a braced list of buttons and labels would not
    // compile in this loop.
    for (QWidget *control : {static_cast<QWidget *>(m_ventana->cmdMarcar[0]), static_cast<QWidget *>(m_ventana->cmdMarcar[1]),
                             static_cast<QWidget *>(m_ventana->Label3), static_cast<QWidget *>(m_ventana->cmdProceder),
                             static_cast<QWidget *>(m_ventana->lblCiclo)})
        QVERIFY2(!control->isVisible(), qPrintable(control->objectName()));
}

void PruebaMarcoExportar::Busqueda_data()
{
    QTest::addColumn<bool>("facturas");
    QTest::addColumn<bool>("remisiones");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QStringList>("renglones");   // empty: nothing found

    // The first column keeps counting from one type to the next: the invoices end at 5 and the
    // first delivery note is 6. Exporta_data uses these row numbers.
    QTest::newRow("ambos tipos, numeración seguida")
        << true << true << kMes << kFinMes << QString()
        << QStringList{"1|Fact.|A 1", "2|Fact.|A 2", "3|Fact.|A 3", "4|Fact.|A 4", "5|Fact.|A 5", "6|Remis.|R 1", "7|Remis.|R 2"};
    QTest::newRow("solo remisiones") << false << true << kMes << kFinMes << QString()
                                     << QStringList{"1|Remis.|R 1", "2|Remis.|R 2"};
    // A reversed range is not refused as a bad date; it simply finds nothing and gives the usual
    // message.
    QTest::newRow("inicio después del fin") << true << true << kFinMes << kMes << QString() << QStringList();
    // The blanks around the key must be dropped before comparing, or " C2  " would not match the
    // stored "C2".
    QTest::newRow("clave con blancos") << true << true << kMes << kFinMes << QStringLiteral(" C2  ")
                                       << QStringList{"1|Fact.|A 3"};
    // With both sides open the delivery note without a date is found too, something no date range
    // would do.
    QTest::newRow("fechas vacías") << true << true << QString() << QString() << QStringLiteral("C9")
                                   << QStringList{"1|Fact.|Z 9001", "2|Remis.|Z 9002"};
    // The quotes must be compared as part of the key. If they were placed in the statement as they
    // are, the condition would change and rows would be found.
    QTest::newRow("clave hostil") << true << true << QString() << QString() << QStringLiteral("' OR ''='")
                                  << QStringList();
}

void PruebaMarcoExportar::Busqueda()
{
    QFETCH(bool, facturas);
    QFETCH(bool, remisiones);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, cliente);
    QFETCH(QStringList, renglones);

    Busca(facturas, remisiones, desde, hasta, cliente);
    // The window must accept input again once the search ends, whether it found something or not.
    QVERIFY(m_ventana->isEnabled());
    QCOMPARE(Renglones(), renglones);
    const bool hallo = !renglones.isEmpty();
    // These controls only make sense with sales in the grid, so their visibility must follow the
    // result in both directions.
    for (QWidget *control : {static_cast<QWidget *>(m_ventana->cmdMarcar[0]), static_cast<QWidget *>(m_ventana->cmdMarcar[1]),
                             static_cast<QWidget *>(m_ventana->Label3), static_cast<QWidget *>(m_ventana->cmdProceder),
                             static_cast<QWidget *>(m_ventana->lblCiclo)})
        QCOMPARE(control->isVisible(), hallo);
    if (hallo) {
        QVERIFY(MsgBoxSkn::Registrados().isEmpty());
        QVERIFY(m_ventana->mfgVentas->isVisible());
        // One arg call replaces both uses of %1, so seven rows give "7 ventas encontradas, 7
        // marcadas". Found sales start out marked, as the loop below confirms.
        QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("%1 ventas encontradas, %1 marcadas").arg(renglones.size()));
        for (int fila = 1; fila < m_ventana->mfgVentas->Rows(); ++fila)
            QCOMPARE(m_ventana->mfgVentas->TextMatrix(fila, 7), QStringLiteral("Sí"));
    } else {
        const QList<Mensaje> mensajes = Mensajes();
        QCOMPARE(mensajes.size(), 1);
        QCOMPARE(mensajes.first().texto, QStringLiteral("No se localizaron ventas con esos datos de búsqueda"));
        QCOMPARE(mensajes.first().titulo, QStringLiteral("Error"));
        QCOMPARE(mensajes.first().botones, 16);
    }
    // Five October invoices plus number 9001 make 6; searching must leave the table as it was.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 6);
}

void PruebaMarcoExportar::RenglonDeLaVenta()
{
    Busca(true, true, QString(), QString(), QStringLiteral("C9"));
    const QStringList renglones = Renglones(9);
    QCOMPARE(renglones.size(), 2);
    // The Ids are read from the database instead of being written into the expectation, which then
    // does not depend on the order of insertion.
    const QString idFactura = m_base->Valor(QStringLiteral("SELECT Id FROM facturas WHERE Factura = 9001")).toString();
    const QString idRemision = m_base->Valor(QStringLiteral("SELECT Id FROM remisiones WHERE Factura = 9002")).toString();
    // The total is 1,234,567.50 + 0.05 + 100.00 = 1,234,667.55. The 100.00 has no column of its
    // own and shows only in the sum.
    QCOMPARE(renglones.at(0), QStringLiteral("1|Fact.|Z 9001|02/ene/2014|1,234,567.50|0.05|1,234,667.55|Sí|") + idFactura);
    // A null date or a null part of the total gives an empty cell.
    QCOMPARE(renglones.at(1), QStringLiteral("2|Remis.|Z 9002||100.00|16.00||Sí|") + idRemision);
}

void PruebaMarcoExportar::SinTipoElegido()
{
    Busca(true, false, kMes, kFinMes, QString());
    const QStringList antes = Renglones();
    // Empties the log, so that the single message counted below belongs to the second search.
    MsgBoxSkn::Limpia();
    MsgBoxSkn::PreparaRespuestas({});
    Busca(false, false, kMes, kFinMes, QString());
    const QList<Mensaje> mensajes = Mensajes();
    QCOMPARE(mensajes.size(), 1);
    QCOMPARE(mensajes.first().texto, QStringLiteral("No especificó el tipo de ventas a exportar"));
    QCOMPARE(mensajes.first().titulo, QStringLiteral("Error"));
    QCOMPARE(mensajes.first().botones, 16);
    // A refused search keeps the earlier result and the button to export it, unlike a search that
    // fails or finds nothing.
    QCOMPARE(Renglones(), antes);
    QVERIFY(m_ventana->cmdProceder->isVisible());
}

void PruebaMarcoExportar::ConexionPerdida()
{
    Busca(true, true, kMes, kFinMes, QString());
    // Closes the connection the window works with after one good search, so the next one fails
    // while the grid still holds rows.
    m_ventana->cnnBdD.close();
    Busca(true, true, kMes, kFinMes, QString());
    QVERIFY(m_ventana->isEnabled());
    // Rows of the earlier search must not stay behind a failed one, where they could be taken for
    // its result.
    QCOMPARE(m_ventana->mfgVentas->Rows(), 1);
    QVERIFY(!m_ventana->cmdProceder->isVisible());
    const QList<Mensaje> mensajes = Mensajes();
    QCOMPARE(mensajes.size(), 1);
    QCOMPARE(mensajes.first().titulo, QStringLiteral("Error"));
    QCOMPARE(mensajes.first().botones, 16);
    // The message has to name the table being read and mention the connection. The rest of the
    // wording is left open.
    QVERIFY2(mensajes.first().texto.contains(QLatin1String("facturas")), qPrintable(mensajes.first().texto));
    QVERIFY2(mensajes.first().texto.contains(QStringLiteral("conexión")), qPrintable(mensajes.first().texto));
}

void PruebaMarcoExportar::SegundaBusquedaVacia()
{
    Busca(true, true, kMes, kFinMes, QString());
    QCOMPARE(Renglones().size(), 7);
    // No sale has customer C7. The seven rows must go and the export controls must hide, while the
    // grid itself stays in view with its titles.
    Busca(true, true, kMes, kFinMes, QStringLiteral("C7"));
    QCOMPARE(m_ventana->mfgVentas->Rows(), 1);
    QVERIFY(m_ventana->mfgVentas->isVisible());
    QVERIFY(!m_ventana->cmdProceder->isVisible());
    QVERIFY(!m_ventana->lblCiclo->isVisible());
}

void PruebaMarcoExportar::MarcaUnRenglon_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    QTest::newRow("Sí") << QStringLiteral("Sí") << QStringLiteral("No");
    QTest::newRow("No") << QStringLiteral("No") << QStringLiteral("Sí");
    // Only the exact text "Sí" counts as marked. Anything else, here a lower-case "sí", is turned
    // into "Sí" and not into "No".
    QTest::newRow("otro texto") << QStringLiteral("sí") << QStringLiteral("Sí");
}

void PruebaMarcoExportar::MarcaUnRenglon()
{
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    Busca(true, true, kMes, kFinMes, QString());
    // Writes the cell directly, since clicking could not produce the odd text of the third case.
    m_ventana->mfgVentas->SetTextMatrix(2, 7, antes);
    // A temporary object is enough because the marks live in the window's grid and not in
    // clsExportar.
    clsExportar(*m_ventana).MarcarDesmarcar(2);
    QCOMPARE(m_ventana->mfgVentas->TextMatrix(2, 7), despues);
    // The rows on both sides must keep their mark.
    QCOMPARE(m_ventana->mfgVentas->TextMatrix(1, 7), QStringLiteral("Sí"));
    QCOMPARE(m_ventana->mfgVentas->TextMatrix(3, 7), QStringLiteral("Sí"));
}

void PruebaMarcoExportar::MarcaTodas()
{
    Busca(true, true, kMes, kFinMes, QString());
    // Columns 0 to 6 stop just before the mark in column 7, so this copy must stay equal while the
    // marks change.
    const QStringList antes = Renglones(7);
    m_ventana->cmdMarcar[1]->click();
    QVERIFY(m_ventana->isEnabled());
    for (int fila = 1; fila < m_ventana->mfgVentas->Rows(); ++fila)
        QCOMPARE(m_ventana->mfgVentas->TextMatrix(fila, 7), QStringLiteral("No"));
    QCOMPARE(Renglones(7), antes);
    m_ventana->cmdMarcar[0]->click();
    for (int fila = 1; fila < m_ventana->mfgVentas->Rows(); ++fila)
        QCOMPARE(m_ventana->mfgVentas->TextMatrix(fila, 7), QStringLiteral("Sí"));
}

void PruebaMarcoExportar::MarcasContadasYGrises()
{
    Busca(true, true, kMes, kFinMes, QString());
    RejaFlex &reja = *m_ventana->mfgVentas;
    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("7 ventas encontradas, 7 marcadas"));
    clsExportar(*m_ventana).MarcarDesmarcar(2);
    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("7 ventas encontradas, 6 marcadas"));
    // Covers the columns from the type to the mark, leaving out the row number and the hidden Id.
    // Row 1 is compared as well, to show that the colour is set for one row and not for the grid.
    for (int c = 1; c < 8; ++c) {
        QCOMPARE(reja.CellForeColor(2, c), Apariencia::SinMarcar());
        QCOMPARE(reja.CellForeColor(1, c), reja.ForeColor());
    }
    clsExportar(*m_ventana).MarcarDesmarcar(2);
    // Marking again must bring back the normal colour and not just the text.
    QCOMPARE(reja.CellForeColor(2, 3), reja.ForeColor());
    m_ventana->cmdMarcar[1]->click();
    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("7 ventas encontradas, 0 marcadas"));
    // Row 7 is the last one, so this shows that unmarking all reaches the end of the grid.
    QCOMPARE(reja.CellForeColor(7, 1), Apariencia::SinMarcar());
    m_ventana->cmdMarcar[0]->click();
    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("7 ventas encontradas, 7 marcadas"));
    QCOMPARE(reja.CellForeColor(7, 1), reja.ForeColor());
}

void PruebaMarcoExportar::DesmarcarConservaLaVista()
{
    // More sales than the grid shows at once, in a month of their own.
    for (int numero = 1; numero <= 60; ++numero)
        VentasDePrueba::Inserta(*m_base, QStringLiteral("remisiones"),
                     {{QStringLiteral("Factura"), 5000 + numero}, {QStringLiteral("Serie"), QStringLiteral("V")},
                      {QStringLiteral("Fecha"), QDate(2016, 3, 1 + numero % 28)}});
    Busca(false, true, QStringLiteral("01/03/2016"), QStringLiteral("31/03/2016"), QString());
    // The grid already holds what it needs. Deleting before the first check keeps the shared
    // database in order even if that check ends the test.
    m_base->Ejecuta(QStringLiteral("DELETE FROM remisiones WHERE Serie = 'V'"));
    RejaFlex &reja = *m_ventana->mfgVentas;
    QCOMPARE(reja.Rows(), 61);
    m_ventana->activateWindow();
    // Keyboard focus needs an active window, so the test waits for it before giving focus to the
    // grid.
    QVERIFY(QTest::qWaitForWindowActive(m_ventana.get()));
    reja.setFocus();
    reja.SetRow(45);
    // The model counts data rows from 0, without the titles, so grid row 45 is model row 44.
    reja.scrollTo(reja.model()->index(44, 1));
    const int arriba = reja.verticalScrollBar()->value();
    // If the grid were not scrolled, the position would stay at 0 whatever the buttons did, and
    // the comparison below would say nothing.
    QVERIFY(arriba > 0);

    for (QPushButton *boton : m_ventana->cmdMarcar) {
        // A simulated mouse click, not click(), so that the press, the release and any change of
        // focus happen as they do for the user.
        QTest::mouseClick(boton, Qt::LeftButton);
        QCOMPARE(reja.verticalScrollBar()->value(), arriba);
        QCOMPARE(reja.Row(), 45);
    }
}

void PruebaMarcoExportar::FechaImposible_data()
{
    QTest::addColumn<int>("caja");
    QTest::addColumn<QString>("fecha");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("31 de febrero al empezar") << 0 << QStringLiteral("31/02/2026") << QStringLiteral("La fecha inicial");
    QTest::newRow("mes 13 al terminar") << 1 << QStringLiteral("15/13/2013") << QStringLiteral("La fecha final");
    // A blank left where a digit belongs. It must be refused like an impossible date and not be
    // read as the 3rd.
    QTest::newRow("a medio escribir") << 1 << QStringLiteral("3 /10/2013") << QStringLiteral("La fecha final");
}

void PruebaMarcoExportar::FechaImposible()
{
    QFETCH(int, caja);
    QFETCH(QString, fecha);
    QFETCH(QString, nombre);
    // The other box gets a good date, so the message can only be about the one under test.
    Busca(true, true, caja == 0 ? fecha : kMes, caja == 1 ? fecha : kFinMes, QString());

    // Refused: no side of the range is opened by a typo.
    const QList<Mensaje> mensajes = Mensajes();
    QCOMPARE(mensajes.size(), 1);
    QCOMPARE(mensajes.first().texto, QStringLiteral("%1 \"%2\" no es una fecha que exista.\r\nCorríjala, o bórrela "
                                                    "para no limitar la búsqueda por ese lado.")
                                         .arg(nombre, m_ventana->mskFecha[caja]->text().trimmed()));
    QCOMPARE(mensajes.first().titulo, QStringLiteral("Error"));
    QCOMPARE(mensajes.first().botones, 16);
    QCOMPARE(m_ventana->mfgVentas->Rows(), 1);
    QVERIFY(!m_ventana->cmdProceder->isVisible());
    // The focus goes to the box at fault, ready for the correction.
    QCOMPARE(QApplication::focusWidget(), m_ventana->mskFecha[caja]);
}

void PruebaMarcoExportar::Exporta_data()
{
    QTest::addColumn<QList<int>>("marcadas");        // grid rows left "Sí"
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QStringList>("secciones");
    QTest::addColumn<int>("lineas");

    // Line counts are built as 10 fixed lines, one per section, one per sale and one per detail
    // row. With nothing marked the file is still written, with its 10 fixed lines.
    QTest::newRow("ninguna marcada") << QList<int>{} << QStringLiteral("ventas.qrx") << QStringList() << 10;
    // Rows 1, 2, 6 and 7 are two invoices and two delivery notes: 10 + 2 sections + 4 sales + 2
    // details of invoice 2 = 18 lines.
    QTest::newRow("facturas y remisiones") << QList<int>{1, 2, 6, 7} << QStringLiteral("ventas.qrx")
                                           << QStringList{"facturas", "remisiones"} << 10 + 2 + 4 + 2;
    QTest::newRow("solo una remisión entre facturas") << QList<int>{7} << QStringLiteral("ventas.qrx")
                                                      << QStringList{"remisiones"} << 10 + 1 + 1;
    // A name typed without an extension is saved with ".qrx".
    QTest::newRow("nombre sin extensión") << QList<int>{3} << QStringLiteral("ventas") << QStringList{"facturas"}
                                          << 10 + 1 + 1;
}

void PruebaMarcoExportar::Exporta()
{
    QFETCH(QList<int>, marcadas);
    QFETCH(QString, nombre);
    QFETCH(QStringList, secciones);
    QFETCH(int, lineas);

    Busca(true, true, kMes, kFinMes, QString());
    // Unmarks everything first, so that each MarcarDesmarcar below turns a "No" into "Sí" and just
    // the listed rows end up marked.
    m_ventana->cmdMarcar[1]->click();
    for (int fila : marcadas)
        clsExportar(*m_ventana).MarcarDesmarcar(fila);
    // Sets the name the next file dialog will give back, so the test does not wait for a user.
    DialogoArchivo::ProximoNombre(Ruta(nombre));
    const QString ruta = Ruta(nombre.endsWith(QLatin1String(".qrx")) ? nombre : nombre + QStringLiteral(".qrx"));

    // This one call goes through the dialog, the question, the writing and the closing message.
    // The checks below follow that order.
    QVERIFY(clsExportar(*m_ventana).EligeArchivo());

    QVERIFY(m_ventana->isEnabled());
    const QList<DialogoArchivo::Registro> dialogos = DialogoArchivo::Registrados();
    QCOMPARE(dialogos.size(), 1);
    QCOMPARE(dialogos.first().titulo, QStringLiteral("Determine el archivo para exportar ventas"));
    QCOMPARE(dialogos.first().filtro, QStringLiteral("Archivos de ventas (*.qrx)|*.qrx"));
    QVERIFY(dialogos.first().guardar);

    const QList<Mensaje> mensajes = Mensajes();
    QCOMPARE(mensajes.size(), 2);
    QCOMPARE(mensajes.at(0).texto, QStringLiteral("Archivo:\r\n\"%1\"\r\n\r\n¿Desea exportar la información de las ventas?")
                                       .arg(QDir::toNativeSeparators(ruta)));
    QCOMPARE(mensajes.at(0).titulo, QStringLiteral("Exportar ventas"));
    QCOMPARE(mensajes.at(0).botones, 36);
    QCOMPARE(mensajes.at(1).texto, QStringLiteral("Archivo:\r\n\"%1\"\r\ngenerado").arg(QDir::toNativeSeparators(ruta)));
    QCOMPARE(mensajes.at(1).titulo, QStringLiteral("Listo"));
    QCOMPARE(mensajes.at(1).botones, 0);

    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("%1 ventas exportadas").arg(marcadas.size()));
    // The list of changed values opens only when something was written otherwise than stored;
    // ListaLosValoresCambiados covers that case.
    QVERIFY(VentanasVisibles<frmCambios>().isEmpty());
    QVERIFY(!m_ventana->barCiclo->isVisible());
    // The bar is hidden by now, but its value shows that it ran to the end, also when no sale was
    // marked.
    QCOMPARE(m_ventana->barCiclo->value(), m_ventana->barCiclo->maximum());

    QVERIFY(QFileInfo::exists(ruta));
    // For a name typed without extension, no file may be left under the bare name. When the name
    // already has it, both paths are the same and the second half lets the check pass.
    QVERIFY(!QFileInfo::exists(Ruta(nombre)) || Ruta(nombre) == ruta);
    const QStringList contenido = Lineas(ruta);
    QCOMPARE(contenido.size(), lineas);
    QStringList vistas;
    // The nine lines before the first section are skipped. Of the mark lines that follow, the
    // closing one is left out and the others lose their first and last character, which leaves the
    // name of the section.
    for (const QString &linea : contenido.mid(9)) {
        if (Transferencia::EsLineaMarca(linea) && linea != Transferencia::MarcaFin())
            vistas << linea.mid(1, linea.size() - 2);
    }
    QCOMPARE(vistas, secciones);
}

void PruebaMarcoExportar::VentaBorradaDespuesDeBuscar()
{
    const qint32 id = VentasDePrueba::Inserta(*m_base, QStringLiteral("facturas"),
                                   {{QStringLiteral("Factura"), 9100}, {QStringLiteral("Cliente"), QStringLiteral("BORRA")},
                                    {QStringLiteral("Fecha"), QDate(2015, 1, 1)}});
    VentasDePrueba::Inserta(*m_base, QStringLiteral("remisiones"),
                 {{QStringLiteral("Factura"), 9101}, {QStringLiteral("Cliente"), QStringLiteral("BORRA")},
                  {QStringLiteral("Fecha"), QDate(2015, 1, 1)}});
    Busca(true, true, QString(), QString(), QStringLiteral("BORRA"));
    QCOMPARE(Renglones().size(), 2);
    // The invoice disappears while its row is still in the grid and marked, so the export has to
    // cope with an Id that no longer exists.
    QVERIFY(m_base->Ejecuta(QStringLiteral("DELETE FROM facturas WHERE Id = ?"), {id}));
    const QString ruta = Ruta(QStringLiteral("borrada.qrx"));
    DialogoArchivo::ProximoNombre(ruta);
    const bool exportado = clsExportar(*m_ventana).EligeArchivo();
    // Cleans up before the result is checked, because a failing QVERIFY leaves the function at
    // once and would leave the row in the shared database.
    m_base->Ejecuta(QStringLiteral("DELETE FROM remisiones WHERE Cliente = 'BORRA'"));
    QVERIFY(exportado);
    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("1 ventas exportadas"));
    const QStringList contenido = Lineas(ruta);
    // Ten fixed lines, two sections and one sale. The invoice section is still written with
    // nothing in it, so the two section lines stand next to each other at 9 and 10.
    QCOMPARE(contenido.size(), 10 + 2 + 1);
    QCOMPARE(contenido.at(9), Transferencia::LineaSeccion(QStringLiteral("facturas")));
    QCOMPARE(contenido.at(10), Transferencia::LineaSeccion(QStringLiteral("remisiones")));
}

// The file is written; what it carries otherwise than stored is listed after the count.
void PruebaMarcoExportar::ListaLosValoresCambiados()
{
    const qint32 id = VentasDePrueba::Inserta(*m_base, QStringLiteral("facturas"),
                                   {{QStringLiteral("Factura"), 9200}, {QStringLiteral("Cliente"), QStringLiteral("CAMBIO")},
                                    {QStringLiteral("Fecha"), QDate(2016, 1, 1)},
                                    {QStringLiteral("Nombre"), QStringLiteral("Medida ≥ 5")}});
    Busca(true, true, QString(), QString(), QStringLiteral("CAMBIO"));
    const QString ruta = Ruta(QStringLiteral("cambios.qrx"));
    DialogoArchivo::ProximoNombre(ruta);
    const bool exportado = clsExportar(*m_ventana).EligeArchivo();
    // Removed before any check can end the test, so that later searches do not meet this invoice.
    m_base->Ejecuta(QStringLiteral("DELETE FROM facturas WHERE Id = ?"), {id});
    QVERIFY(exportado);
    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("1 ventas exportadas"));
    QCOMPARE(Mensajes().last().titulo, QStringLiteral("Listo"));

    const QList<frmCambios *> ventanas = VentanasVisibles<frmCambios>();
    QCOMPARE(ventanas.size(), 1);
    const QTableWidget *tabla = ventanas.first()->mfgCambios;
    QCOMPARE(tabla->rowCount(), 1);
    QStringList celdas;
    for (int c = 0; c < tabla->columnCount(); ++c)
        celdas << tabla->item(0, c)->text();
    // The first cell gives the position and the sale, followed by the table, the field and the
    // text as it was written.
    QCOMPARE(celdas.mid(0, 4), (QStringList{"1: factura A 9200", "facturas", "Nombre", "Medida ? 5"}));
    QVERIFY2(celdas.at(4).contains(QLatin1String("U+2265")), qPrintable(celdas.at(4)));
    // Index 9 is the section line, so the sale itself is at 10. The file must agree with what the
    // list reports.
    QVERIFY(Lineas(ruta).at(10).contains(QLatin1String("\"Medida ? 5\"")));
}

void PruebaMarcoExportar::InformeDesdeElMenu()
{
    QVERIFY(!m_ventana->cmdInforme[0]->isVisible());
    Busca(true, true, kMes, kFinMes, QString());
    // Leaves four invoices and two delivery notes marked, the 4, 2 and 6 expected in the report.
    clsExportar(*m_ventana).MarcarDesmarcar(2);
    DialogoArchivo::ProximoNombre(Ruta(QStringLiteral("ventas.qrx")));
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0, 0});
    // Uses the button this time and not EligeArchivo, because going back to the menu after the
    // export is part of what is tested.
    m_ventana->cmdProceder->click();

    // Back in the main menu, the report of the export is there to keep.
    QVERIFY(m_ventana->cmdBoton[0]->isVisible());
    QVERIFY(m_ventana->cmdInforme[0]->isVisible());
    // Typed without extension; the report is read back below from the same name with ".pdf" added.
    DialogoArchivo::ProximoNombre(Ruta(QStringLiteral("informe de la exportación")));
    m_ventana->cmdInforme[0]->click();
    const QString texto = SoportePruebas::TextoDePdf(Ruta(QStringLiteral("informe de la exportación.pdf")));
    // These are regular expressions, since the spacing in text taken from a PDF is not fixed. The
    // path is escaped so that its dots and separators match literally.
    for (const QString &esperado :
         {QStringLiteral("Informe de exportación"), QStringLiteral("Ventas exportadas: 6 · Valores escritos cambiados: 0"),
          QStringLiteral("Archivo:\\s+%1").arg(QRegularExpression::escape(QDir::toNativeSeparators(Ruta(QStringLiteral("ventas.qrx"))))),
          QStringLiteral("Facturas\\s+4\\s"), QStringLiteral("Remisiones\\s+2\\s"), QStringLiteral("Todas\\s+6\\s")})
        QVERIFY2(texto.contains(QRegularExpression(esperado)), qPrintable(esperado + u'\n' + texto));

    // The export frame hides it; the menu shows it again.
    m_ventana->cmdBoton[0]->click();
    QVERIFY(!m_ventana->cmdInforme[0]->isVisible());
}

void PruebaMarcoExportar::DialogoCancelado()
{
    Busca(true, true, kMes, kFinMes, QString());
    // Moves the current folder away from the program's, so the check below shows that it is set
    // back even when the dialog is cancelled.
    QDir::setCurrent(m_carpeta->path());
    // An empty name stands for a cancelled dialog: no question follows and no file is written.
    DialogoArchivo::ProximoNombre(QString());
    QVERIFY(!clsExportar(*m_ventana).EligeArchivo());
    QVERIFY(MsgBoxSkn::Registrados().isEmpty());
    QCOMPARE(QDir::currentPath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QVERIFY(QDir(m_carpeta->path()).isEmpty());
    QVERIFY(m_ventana->cmdProceder->isVisible());
}

void PruebaMarcoExportar::ConfirmacionRechazada()
{
    Busca(true, true, kMes, kFinMes, QString());
    const QString ruta = Ruta(QStringLiteral("rechazada.qrx"));
    DialogoArchivo::ProximoNombre(ruta);
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::No});
    QVERIFY(!clsExportar(*m_ventana).EligeArchivo());
    // The question must be the only box; a refusal is neither an error nor a finished export.
    QCOMPARE(MsgBoxSkn::Registrados().size(), 1);
    QVERIFY(!QFileInfo::exists(ruta));
    // The label still shows the result of the search, not a count of exported sales.
    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("7 ventas encontradas, 7 marcadas"));
}

void PruebaMarcoExportar::NoSeGenera_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QStringList>("mencionados");

    // The folders in this path do not exist, so the file cannot be created there.
    QTest::newRow("carpeta en la que no se puede escribir")
        << QStringLiteral("no/existe/ventas.qrx") << QStringList{"no/existe/ventas.qrx"};
}

void PruebaMarcoExportar::NoSeGenera()
{
    QFETCH(QString, nombre);
    QFETCH(QStringList, mencionados);

    Busca(true, true, kMes, kFinMes, QString());
    // The cell is set directly, without MarcarDesmarcar, so the label is not counted again. That
    // is why it is still expected to say 7 marked at the end, with row 4 on "No".
    m_ventana->mfgVentas->SetTextMatrix(4, 7, QStringLiteral("No"));
    // All nine columns, marks and Ids included, to show that a failed export changes nothing in
    // the grid.
    const QStringList marcas = Renglones(9);
    const QString ruta = Ruta(nombre);
    DialogoArchivo::ProximoNombre(ruta);
    const bool exportado = clsExportar(*m_ventana).EligeArchivo();

    QVERIFY(!exportado);
    QVERIFY(m_ventana->isEnabled());
    QVERIFY(!QFileInfo::exists(ruta));
    // No file may be left behind, not even a hidden or partly written one.
    QCOMPARE(QDir(m_carpeta->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    const QList<Mensaje> mensajes = Mensajes();
    // The question comes first and the error second; the message that the file was generated must
    // not appear.
    QCOMPARE(mensajes.size(), 2);
    QCOMPARE(mensajes.last().titulo, QStringLiteral("Error"));
    QCOMPARE(mensajes.last().botones, 16);
    for (const QString &texto : mencionados)
        QVERIFY2(mensajes.last().texto.contains(texto), qPrintable(mensajes.last().texto));
    // The frame stays as it was.
    QCOMPARE(Renglones(9), marcas);
    QCOMPARE(m_ventana->lblCiclo->text(), QStringLiteral("7 ventas encontradas, 7 marcadas"));
    QVERIFY(!m_ventana->barCiclo->isVisible());
    QVERIFY(m_ventana->cmdProceder->isVisible());
}

// Supplies main with a QApplication, which the widgets need, and runs the slots. The .moc file is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PruebaMarcoExportar)
#include "PruebaMarcoExportar.moc"
