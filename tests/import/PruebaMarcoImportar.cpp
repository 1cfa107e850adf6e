// The import frame as the user drives it: the grid, the file dialog, the marker
// check and its messages, the confirmation, the run with its closing messages,
// and what the window looks like after a failed run.
#include "ArchivoVentas.h"
#include "MarcoDePrueba.h"
#include "ProgramaDePrueba.h"
#include "SoportePruebas.h"

#include "Apariencia.h"
#include "CorridaImportacion.h"
#include "DialogoArchivo.h"
#include "EtiquetaSoltar.h"
#include "MsgBoxSkn.h"
#include "RejaFlex.h"
#include "VentaLeida.h"
#include "clsImportar.h"
#include "frmInicial.h"
#include "frmOmitidos.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Valores = ArchivoVentas::Valores;

namespace {
const QString kPista = QStringLiteral("Puede arrastrar y soltar aquí el archivo del cual desea importar ventas");
// The count of three is written into the text, so this constant only fits files made by
// ArchivoDeTres.
const QString kConfirmacion =
    QStringLiteral("El archivo es correcto\r\nEl archivo tiene 3 ventas.\r\n¿Desea importar la información de las ventas?");

// Builds the closing message that a run should show. Each arg() call fills the lowest marker still
// left, so the order of the calls must follow %1 to %4.
QString Importadas(int leidas, int importadas, int yaEstaban, int conError)
{
    return QStringLiteral("Ventas importadas\r\n\r\nLeídas del archivo: %1\r\nImportadas: %2\r\n"
                          "Ya estaban en esta base de datos: %3\r\nRechazadas por un error: %4")
        .arg(leidas)
        .arg(importadas)
        .arg(yaEstaban)
        .arg(conError);
}

// With no additional tax, the total of this sale is 100.00 + 16.00 = 116.00. The id decides how
// the grid paints the row: 0 stands for a sale that was not imported, and a positive number for
// one that was.
VentaLeida Venta(TipoVenta tipo, const QString &serie, const QString &numero, qint32 id)
{
    VentaLeida venta;
    venta.tipo = tipo;
    venta.serie = serie;
    venta.numero = numero;
    venta.cliente = QStringLiteral("C0042");
    venta.fecha = QStringLiteral("08/10/2013");
    venta.subtotal = QStringLiteral("100.00");
    venta.iva = QStringLiteral("16.00");
    venta.impuestoAd = QStringLiteral("0");
    venta.nuevoId = id;
    return venta;
}

} // namespace

// Tests of the import frame against a real database. The database is made once for the class,
// while the window is opened before each test and closed after it. Message boxes and the file
// dialog are scripted: a test queues the answers first, drives the frame, then reads back what was
// shown.
class PruebaMarcoImportar : public QObject, public MarcoDePrueba
{
    Q_OBJECT

public:
    PruebaMarcoImportar() : MarcoDePrueba(1) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void Reja();
    void RenglonesDeLasVentas();
    void PreparaMarcoOtraVez();
    void ArchivosIncorrectos_data();
    void ArchivosIncorrectos();
    void ArchivoQueNoSeLee();
    void DialogoCancelado();
    void ConfirmacionRechazada();
    void ImportaDesdeElDialogo();
    void ImportaLoSoltado();
    void FallaMuestraErrorYNadaImportado();
    void ListaLoQueNoSeGuardo();
    void VentaRechazadaEnRojoConSuMotivo();
    void OtraCorridaNoHeredaRenglones();

private:
    // Path of the working copy, next to the test program. Tests only ask whether it exists,
    // because a run must remove it whether it succeeds or fails.
    QString Copia() const
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(CorridaImportacion::NombreCopia());
    }
    QString EscribeBytes(const QString &nombre, const QByteArray &bytes) const;
    // Two cash sales and a credit sale with `pagos` instalments.
    QString ArchivoDeTres(const QString &pagos) const;
    // In an accepted run, entry 0 is the confirmation and entry 1 the closing message. Tests rely
    // on this order when they read at(1).
    QList<MsgBoxSkn::Registro> Mensajes() const { return MsgBoxSkn::Registrados(); }
    QStringList Columna(int c) const;
    void CompruebaVentanaLibre() const;
};

void PruebaMarcoImportar::initTestCase()
{
    CreaBase(QStringLiteral("prueba_marco_importar"));
}

void PruebaMarcoImportar::cleanupTestCase()
{
    m_base.reset();
}

void PruebaMarcoImportar::init()
{
    Abre(true);
}

void PruebaMarcoImportar::cleanup()
{
    // The list of omissions is a window of its own and can outlive the step that opened it. One
    // left open would be found by a later test that expects exactly one such window, or none.
    for (frmOmitidos *omitidos : VentanasVisibles<frmOmitidos>())
        omitidos->close();
    Cierra();
    // Runs after each test, so a leftover copy is caught even in tests that do not look for it
    // themselves.
    QVERIFY(!QFile::exists(Copia()));
}

// Returns the path so that it can be passed straight to ValidaArchivo. QVERIFY cannot be used here
// because it returns without a value; qFatal ends the whole test program instead of going on with
// a missing file.
QString PruebaMarcoImportar::EscribeBytes(const QString &nombre, const QByteArray &bytes) const
{
    const QString ruta = Ruta(nombre);
    if (!SoportePruebas::EscribeBytes(ruta, bytes))
        qFatal("No se pudo escribir %s", qPrintable(ruta));
    return ruta;
}

// The invoices are A 15 and A 16, the latter without a detail line, and the remission is R 7.
// Tests pass "2" instalments for a file that imports whole and "0" for one whose remission is
// refused. The database must be open, as the file builder works from its connection.
QString PruebaMarcoImportar::ArchivoDeTres(const QString &pagos) const
{
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("15")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("16")))
        .Seccion(QStringLiteral("remisiones"))
        .Venta(ArchivoVentas::VentaCredito(QStringLiteral("R"), QStringLiteral("7"), pagos))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    return EscribeBytes(QStringLiteral("tres.qrx"), archivo.Bytes());
}

QStringList PruebaMarcoImportar::Columna(int c) const
{
    QStringList celdas;
    const RejaFlex &reja = *m_ventana->mfgLista;
    // Row 0 holds the headings, so item n of the result belongs to grid row n + 1. With no sales
    // listed the result is empty.
    for (int fila = 1; fila < reja.Rows(); ++fila)
        celdas << reja.TextMatrix(fila, c);
    return celdas;
}

// Checks that a finished run has given the window back: enabled, normal cursor, no working copy,
// no progress shown. A QVERIFY that fails here leaves only this function; the test is marked as
// failed, but the caller goes on with its next line.
void PruebaMarcoImportar::CompruebaVentanaLibre() const
{
    QVERIFY(m_ventana->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!QFile::exists(Copia()));
    QCOMPARE(m_ventana->Label6->text(), QString());
    QVERIFY(!m_ventana->barEstado->isVisible());
}

void PruebaMarcoImportar::Reja()
{
    const RejaFlex &reja = *m_ventana->mfgLista;
    QCOMPARE(reja.Cols(), 9);
    const QStringList titulos{"", "Docto.", "Número", "Cliente", "Fecha", "Subtotal", "I. V. A.", "Total", ""};
    const QList<int> anchos{700, 700, 1400, 1400, 1400, 1500, 1300, 1500};
    // -1 marks a column whose alignment is not checked; the loop below skips it.
    const QList<int> alineaciones{-1, 0, 7, 0, 7, 7, 7, 7};
    // Stops at 8 because the width and alignment lists have eight entries. The ninth column, which
    // holds the ids, has only its heading checked, after the loop.
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(reja.TextMatrix(0, c), titulos.at(c));
        QCOMPARE(reja.ColWidth(c), anchos.at(c));
        if (alineaciones.at(c) >= 0)
            QCOMPARE(reja.ColAlignment(c), alineaciones.at(c));
    }
    QCOMPARE(reja.TextMatrix(0, 8), QString());
}

// Feeds sales straight to MuestraVenta, without a file or a run, to check the formatting of a row
// by itself: a plain sale, the same sale with id 0, and one with large amounts and a bad date.
void PruebaMarcoImportar::RenglonesDeLasVentas()
{
    clsImportar importar(*m_ventana);
    VentaLeida grande = Venta(TipoVenta::Remision, QStringLiteral("Z"), QStringLiteral("9001"), 12);
    grande.subtotal = QStringLiteral("1234567.50");
    grande.iva = QStringLiteral("0.05");
    // This tax has no column of its own but must still enter the total: 1234567.50 + 0.05 + 100 =
    // 1,234,667.55.
    grande.impuestoAd = QStringLiteral("100");
    // A date that cannot be read leaves its cell blank and nothing more. The row is not painted
    // red, because its id is 12.
    grande.fecha = QStringLiteral("no es fecha");
    importar.MuestraVenta(Venta(TipoVenta::Factura, QStringLiteral("A"), QStringLiteral("15"), 7));
    // Checked before the second sale is added: the caption must mention red rows only once a sale
    // with id 0 has been listed.
    QCOMPARE(m_ventana->Label5->text(), QStringLiteral("Ventas leídas"));
    importar.MuestraVenta(Venta(TipoVenta::Factura, QStringLiteral("A"), QStringLiteral("15"), 0));
    importar.MuestraVenta(grande);

    const RejaFlex &reja = *m_ventana->mfgLista;
    QCOMPARE(reja.Rows(), 4);
    QCOMPARE(Columna(0), (QStringList{"1", "2", "3"}));
    QCOMPARE(Columna(1), (QStringList{"Fac.", "Fac.", "Rem."}));
    QCOMPARE(Columna(2), (QStringList{"A 15", "A 15", "Z 9001"}));
    QCOMPARE(Columna(3), (QStringList{"C0042", "C0042", "C0042"}));
    QCOMPARE(Columna(4), (QStringList{"08/oct/2013", "08/oct/2013", ""}));
    QCOMPARE(Columna(5), (QStringList{"100.00", "100.00", "1,234,567.50"}));
    QCOMPARE(Columna(6), (QStringList{"16.00", "16.00", "0.05"}));
    QCOMPARE(Columna(7), (QStringList{"116.00", "116.00", "1,234,667.55"}));
    QCOMPARE(Columna(8), (QStringList{"7", "0", "12"}));

    // The refused sale: columns 1 to 8 in light red, the number column as it was.
    const QColor rojo(255, 192, 192);
    QCOMPARE(Apariencia::Rechazo(), rojo);
    // Row 2 is the sale with id 0. Rows 1 and 3 are compared as well, so that colour spilling over
    // to a neighbour is noticed.
    for (int c = 1; c < 9; ++c) {
        QCOMPARE(reja.CellBackColor(2, c), rojo);
        QVERIFY(reja.CellBackColor(1, c) != rojo);
        QVERIFY(reja.CellBackColor(3, c) != rojo);
    }
    QVERIFY(reja.CellBackColor(2, 0) != rojo);
    QCOMPARE(m_ventana->Label5->text(), QStringLiteral("Ventas leídas (renglón en ROJO=venta no importada)"));
}

void PruebaMarcoImportar::PreparaMarcoOtraVez()
{
    // One answer for each box, in the order they appear: yes to the confirmation, then the reply
    // to the closing message.
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    QVERIFY(clsImportar(*m_ventana).ValidaArchivo(ArchivoDeTres(QStringLiteral("2"))));
    // After a good import the label refuses drops. This is the state that leaving and reopening
    // the frame must undo, so it is confirmed first; otherwise the checks below could pass without
    // any reset.
    QVERIFY(!m_ventana->lblArchivo->acceptDrops());
    m_ventana->cmdRegresar->click();
    m_ventana->cmdBoton[1]->click();

    QVERIFY(m_ventana->frmMarco[1]->isVisible());
    QVERIFY(!m_ventana->Label5->isVisible());
    QCOMPARE(m_ventana->Label5->text(), QStringLiteral("Ventas leídas"));
    QVERIFY(!m_ventana->mfgLista->isVisible());
    QVERIFY(m_ventana->cmdRegresar->isVisible());
    QCOMPARE(m_ventana->lblArchivo->text(), kPista);
    QVERIFY(m_ventana->lblArchivo->acceptDrops());
    QVERIFY(m_ventana->cmdArchivo->isEnabled());
    QCOMPARE(QApplication::focusWidget(), m_ventana->cmdArchivo);
}

// Each row breaks one rule of the markers: the start marker must be the very first bytes of the
// file and alone on its line, and the end marker must be present with its exact capitals.
void PruebaMarcoImportar::ArchivosIncorrectos_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray inicio = QByteArrayLiteral("\xA0qRX\xA0");
    const QByteArray fin = QByteArrayLiteral("\xA0Qrx\xA0");
    // The literal is split in two because f, a and c are hexadecimal digits: written as one, the
    // escape would swallow them and no longer be the single byte A0.
    const QByteArray seccion = QByteArrayLiteral("\xA0" "facturas\xA0");
    QTest::newRow("marca de inicio tras una marca de orden de bytes") << "\xEF\xBB\xBF" + inicio + "\r\n" + fin + "\r\n";
    QTest::newRow("marca de inicio seguida de un blanco") << inicio + " \r\n" + fin + "\r\n";
    QTest::newRow("solo la marca de inicio") << inicio + "\r\n";
    QTest::newRow("vacío") << QByteArray();
    QTest::newRow("la sección no es la marca de fin") << inicio + "\r\n" + seccion + "\r\n";
    QTest::newRow("marca de fin en otras mayúsculas") << inicio + "\r\n\xA0qrx\xA0\r\n";
}

void PruebaMarcoImportar::ArchivosIncorrectos()
{
    QFETCH(QByteArray, bytes);
    const QString ruta = EscribeBytes(QStringLiteral("incorrecto.qrx"), bytes);
    QVERIFY(!clsImportar(*m_ventana).ValidaArchivo(ruta));
    const QString nativa = QDir::toNativeSeparators(ruta);
    // The label shows the chosen path even though the file was turned down.
    QCOMPARE(m_ventana->lblArchivo->text(), nativa);
    const QList<MsgBoxSkn::Registro> mensajes = Mensajes();
    // Exactly one message means that the confirmation was never reached. Drops stay enabled,
    // checked at the end, so the user can try another file.
    QCOMPARE(mensajes.size(), 1);
    QCOMPARE(mensajes.at(0).mensaje, QStringLiteral("El archivo \"%1\"\r\nEs incorrecto").arg(nativa));
    QCOMPARE(mensajes.at(0).titulo, QStringLiteral("Error"));
    QCOMPARE(mensajes.at(0).botones, 16);
    QVERIFY(m_ventana->lblArchivo->acceptDrops());
}

void PruebaMarcoImportar::ArchivoQueNoSeLee()
{
    // Nothing is written at this path. A file that cannot be opened must get its own wording, not
    // the one for wrong markers.
    const QString ruta = Ruta(QStringLiteral("no_existe.qrx"));
    QVERIFY(!clsImportar(*m_ventana).ValidaArchivo(ruta));
    const QList<MsgBoxSkn::Registro> mensajes = Mensajes();
    QCOMPARE(mensajes.size(), 1);
    QCOMPARE(mensajes.at(0).mensaje,
             QStringLiteral("El archivo \"%1\"\r\nNo se puede leer").arg(QDir::toNativeSeparators(ruta)));
    QCOMPARE(mensajes.at(0).titulo, QStringLiteral("Error"));
}

void PruebaMarcoImportar::DialogoCancelado()
{
    // Moves the current folder away first. Without this the check below could pass simply because
    // the program had started in its own folder; now it proves that EligeArchivo sets the folder,
    // even when the dialog is cancelled.
    QDir::setCurrent(m_carpeta->path());
    DialogoArchivo::ProximoNombre(QString());
    QVERIFY(!clsImportar(*m_ventana).EligeArchivo());
    QCOMPARE(QDir::currentPath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QVERIFY(Mensajes().isEmpty());
    const QList<DialogoArchivo::Registro> dialogos = DialogoArchivo::Registrados();
    QCOMPARE(dialogos.size(), 1);
    QCOMPARE(dialogos.at(0).titulo, QStringLiteral("Elija el archivo para importar ventas"));
    QCOMPARE(dialogos.at(0).filtro, QStringLiteral("Archivos de ventas (*.qrx)|*.qrx|Todos los archivos (*.*)|*.*"));
    QVERIFY(!dialogos.at(0).guardar);
    QVERIFY(m_ventana->cmdArchivo->isEnabled());
}

void PruebaMarcoImportar::ConfirmacionRechazada()
{
    // Answering no makes ValidaArchivo return false, just as a bad file does, but without an error
    // box: the only message is the question itself, nothing is stored and the label still takes
    // drops.
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::No});
    QVERIFY(!clsImportar(*m_ventana).ValidaArchivo(ArchivoDeTres(QStringLiteral("2"))));
    const QList<MsgBoxSkn::Registro> mensajes = Mensajes();
    QCOMPARE(mensajes.size(), 1);
    QCOMPARE(mensajes.at(0).mensaje, kConfirmacion);
    QCOMPARE(mensajes.at(0).titulo, QStringLiteral("Importar ventas"));
    QCOMPARE(mensajes.at(0).botones, 4 + 32 + 256);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 0);
    QVERIFY(m_ventana->lblArchivo->acceptDrops());
}

void PruebaMarcoImportar::ImportaDesdeElDialogo()
{
    const QString ruta = ArchivoDeTres(QStringLiteral("2"));
    QFile leido(ruta);
    QVERIFY(leido.open(QIODevice::ReadOnly));
    const QByteArray original = leido.readAll();
    // The same QFile is opened again after the run to compare the contents, and open() fails on a
    // file that is already open.
    leido.close();
    DialogoArchivo::ProximoNombre(ruta);
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    // The click goes through the whole path: dialog, marker check, confirmation, run and closing
    // message. The boxes are answered from the queue, so all of it has finished when click()
    // returns.
    m_ventana->cmdArchivo->click();

    const QList<MsgBoxSkn::Registro> mensajes = Mensajes();
    QCOMPARE(mensajes.size(), 2);
    QCOMPARE(mensajes.at(0).mensaje, kConfirmacion);
    QCOMPARE(mensajes.at(1).mensaje, Importadas(3, 3, 0, 0));
    QCOMPARE(mensajes.at(1).titulo, QStringLiteral("Listo"));
    QCOMPARE(mensajes.at(1).botones, 64);
    QVERIFY(!m_ventana->cmdArchivo->isEnabled());
    QVERIFY(!m_ventana->lblArchivo->acceptDrops());
    QCOMPARE(m_ventana->lblArchivo->text(), QDir::toNativeSeparators(ruta));
    QCOMPARE(QApplication::focusWidget(), m_ventana->mfgLista);
    QVERIFY(m_ventana->mfgLista->isVisible());
    QVERIFY(m_ventana->Label5->isVisible());
    CompruebaVentanaLibre();

    // Stored and posted before the closing message, the chosen file untouched.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("FolioPago IS NOT NULL")), 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("remisiones"), QStringLiteral("FolioPago IS NOT NULL")), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("cxc")), 2);
    QVERIFY(leido.open(QIODevice::ReadOnly));
    QCOMPARE(leido.readAll(), original);
    QCOMPARE(Columna(1), (QStringList{"Fac.", "Fac.", "Rem."}));
    QCOMPARE(Columna(2), (QStringList{"A 15", "A 16", "R 7"}));
    // The actual ids depend on the database, so only their sign is checked: positive means stored.
    for (const QString &id : Columna(8))
        QVERIFY(id.toInt() > 0);
    QCOMPARE(m_ventana->mfgLista->Row(), 1);
    // With nothing left out, the window that lists omissions must not open.
    QVERIFY(VentanasVisibles<frmOmitidos>().isEmpty());
}

void PruebaMarcoImportar::ImportaLoSoltado()
{
    // Only series and number are filled in, which is enough for A 16 in the file to count as
    // already present. The file then gives 2 imported + 1 present = 3 read.
    QVERIFY(m_base->Ejecuta(QStringLiteral("INSERT INTO facturas (Serie, Factura) VALUES ('A', 16)")));
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    // Emits the label's signal directly in place of a real drag and drop, so this covers what the
    // window does with the dropped path, not how the label accepts it.
    Q_EMIT m_ventana->lblArchivo->ArchivosSoltados({ArchivoDeTres(QStringLiteral("2"))});
    QCOMPARE(Mensajes().size(), 2);
    QCOMPARE(Mensajes().at(1).mensaje, Importadas(3, 2, 1, 0));
    QVERIFY(!m_ventana->cmdArchivo->isEnabled());
    // Item 1 is A 16. A sale that was already there also gets id 0, so it turns the caption to the
    // red-row wording although nothing was refused.
    QCOMPARE(Columna(8).at(1), QStringLiteral("0"));
    QCOMPARE(m_ventana->Label5->text(), QStringLiteral("Ventas leídas (renglón en ROJO=venta no importada)"));
    // The row inserted above plus A 15. A count of 3 would mean that A 16 had been stored twice.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 2);
}

void PruebaMarcoImportar::FallaMuestraErrorYNadaImportado()
{
    // Taken before the run and compared at the end with 0: it shows that the table started out
    // empty, so the zero counts after the failure do mean that the base is as it was.
    const QString huellaAntes = m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM facturas")).toString();
    // The server cannot write (as with a full disk): no sale's own fault, the run is undone.
    QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TRIGGER cxc_llena BEFORE INSERT ON cxc FOR EACH ROW SIGNAL SQLSTATE "
                                           "'HY000' SET MYSQL_ERRNO = 1114, MESSAGE_TEXT = 'The table cxc is full'")));
    // The confirmation still comes first, because the markers are right; the failure only shows
    // once the run writes to the table with the trigger.
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    QVERIFY(!clsImportar(*m_ventana).ValidaArchivo(ArchivoDeTres(QStringLiteral("2"))));

    const QList<MsgBoxSkn::Registro> mensajes = Mensajes();
    QCOMPARE(mensajes.size(), 2);
    QCOMPARE(mensajes.at(1).titulo, QStringLiteral("Error"));
    QCOMPARE(mensajes.at(1).botones, 16);
    QVERIFY2(mensajes.at(1).mensaje.startsWith(
                 QStringLiteral("No se importó ninguna venta: la base de datos quedó como estaba.")),
             qPrintable(mensajes.at(1).mensaje));
    // The server's own text must reach the user, since the opening sentence alone does not say why
    // the run failed.
    QVERIFY2(mensajes.at(1).mensaje.contains(QStringLiteral("cxc is full")), qPrintable(mensajes.at(1).mensaje));
    CompruebaVentanaLibre();
    QVERIFY(m_ventana->cmdArchivo->isEnabled());

    // The grid lists the three sales read, none of them as imported.
    QCOMPARE(m_ventana->mfgLista->Rows(), 4);
    // Once the run is undone, no row may keep an id, since it would point to a sale that is not in
    // the database.
    QCOMPARE(Columna(8), (QStringList{"0", "0", "0"}));
    for (int fila = 1; fila < 4; ++fila)
        QCOMPARE(m_ventana->mfgLista->CellBackColor(fila, 1), Apariencia::Rechazo());
    QCOMPARE(m_ventana->Label5->text(), QStringLiteral("Ventas leídas (renglón en ROJO=venta no importada)"));
    // Covers documents, details, customers and the account tables, so a rollback that missed any
    // of them would show up here.
    for (const char *tabla : {"facturas", "facturasdetalle", "remisiones", "remisionesdetalle", "clientes", "edoctacli",
                              "cxc", "anexopagosctes", "saldoscli"})
        QCOMPARE(m_base->Cuenta(QLatin1String(tabla)), 0);
    QCOMPARE(huellaAntes, QStringLiteral("0"));
}

// A sale refused while posting, after it was listed: its row turns red with Id 0,
// the others stay imported, and the list window gives its reason.
void PruebaMarcoImportar::VentaRechazadaEnRojoConSuMotivo()
{
    // Zero instalments make the credit sale fail on its own. Unlike the full table in
    // FallaMuestraErrorYNadaImportado, this does not undo the run: ValidaArchivo returns true and
    // the two invoices stay.
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    QVERIFY(clsImportar(*m_ventana).ValidaArchivo(ArchivoDeTres(QStringLiteral("0"))));
    // Only the start is compared, so the message may carry more text after the four counts, which
    // here are 2 imported + 1 refused = 3 read.
    QVERIFY2(Mensajes().at(1).mensaje.startsWith(Importadas(3, 2, 0, 1)), qPrintable(Mensajes().at(1).mensaje));
    const QStringList ids = Columna(8);
    QVERIFY(ids.at(0).toInt() > 0 && ids.at(1).toInt() > 0);
    QCOMPARE(ids.at(2), QStringLiteral("0"));
    // Grid row 3 is item 2 of the column lists, the remission R 7.
    QCOMPARE(m_ventana->mfgLista->CellBackColor(3, 1), Apariencia::Rechazo());
    QVERIFY(m_ventana->mfgLista->CellBackColor(1, 1) != Apariencia::Rechazo());
    // The refused sale must not leave its own record behind, even though the rest of the run is
    // kept.
    QCOMPARE(m_base->Cuenta(QStringLiteral("remisiones")), 0);

    const QList<frmOmitidos *> ventanas = VentanasVisibles<frmOmitidos>();
    QCOMPARE(ventanas.size(), 1);
    const QTableWidget *tabla = ventanas.at(0)->mfgOmitidos;
    QCOMPARE(tabla->rowCount(), 1);
    QCOMPARE(tabla->item(0, 0)->text(), QStringLiteral("3: remisión R 7"));
    // The last column holds the reason. Only the field's name is looked for, so the wording around
    // it can change.
    QVERIFY2(tabla->item(0, 4)->text().contains(QStringLiteral("Pagos")), qPrintable(tabla->item(0, 4)->text()));
}

void PruebaMarcoImportar::ListaLoQueNoSeGuardo()
{
    ArchivoVentas archivo(m_base->Conexion());
    // Adds a field that the table does not have. The fault lies in the file's list of fields and
    // not in one sale, so it is reported once, for all of them.
    archivo.Campos(0) << QStringLiteral("NoExiste");
    Valores venta = ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("15"));
    // Not a usable date. The value is left out and listed, but the sale itself is still imported,
    // which is why the closing message counts no error.
    venta[QStringLiteral("Modificado")] = QStringLiteral("ayer");
    archivo.Seccion(QStringLiteral("facturas")).Venta(venta);
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    QVERIFY(clsImportar(*m_ventana).ValidaArchivo(EscribeBytes(QStringLiteral("omisiones.qrx"), archivo.Bytes())));
    QCOMPARE(Mensajes().at(1).mensaje, Importadas(1, 1, 0, 0));

    const QList<frmOmitidos *> ventanas = VentanasVisibles<frmOmitidos>();
    QCOMPARE(ventanas.size(), 1);
    const QTableWidget *tabla = ventanas.at(0)->mfgOmitidos;
    QCOMPARE(tabla->rowCount(), 2);
    QStringList renglones;
    for (int fila = 0; fila < tabla->rowCount(); ++fila) {
        QStringList celdas;
        // The first four columns are compared exactly: sale, table, field and value. The fifth,
        // the reason, only has to say something.
        for (int c = 0; c < 4; ++c)
            celdas << tabla->item(fila, c)->text();
        renglones << celdas.join(QLatin1Char('|'));
        QVERIFY(!tabla->item(fila, 4)->text().isEmpty());
    }
    // The missing field comes first and has an empty value, since it belongs to no sale; the bad
    // value names the sale by its position and number.
    QCOMPARE(renglones, (QStringList{"todas|facturas|NoExiste|", "1: factura A 15|facturas|Modificado|ayer"}));
}

void PruebaMarcoImportar::OtraCorridaNoHeredaRenglones()
{
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    QVERIFY(clsImportar(*m_ventana).ValidaArchivo(ArchivoDeTres(QStringLiteral("2"))));
    QCOMPARE(m_ventana->mfgLista->Rows(), 4);
    m_ventana->cmdRegresar->click();
    m_ventana->cmdBoton[1]->click();

    // A file whose first list has no valid count fails before any record.
    QByteArray roto = ArchivoVentas(m_base->Conexion()).Bytes();
    // The x lands where the count should be. replace() changes nothing if the text is not found,
    // so this depends on how ArchivoVentas writes its lists; the markers stay intact and the
    // confirmation is still asked.
    roto.replace("\"facturas\",", "\"facturas\",x");
    // Drops the two messages of the first run; otherwise at(1) below would read the earlier
    // closing message instead of the error.
    MsgBoxSkn::Limpia();
    MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si, 0});
    QVERIFY(!clsImportar(*m_ventana).ValidaArchivo(EscribeBytes(QStringLiteral("roto.qrx"), roto)));
    QCOMPARE(Mensajes().at(1).titulo, QStringLiteral("Error"));
    // One row is the heading alone: the three sales of the first run are gone, even though the
    // second run failed before listing any of its own.
    QCOMPARE(m_ventana->mfgLista->Rows(), 1);
    // A 15 and A 16 from the first run. The failed run undoes its own work only, not what an
    // earlier one stored.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 2);
}

QTEST_MAIN(PruebaMarcoImportar)
#include "PruebaMarcoImportar.moc"
