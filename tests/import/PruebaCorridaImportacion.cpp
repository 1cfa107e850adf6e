// The whole import run on the real server: copy, repair, lists, records, posting,
// one transaction. A run either stores and posts every new sale of the file or
// leaves every table as it was.
#include "ArchivoVentas.h"
#include "BasesDD.h"
#include "CargaPrueba.h"
#include "CorridaImportacion.h"
#include "EscritorVentas.h"
#include "Movimientos.h"
#include "SoportePruebas.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <future>
#include <memory>
#include <thread>

using Valores = ArchivoVentas::Valores;

namespace {
// A sale of one line with the date, subtotal (no IVA) and payment form given.
void AgregaVentaDeUnaPartida(ArchivoVentas &archivo, const QString &serie, const QString &numero, const QString &pagos,
                             const QString &cliente, const QString &fecha, const QString &subtotal, const QString &formaPago)
{
    // The credit sale serves as a base whose values are then overwritten. The payment form comes
    // last, so "E" makes a cash sale of it while the instalments stay as passed. IVA is set to 0
    // so that the amounts of a case are the ones written in its row, with no tax to add when
    // reading it.
    Valores valores = ArchivoVentas::VentaCredito(serie, numero, pagos, cliente);
    valores[QStringLiteral("Fecha")] = fecha;
    valores[QStringLiteral("Subtotal")] = subtotal;
    valores[QStringLiteral("IVA")] = QStringLiteral("0");
    valores[QStringLiteral("FormaPago")] = formaPago;
    archivo.Venta(valores).Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
}

// Notices as a window takes them: every one must come from the thread running the import.
class AvisosDeUnHilo : public AvisosGuardados
{
public:
    // Both overrides note the calling thread first and then pass the notice on, so the lists that
    // the base class keeps are filled here as in the other tests.
    void Estado(const QString &texto) override
    {
        Anota();
        AvisosGuardados::Estado(texto);
    }
    // Progress arrives as a pair, done and total. The total of the first pair is kept apart
    // because later notices overwrite or follow it, and the test needs the one from the start of
    // the run.
    void Avance(qint64 hecho, qint64 total) override
    {
        Anota();
        // -1 means that no progress has come yet, a value no real total has. After the first
        // notice the condition is false and the stored total stays.
        if (primerTotal < 0)
            primerTotal = total;
        AvisosGuardados::Avance(hecho, total);
    }

    // The count is compared once the run is over. A QCOMPARE inside a notice would only return
    // from that notice, and the import would carry on as if nothing had happened.
    int ajenos = 0;   // notices from another thread
    qint64 primerTotal = -1;   // of the first progress notice: the copy's repair

private:
    void Anota()
    {
        if (QThread::currentThread() != m_hilo)
            ++ajenos;
    }
    // The thread is taken when the object is built, so the object has to be created in the same
    // thread that calls Ejecuta. Built elsewhere, it would count the right notices as foreign.
    QThread *const m_hilo = QThread::currentThread();
};
} // namespace

// The tests share one database connection and one temporary folder for the whole class, while
// tables are rebuilt by init(). What a test changes in the session, such as sql_mode or the lock
// wait, is not undone by init(), so the test that changes it has to put it back itself.
class PruebaCorridaImportacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name. A slot ending in _data fills the table for the slot of
    // the same name, which then runs once per row, and init() runs before each of those rows, so a
    // row never sees the tables left by the one before.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void ImportaYContabiliza();
    void ComillasReparadasEnLaCopia();
    void FallaAlContabilizarNoDejaNada();
    void VentaMalaSeRechazaSola();
    void ArchivoRotoNoDejaNada_data();
    void ArchivoRotoNoDejaNada();
    void FallaEnUnLadoDetieneAlOtro_data();
    void FallaEnUnLadoDetieneAlOtro();
    void RegistroDanadoTrasVariosLotes_data();
    void RegistroDanadoTrasVariosLotes();
    void CopiaQueNoSePuedeEscribir();
    void CopiaViejaSeReemplaza();
    void EnsayoNoDejaNada();
    void DeUnaBaseAOtra();
    void DestinoDeOtraInstalacion_data();
    void DestinoDeOtraInstalacion();
    void SerieYNumeroPorNombre();
    void SaldosSinLlaveUnica();
    void SaldosComoAlRecorrerlos_data();
    void SaldosComoAlRecorrerlos();
    void FechasDeLosClientes_data();
    void FechasDeLosClientes();
    void FoliosEnElOrdenDeLaLista_data();
    void FoliosEnElOrdenDeLaLista();
    void FilaRechazadaConElLoteSiguienteListo_data();
    void FilaRechazadaConElLoteSiguienteListo();
    void TablasSinTransacciones();
    void FallaDelArchivoAntesQueLaDeLaConexion_data();
    void FallaDelArchivoAntesQueLaDeLaConexion();
    void BloqueoQueSeLibera();
    void InterbloqueoConOtraConexion();

private:
    QString Ruta(const QString &nombre) const { return m_carpeta->filePath(nombre); }
    // The working copy has the same path in nearly every test. A copy left behind by one run would
    // be met by the next, which is why many tests end by checking that this file is gone.
    QString Copia() const { return Ruta(CorridaImportacion::NombreCopia()); }
    // CHECKSUM TABLE of every table but the counters, which may advance.
    QMap<QString, qlonglong> Huella(const BaseDePrueba &base) const;
    bool Importa(const ArchivoVentas &archivo, ResultadoImportacion *resultado, AvisosGuardados *avisos,
                 QString *error, bool prueba = false);

    // Held by pointer because the database can only be made once the regional settings are fixed,
    // in initTestCase(), and is dropped in cleanupTestCase() before the object itself goes.
    std::unique_ptr<BaseDePrueba> m_base;
    std::unique_ptr<QTemporaryDir> m_carpeta;
};

void PruebaCorridaImportacion::initTestCase()
{
    // The region is fixed before anything else. The files carry dates such as 08/10/2013, and with
    // another locale day and month could be read the other way round.
    SoportePruebas::FijaRegion();
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_corrida_importacion"));
    m_carpeta = std::make_unique<QTemporaryDir>();
    QVERIFY(m_carpeta->isValid());
}

// Starts each row from the bare schema: every table found is dropped and the script is loaded
// again. Dropping the tables also takes away the triggers, altered columns, engines and extra
// tables of the previous test. Two tests call it by hand as well, to import a second file on an
// empty destination and compare the results.
void PruebaCorridaImportacion::init()
{
    QSqlDatabase db = m_base->Conexion();
    QSqlQuery consulta(db);
    QVERIFY(consulta.exec(QStringLiteral("SHOW TABLES")));
    QStringList tablas;
    while (consulta.next())
        tablas << QStringLiteral("`%1`").arg(consulta.value(0).toString());
    // With no tables the list is empty and DROP TABLE followed by nothing is a syntax error, so
    // the statement is sent only when there is something to drop.
    if (!tablas.isEmpty())
        QVERIFY(m_base->Ejecuta(QStringLiteral("DROP TABLE ") + tablas.join(QLatin1Char(','))));
    QString error;
    // EXPIMP_SQL_DIR is a string literal given by the build. The compiler joins it with the file
    // name next to it, so it has to be defined with its quotes.
    QVERIFY2(SoportePruebas::CargaScript(db, QStringLiteral(EXPIMP_SQL_DIR "/esquema.sql"), &error), qPrintable(error));
}

// Qt Test calls this even when initTestCase() failed half way. Resetting a pointer that was never
// filled does nothing, so no check is needed here.
void PruebaCorridaImportacion::cleanupTestCase()
{
    m_base.reset();
}

// A fingerprint of the stored rows, table name to checksum. Two equal maps mean the same tables
// with the same contents, which is how the tests show that a failed or trial run left nothing.
// Take the first one after the test's own preparation and before the import, otherwise the
// preparation itself shows up as a difference.
QMap<QString, qlonglong> PruebaCorridaImportacion::Huella(const BaseDePrueba &base) const
{
    QMap<QString, qlonglong> huella;
    QSqlQuery tablas(base.Conexion());
    tablas.exec(QStringLiteral("SHOW TABLES"));
    while (tablas.next()) {
        const QString tabla = tablas.value(0).toString();
        if (tabla == QLatin1String("contadores"))
            continue;
        // CHECKSUM TABLE answers one row with the table's name and its checksum, hence row 0,
        // column 1. The value() calls give a default for a missing row or column instead of
        // failing an assertion, so a table without an answer enters the map as 0.
        huella.insert(tabla, base.Filas(QStringLiteral("CHECKSUM TABLE `%1`").arg(tabla)).value(0).value(1).toLongLong());
    }
    return huella;
}

// Writes the file under a fixed name and runs one import on the shared connection. The return
// value and the message are handed back unjudged, because some tests expect the run to fail. A
// null avisos is allowed, and prueba asks for a trial run that counts the sales but stores none.
bool PruebaCorridaImportacion::Importa(const ArchivoVentas &archivo, ResultadoImportacion *resultado,
                                       AvisosGuardados *avisos, QString *error, bool prueba)
{
    const QString ruta = Ruta(QStringLiteral("ventas.qrx"));
    archivo.Escribe(ruta);
    CorridaImportacion corrida;
    // A new CorridaImportacion is made for each call, so its message belongs to this run alone. It
    // is copied out on the next line because the object ends with the function.
    const bool hecha = corrida.Ejecuta(ruta, Copia(), m_base->Conexion(), avisos, prueba, resultado);
    *error = corrida.Error();
    return hecha;
}

// The plain good case, with both kinds of sale and both forms of payment. The numbers checked
// below follow from three sales: invoice A 1 in cash, invoice A 2 on credit in 3 instalments, and
// R 1 in cash in the other table and for another customer.
void PruebaCorridaImportacion::ImportaYContabiliza()
{
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("3")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Seccion(QStringLiteral("remisiones"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("C002")));
    const QString ruta = Ruta(QStringLiteral("ventas.qrx"));
    archivo.Escribe(ruta);
    // The bytes are kept so that the source file can be compared after the run. Repairs belong in
    // the working copy, and the file the user chose has to come out unchanged.
    const QByteArray original = archivo.Bytes();

    AvisosGuardados avisos;
    ResultadoImportacion resultado;
    CorridaImportacion corrida;
    QVERIFY2(corrida.Ejecuta(ruta, Copia(), m_base->Conexion(), &avisos, false, &resultado), qPrintable(corrida.Error()));

    QCOMPARE(resultado.leidas, 3);
    QCOMPARE(resultado.importadas, 3);
    QCOMPARE(resultado.rechazadas, 0);
    // FolioPago is filled in by the posting, so a row that has it was posted and not just stored.
    // The cash sale in remisiones must also end with a balance of 0, since its payment is entered
    // along with its charge.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("FolioPago IS NOT NULL")), 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("remisiones"), QStringLiteral("FolioPago IS NOT NULL AND Saldo = 0")), 1);
    // The three receivables all come from A 2, one for each of its 3 instalments. The two cash
    // sales add none.
    QCOMPARE(m_base->Cuenta(QStringLiteral("cxc")), 3);
    // A 1 and A 2 share customer C001 and R 1 belongs to C002, so three sales create two
    // customers. A third row would mean that a customer had been created once per sale.
    QCOMPARE(m_base->Cuenta(QStringLiteral("clientes")), 2);
    QVERIFY(!QFile::exists(Copia()));
    QFile leido(ruta);
    QVERIFY(leido.open(QIODevice::ReadOnly));
    QCOMPARE(leido.readAll(), original);

    QVERIFY(avisos.estados.contains(QStringLiteral("Comprobando integridad en los datos...")));
    // The texts are pinned word for word. The total they show is 4 for three sales, one more than
    // the number of sales, and that too is part of what is expected.
    const QStringList pase{QStringLiteral("Procesando ventas, renglón 1 de 4..."),
                           QStringLiteral("Procesando ventas, renglón 2 de 4..."),
                           QStringLiteral("Procesando ventas, renglón 3 de 4...")};
    // indexOf gives -1 when the text is missing, and mid() from there would not compare the
    // intended part. Asking for more than 0 also requires that some other status came before the
    // posting pass.
    const qsizetype inicio = avisos.estados.indexOf(pase.first());
    QVERIFY(inicio > 0);
    QCOMPARE(avisos.estados.mid(inicio, 3), pase);
    // The last status is an empty text, which leaves a window's status line blank at the end. The
    // failing run further down checks the same, so it holds on both ways out.
    QCOMPARE(avisos.estados.last(), QString());
    QCOMPARE(avisos.contabilizaciones, 1);
    QCOMPARE(avisos.revertidas, 0);
    QCOMPARE(avisos.leidas.size(), 3);
    // The same file again: every sale is there already, nothing is posted twice.
    ResultadoImportacion otra;
    // The same CorridaImportacion runs twice, so nothing of the first run may linger in it. Sales
    // that are already there count in rechazadas: 3 of 3 here, with importadas at 0 and the
    // receivables still at 3. This call also covers a run without notices.
    QVERIFY2(corrida.Ejecuta(ruta, Copia(), m_base->Conexion(), nullptr, false, &otra), qPrintable(corrida.Error()));
    QCOMPARE(otra.rechazadas, 3);
    QCOMPARE(otra.importadas, 0);
    QCOMPARE(m_base->Cuenta(QStringLiteral("cxc")), 3);
}

// The same text goes into a header value and a detail value, and the two are expected to end
// differently. In the header the pair of quotes before the blank is stored as two acute accents,
// while the description of the detail holds double quotes. A change to the repair has to keep both
// results.
void PruebaCorridaImportacion::ComillasReparadasEnLaCopia()
{
    // Two double quotes and a blank inside a value travel as they are; the
    // repair of the copy keeps them in the value.
    Valores venta = ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1"));
    venta[QStringLiteral("Observaciones")] = QStringLiteral("Tubo de 1\"\" x 6 m");
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(venta)
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1"), QStringLiteral("Tubo de 1\"\" x 6 m")));
    ResultadoImportacion resultado;
    QString error;
    QVERIFY2(Importa(archivo, &resultado, nullptr, &error), qPrintable(error));
    // The accents in the expected text are U+00B4, the character whose Latin-1 byte is B4. One
    // byte replaces one byte, so the repair can change the copy without moving anything that
    // follows.
    QCOMPARE(m_base->Valor(QStringLiteral("SELECT Observaciones FROM facturas")).toString(),
             QStringLiteral("Tubo de 1\u00B4\u00B4 x 6 m"));
    QCOMPARE(m_base->Valor(QStringLiteral("SELECT Descripcion FROM facturasdetalle")).toString(),
             QStringLiteral("Tubo de 1\"\" x 6 m"));
}

// A failure of the server in the middle of the posting has to undo the whole run, unlike a sale
// that is wrong by itself. The cash sale comes first because it needs no receivable; the credit
// sale after it is the one that meets the trigger.
void PruebaCorridaImportacion::FallaAlContabilizarNoDejaNada()
{
    // A row that was there before gives the fingerprint something to protect. With facturas empty,
    // a run that wiped the table instead of rolling back would look the same as one that left it
    // alone.
    QVERIFY(m_base->Ejecuta(QStringLiteral("INSERT INTO facturas (Serie, Factura, Cliente) VALUES ('Z', 1, 'C009')")));
    const QMap<QString, qlonglong> antes = Huella(*m_base);
    // The server cannot write (as with a full disk): no sale's own fault.
    QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TRIGGER cxc_llena BEFORE INSERT ON cxc FOR EACH ROW SIGNAL SQLSTATE "
                                           "'HY000' SET MYSQL_ERRNO = 1114, MESSAGE_TEXT = 'The table cxc is full'")));
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("2")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));

    AvisosGuardados avisos;
    ResultadoImportacion resultado;
    QString error;
    QVERIFY(!Importa(archivo, &resultado, &avisos, &error));
    // The message has two parts that matter to the user, first that nothing was stored and then
    // the server's own words. Both are checked, since either alone would leave out the outcome or
    // the cause.
    QVERIFY2(error.startsWith(QStringLiteral("No se importó ninguna venta: la base de datos quedó como estaba.")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("cxc is full")), qPrintable(error));
    QVERIFY(m_base->Ejecuta(QStringLiteral("DROP TRIGGER cxc_llena")));
    QCOMPARE(Huella(*m_base), antes);
    QCOMPARE(resultado.importadas, 0);
    // The list of sales read survives the rollback so that the user can still be shown what the
    // file held. The new Ids must not: a sale that kept one would point at a row that no longer
    // exists.
    QCOMPARE(resultado.ventas.size(), 2);
    for (const VentaLeida &venta : std::as_const(resultado.ventas))
        QCOMPARE(venta.nuevoId, 0);
    // One rollback, one notice of it. The good runs expect 0 here, so together they show that the
    // notice is tied to the undoing and not to the end of a run.
    QCOMPARE(avisos.revertidas, 1);
    QCOMPARE(avisos.estados.last(), QString());
    QVERIFY(!QFile::exists(Copia()));
}

// One sale that cannot be posted is refused alone, with nothing of it left; the
// others end as if it had not been in the file.
void PruebaCorridaImportacion::VentaMalaSeRechazaSola()
{
    // Builds the file with or without the bad sale from the same code, so the two files differ in
    // nothing else. The bad one is on credit with 0 instalments, and its customer C077 appears
    // nowhere else, which makes any trace of it easy to look for.
    auto archivoCon = [&](bool conMala) {
        ArchivoVentas archivo(m_base->Conexion());
        archivo.Seccion(QStringLiteral("facturas"))
            .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")))
            .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
        if (conMala)
            archivo.Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("0"),
                                                      QStringLiteral("C077")))
                .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
                .Detalle(ArchivoVentas::Partida(QStringLiteral("2")));
        archivo.Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("2")))
            .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
        return archivo;
    };
    AvisosGuardados avisos;
    ResultadoImportacion resultado;
    QString error;
    QVERIFY2(Importa(archivoCon(true), &resultado, &avisos, &error), qPrintable(error));
    QCOMPARE(resultado.leidas, 3);
    QCOMPARE(resultado.importadas, 2);
    QCOMPARE(resultado.rechazadas, 1);
    QCOMPARE(resultado.conError, 1);
    // The sales are listed in file order from 0, so the bad one, second in the file, is at(1). The
    // omission list below counts from 1 and names the same sale as row 2.
    const VentaLeida &mala = resultado.ventas.at(1);
    QCOMPARE(mala.estado, EstadoVenta::Rechazada);
    QCOMPARE(mala.nuevoId, 0);
    // The reason has to name the column at fault. A bare refusal would leave the user searching
    // through the whole sale.
    QVERIFY2(mala.motivo.contains(QStringLiteral("Pagos")), qPrintable(mala.motivo));
    QCOMPARE(resultado.ventas.at(0).estado, EstadoVenta::Importada);
    QVERIFY(resultado.ventas.at(0).motivo.isEmpty());
    QCOMPARE(avisos.leidas.size(), 3);
    QCOMPARE(resultado.omitidos.size(), 1);
    QCOMPARE(resultado.omitidos.first().renglon, 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("Factura = 2")), 0);
    // One detail for each of the two good sales. The bad sale brought two of its own, so 4 would
    // mean that its details had stayed behind without a header.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("clientes"), QStringLiteral("Clave = 'C077'")), 0);
    QCOMPARE(m_base->Cuenta(QStringLiteral("edoctacli"), QStringLiteral("Clave = 'C077'")), 0);
    QCOMPARE(m_base->Cuenta(QStringLiteral("cxc"), QStringLiteral("Clave = 'C077'")), 0);
    // The ID is used to order the rows but is not among the columns compared. The refused sale may
    // use up numbers before it is undone, and such a gap is not a difference in the accounts.
    const QString cuentas = QStringLiteral("SELECT Clave, Fecha, CantidadCargo, CantidadPago, SaldoAnterior, SaldoActual "
                                           "FROM edoctacli ORDER BY ID");
    const QList<QVariantList> conMala = m_base->Filas(cuentas);
    const QList<QVariantList> saldosConMala = m_base->Filas(QStringLiteral("SELECT Clave, Saldo FROM saldoscli ORDER BY Clave"));
    const QList<QVariantList> plazosConMala = m_base->Filas(QStringLiteral("SELECT Clave, Vencimiento, NumPago, Saldo FROM cxc ORDER BY Id"));

    // The same file without the bad sale, on an empty destination, ends the same.
    init();
    // The first results were read into lists before init() dropped the tables. After this second
    // run the same queries must give equal rows, balances included, which shows that the refused
    // sale did not leave its amount in a later movement.
    QVERIFY2(Importa(archivoCon(false), &resultado, nullptr, &error), qPrintable(error));
    QCOMPARE(resultado.conError, 0);
    QCOMPARE(m_base->Filas(cuentas), conMala);
    QCOMPARE(m_base->Filas(QStringLiteral("SELECT Clave, Saldo FROM saldoscli ORDER BY Clave")), saldosConMala);
    QCOMPARE(m_base->Filas(QStringLiteral("SELECT Clave, Vencimiento, NumPago, Saldo FROM cxc ORDER BY Id")), plazosConMala);
}

void PruebaCorridaImportacion::ArchivoRotoNoDejaNada_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fragmento");   // what the message must say

    ArchivoVentas bueno = [this] {
        ArchivoVentas archivo(m_base->Conexion());
        archivo.Seccion(QStringLiteral("facturas"));
        for (int n = 1; n <= 2; ++n)
            archivo.Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QString::number(n)))
                .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
        return archivo;
    }();
    // The third header is cut after its fifth value.
    QByteArray cortado = bueno.Bytes(true);
    cortado += "\"M\",\"3\",\"A\",\"C001\",\"08/10/2013\",\"09:05:00\"";
    QTest::newRow("termina dentro de un registro") << cortado << QStringLiteral("línea 15 (venta 3)");

    // Here the records themselves are complete and only the end marker is missing. Without this
    // check, a file cut exactly between two records would pass for a shorter good one.
    QByteArray sinFin = bueno.Bytes(true);
    QTest::newRow("termina sin marca de fin") << sinFin << QStringLiteral("sin su marca de fin");

    // The count is taken from the list and not written as a number, so these cases still find
    // their line when the schema gains a column. The detail list is addressed with its 8 as
    // written below, and there a change of schema needs a change here.
    const QByteArray cabezaFacturas = "\"facturas\"," + QByteArray::number(bueno.Campos(0).size());
    const QByteArray cabezaRemisiones = "\"remisiones\"," + QByteArray::number(bueno.Campos(2).size());
    QByteArray cuenta = bueno.Bytes();
    // The quotes and the comma are part of the text searched, so only the count line of
    // facturasdetalle is touched. The number changes while the names stay, and the reader has to
    // stop at the count before it uses it.
    cuenta.replace("\"facturasdetalle\",8", "\"facturasdetalle\",0");
    QTest::newRow("cuenta cero") << cuenta << QStringLiteral("facturasdetalle (línea 4)");
    cuenta = bueno.Bytes();
    cuenta.replace(cabezaRemisiones, "\"remisiones\",-40");
    QTest::newRow("cuenta negativa") << cuenta << QStringLiteral("remisiones (línea 6)");
    cuenta = bueno.Bytes();
    cuenta.replace(cabezaFacturas, "\"facturas\",cuarenta");
    QTest::newRow("cuenta con letras") << cuenta << QStringLiteral("\"cuarenta\"");
    cuenta = bueno.Bytes();
    // 40000 is above 32767, the largest signed 16-bit number. Cut down to 16 bits it would turn
    // into -25536, so the message must quote the number as it stands in the file.
    cuenta.replace(cabezaFacturas, "\"facturas\",40000");
    QTest::newRow("cuenta de más de 16 bits") << cuenta << QStringLiteral("\"40000\"");

    const QByteArray entero = bueno.Bytes();
    QTest::newRow("termina dentro de las listas")
        << entero.left(entero.indexOf("\"remisiones\"")) << QStringLiteral("lista de columnas de remisiones");
}

// Runs the damaged bytes directly through CorridaImportacion, because Importa() writes a whole
// file from ArchivoVentas and could not produce them. The same checks hold for each kind of
// damage: a failed run, a message that says where, equal tables and no copy left.
void PruebaCorridaImportacion::ArchivoRotoNoDejaNada()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fragmento);
    const QMap<QString, qlonglong> antes = Huella(*m_base);
    const QString ruta = Ruta(QStringLiteral("roto.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, bytes));
    AvisosGuardados avisos;
    ResultadoImportacion resultado;
    CorridaImportacion corrida;
    QVERIFY(!corrida.Ejecuta(ruta, Copia(), m_base->Conexion(), &avisos, false, &resultado));
    QVERIFY2(corrida.Error().startsWith(QStringLiteral("No se importó ninguna venta")), qPrintable(corrida.Error()));
    QVERIFY2(corrida.Error().contains(fragmento), qPrintable(corrida.Error()));
    QCOMPARE(Huella(*m_base), antes);
    QVERIFY(!QFile::exists(Copia()));
    // No posting was announced, yet the cleaning up was announced once. A run that fails while
    // reading must still go through its end, where the copy is removed.
    QCOMPARE(avisos.contabilizaciones, 0);
    QCOMPARE(avisos.limpiezas, 1);
}

// Reading and storing run side by side over many batches: whichever side fails
// first stops the other, and the run leaves nothing.
void PruebaCorridaImportacion::FallaEnUnLadoDetieneAlOtro_data()
{
    QTest::addColumn<bool>("cortado");   // the file ends without its end marker
    QTest::addColumn<QString>("preparacion");   // run on the destination first
    QTest::addColumn<QString>("fragmento");
    QTest::newRow("el archivo termina tras varios lotes") << true << QString() << QStringLiteral("sin su marca de fin");
    // Without its own keys the table gives the first rows no usable Id.
    QTest::newRow("el destino falla en el primer lote")
        << false << QStringLiteral("ALTER TABLE facturas MODIFY Id INT NOT NULL DEFAULT 0")
        << QStringLiteral("no dio a la factura A 1 un Id");
}

void PruebaCorridaImportacion::FallaEnUnLadoDetieneAlOtro()
{
    QFETCH(bool, cortado);
    QFETCH(QString, preparacion);
    QFETCH(QString, fragmento);
    // The destination is altered before the column lists and the fingerprint are read, so both
    // describe the table that the import will meet.
    if (!preparacion.isEmpty())
        QVERIFY(m_base->Ejecuta(preparacion));
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"));
    // 2000 sales are four times the 500 of a posting lot, so reading is still going on, or has
    // batches waiting, when one side fails. With a handful of sales the two sides would not
    // overlap and the test would show nothing.
    for (int n = 1; n <= 2000; ++n)
        archivo.Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QString::number(n)))
            .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    const QMap<QString, qlonglong> antes = Huella(*m_base);
    const QString ruta = Ruta(QStringLiteral("largo.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, archivo.Bytes(cortado)));
    AvisosGuardados avisos;
    ResultadoImportacion resultado;
    CorridaImportacion corrida;
    // A return at all is part of the test: if one side went on waiting for the side that had
    // stopped, this call would hang. The message must be that of the side that failed first and
    // not a consequence of the stop.
    QVERIFY(!corrida.Ejecuta(ruta, Copia(), m_base->Conexion(), &avisos, false, &resultado));
    QVERIFY2(corrida.Error().contains(fragmento), qPrintable(corrida.Error()));
    QCOMPARE(Huella(*m_base), antes);
    QCOMPARE(resultado.importadas, 0);
    QCOMPARE(avisos.contabilizaciones, 0);
}

// Records far into the file are converted ahead, on several threads, while the
// batches before them are stored: a damaged one is still named by its own line and
// sale, and the run leaves nothing.
void PruebaCorridaImportacion::RegistroDanadoTrasVariosLotes_data()
{
    QTest::addColumn<QByteArray>("etiqueta");   // the record of sale 1500 that is damaged
    QTest::addColumn<bool>("deMas");   // a value more, or the last one missing
    QTest::addColumn<QString>("fragmento");   // %1: the record's line
    QTest::newRow("encabezado con un valor de más") << QByteArray("M") << true
                                                    << QStringLiteral("línea %1 (venta 1500) tiene más valores");
    QTest::newRow("partida con un valor de menos") << QByteArray("D") << false
                                                   << QStringLiteral("línea %1 (venta 1500) termina con 7 de los 8 valores");
}

void PruebaCorridaImportacion::RegistroDanadoTrasVariosLotes()
{
    QFETCH(QByteArray, etiqueta);
    QFETCH(bool, deMas);
    QFETCH(QString, fragmento);
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"));
    for (int n = 1; n <= 2000; ++n)
        archivo.Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QString::number(n)))
            .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    QByteArray bytes = archivo.Bytes();
    // The line end before the label is part of the search, so a value inside a record that happens
    // to read the same is not counted. It also makes inicio point at the CR that ends the line
    // before.
    const QByteArray marca = "\r\n\"" + etiqueta + "\",";
    qsizetype inicio = -1;
    // Each turn looks one position past the last match, so 1500 turns end on the 1500th record of
    // that label. Every sale has one header and one detail, so for either label that record
    // belongs to sale 1500.
    for (int n = 0; n < 1500; ++n)
        inicio = bytes.indexOf(marca, inicio + 1);
    QVERIFY(inicio > 0);
    // The search starts 2 bytes later to skip the line end that inicio points at. What it finds is
    // the end of the damaged record itself, where a value is added or from where the last one is
    // cut away.
    const qsizetype fin = bytes.indexOf("\r\n", inicio + 2);
    if (deMas)
        bytes.insert(fin, ",\"x\"");
    else
        bytes.remove(bytes.lastIndexOf(',', fin), fin - bytes.lastIndexOf(',', fin));
    const qsizetype linea = bytes.left(inicio + 2).count('\r') + 1;
    const QMap<QString, qlonglong> antes = Huella(*m_base);
    const QString ruta = Ruta(QStringLiteral("danado.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, bytes));
    AvisosGuardados avisos;
    ResultadoImportacion resultado;
    CorridaImportacion corrida;
    QVERIFY(!corrida.Ejecuta(ruta, Copia(), m_base->Conexion(), &avisos, false, &resultado));
    QVERIFY2(corrida.Error().contains(fragmento.arg(linea)), qPrintable(corrida.Error()));
    QCOMPARE(Huella(*m_base), antes);
    QCOMPARE(resultado.importadas, 0);
    QCOMPARE(avisos.contabilizaciones, 0);
}

// The copy cannot be made, so the run has to end before it touches the database. The message must
// say that it is the working copy that failed and give its full path, since the user never chose
// that place.
void PruebaCorridaImportacion::CopiaQueNoSePuedeEscribir()
{
    // A "folder" that is a file: nothing can be created under it.
    const QString noCarpeta = Ruta(QStringLiteral("no_es_carpeta"));
    {
        // Opened for writing and closed at the brace, which is enough to create an empty file. Its
        // name then serves as a folder, a failure that also hits a user with full rights, which
        // removing permissions would not.
        QFile archivo(noCarpeta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
    }
    const QString copia = QDir(noCarpeta).filePath(CorridaImportacion::NombreCopia());
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas")).Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")));
    const QString ruta = Ruta(QStringLiteral("ventas.qrx"));
    archivo.Escribe(ruta);
    ResultadoImportacion resultado;
    CorridaImportacion corrida;
    QVERIFY(!corrida.Ejecuta(ruta, copia, m_base->Conexion(), nullptr, false, &resultado));
    QVERIFY2(corrida.Error().contains(QStringLiteral("copia de trabajo")), qPrintable(corrida.Error()));
    QVERIFY2(corrida.Error().contains(copia), qPrintable(corrida.Error()));
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 0);
}

// An interrupted run can leave its copy behind, and the next one must not read it or stumble over
// it. The old copy is read-only here, so opening it for writing would be refused on an ordinary
// account: it has to be replaced.
void PruebaCorridaImportacion::CopiaViejaSeReemplaza()
{
    {
        // The inner braces close the file, and so write out what is still in its buffer, before
        // the import meets it.
        QFile vieja(Copia());
        QVERIFY(vieja.open(QIODevice::WriteOnly));
        vieja.write("resto de una corrida interrumpida\r\n");
        vieja.setPermissions(QFileDevice::ReadOwner);
    }
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas")).Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")));
    ResultadoImportacion resultado;
    QString error;
    QVERIFY2(Importa(archivo, &resultado, nullptr, &error), qPrintable(error));
    QCOMPARE(resultado.importadas, 1);
    QVERIFY(!QFile::exists(Copia()));
}

// A trial run does the whole work and then undoes it. It reports the sale as imported, so the user
// sees what a real run would do, while the tables keep the same fingerprint. The counters are
// outside that comparison and may have advanced.
void PruebaCorridaImportacion::EnsayoNoDejaNada()
{
    const QMap<QString, qlonglong> antes = Huella(*m_base);
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    ResultadoImportacion resultado;
    QString error;
    QVERIFY2(Importa(archivo, &resultado, nullptr, &error, true), qPrintable(error));
    QCOMPARE(resultado.importadas, 1);
    QCOMPARE(Huella(*m_base), antes);
}

void PruebaCorridaImportacion::DeUnaBaseAOtra()
{
    // A second database plays the installation that exports. Its sales go in through SQL and not
    // through an import, so the file under test is written by EscritorVentas alone and any loss
    // between export and import shows up in the comparison.
    BaseDePrueba origen(QStringLiteral("prueba_corrida_origen"));
    const QString columnas = QStringLiteral(
        "Factura, Serie, Cliente, Fecha, Hora, Nombre, Domicilio, Colonia, CP, Ciudad, Estado, Telefono, RFC, "
        "Vendedor, Moneda, Subtotal, IVA, ImpuestoAd, Usuario, FormaPago, Vence, Pagos, Desc1, Calle, Pais, "
        "Observaciones, Modificado");
    // The first sale has commas and accents inside its texts, which must not split a value or lose
    // a letter. The second one has NULL in most of its optional columns, which travel as empty
    // values and have to come back as NULL and not as empty texts.
    const QStringList ventas{
        QStringLiteral("(1523, 'A', 'C0042', '2013-10-08', '09:05:00', 'Ferretería La Única', 'Av. Juárez 5, int. 2', "
                       "'Centro', '44100', 'Guadalajara', 'Jalisco', '33 3615 0000', 'FLU010101AB1', 'Rubén Ochoa', 1, "
                       "1000.00, 160.00, 0.00, 'CAJA1', 'C', '2013-11-07', 3, 2.50, 'Juárez', 'México', "
                       "'5, 10 y más', '2013-10-08 10:30:15')"),
        QStringLiteral("(1524, 'A', 'C0043', '2013-10-09', '18:00:00', 'Peña y Núñez', NULL, NULL, NULL, NULL, NULL, "
                       "NULL, NULL, NULL, 1, 99.99, 16.00, 1.25, 'CAJA2', 'E', NULL, NULL, 0, NULL, NULL, NULL, "
                       "'2013-10-09 00:00:00')")};
    for (const QString &tabla : {QStringLiteral("facturas"), QStringLiteral("remisiones")}) {
        QVERIFY(origen.Ejecuta(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(tabla, columnas, ventas.join(QLatin1Char(',')))));
        // Every header gets two details through the same statement, the first with a comma in its
        // remarks and the second with NULL there. The details take their ID from the header just
        // inserted, so no Id needs to be known beforehand.
        QVERIFY(origen.Ejecuta(QStringLiteral(
            "INSERT INTO %1detalle (ID, Partida, Articulo, Descripcion, Unidad, Cantidad, Precio, Importe, Observaciones) "
            "SELECT Id, 1, 'CEM-50', 'Cemento gris de 50 kg', 'SACO', 2.5, 189.5, 473.75, 'entregar, por la tarde' FROM %1 "
            "UNION ALL SELECT Id, 2, 'VAR-38', 'Varilla 3/8', 'PZA', 10, 142, 1420, NULL FROM %1").arg(tabla)));
    }
    // The export gets its sales as kind and Id. Invoice Ids and those of remisiones come from
    // separate tables and may be the same number, so the kind is what tells them apart.
    QList<ClaveVenta> claves;
    for (const QVariantList &fila : origen.Filas(QStringLiteral("SELECT Id FROM facturas ORDER BY Id")))
        claves << ClaveVenta{TipoVenta::Factura, fila.at(0).toInt()};
    for (const QVariantList &fila : origen.Filas(QStringLiteral("SELECT Id FROM remisiones ORDER BY Id")))
        claves << ClaveVenta{TipoVenta::Remision, fila.at(0).toInt()};
    const QString ruta = Ruta(QStringLiteral("exportadas.qrx"));
    EscritorVentas escritor;
    ResultadoExportacion exportadas;
    QVERIFY2(escritor.Escribe(ruta, origen.Conexion(), claves, nullptr, &exportadas), qPrintable(escritor.Error()));

    ResultadoImportacion resultado;
    CorridaImportacion corrida;
    QVERIFY2(corrida.Ejecuta(ruta, Copia(), m_base->Conexion(), nullptr, false, &resultado), qPrintable(corrida.Error()));
    // Two sales in each of the two tables, 4 in all. An empty list of omissions shows that no
    // column was left out to get a sale through, which the comparison alone would show only as a
    // difference.
    QCOMPARE(resultado.importadas, 4);
    QVERIFY(resultado.omitidos.isEmpty());

    // Equal column by column, but for the key, the picture and what the posting writes.
    for (const QString &tabla : {QStringLiteral("facturas"), QStringLiteral("remisiones")}) {
        const QString comparables = QStringLiteral("%1 , Hora, Nombre, Domicilio, Colonia, CP, Ciudad, Estado, "
                                                   "Telefono, RFC, Vendedor, Moneda, Subtotal, IVA, ImpuestoAd, "
                                                   "Usuario, FormaPago, Vence, Pagos, Desc1, Desc2, Desc3, Desc4, "
                                                   "Desc5, Calle, NumExterior, NumInterior, ReferenciaDomic, "
                                                   "Localidad, Pais, Observaciones, Modificado")
                                        .arg(QStringLiteral("Factura, Serie, Cliente, Fecha"));
        // Ordered by number and not by Id, since the destination gives its own Ids. The same query
        // runs on both databases, so a column is compared by adding its name to the list.
        const QString encabezados = QStringLiteral("SELECT %1 FROM %2 ORDER BY Factura").arg(comparables, tabla);
        QCOMPARE(m_base->Filas(encabezados), origen.Filas(encabezados));
        const QString partidas = QStringLiteral("SELECT h.Factura, d.Partida, d.Articulo, d.Descripcion, d.Unidad, "
                                                "d.Cantidad, d.Precio, d.Importe, d.Observaciones FROM %1detalle d "
                                                "JOIN %1 h ON h.Id = d.ID ORDER BY h.Factura, d.Partida")
                                     .arg(tabla);
        // The join ties each detail to its header through the new Id. Details hung on the wrong
        // sale would come out under another number and differ.
        QCOMPARE(m_base->Filas(partidas), origen.Filas(partidas));
        // Two sales with two details each make 4 rows. Without this, two empty results would be
        // equal and the comparison above would pass with nothing in it.
        QCOMPARE(m_base->Filas(partidas).size(), 4);
    }
}

// Destinations and files as other installations have them. The odd sale (number 2)
// stands between two good ones: it is stored as the destination can take it, or
// refused alone with a reason that names what is wrong.
void PruebaCorridaImportacion::DestinoDeOtraInstalacion_data()
{
    QTest::addColumn<QString>("alteracion");     // run on the destination first
    QTest::addColumn<QString>("modo");           // the session's sql_mode; empty keeps the server's
    QTest::addColumn<QVariantMap>("cambios");    // values of the odd sale
    QTest::addColumn<QString>("comprobacion");   // holds for the odd sale once imported; empty: it is refused
    QTest::addColumn<QString>("omitida");        // column listed as left out
    QTest::addColumn<QString>("motivo");         // in the reason of the omission or the refusal

    // The letter takes two bytes in UTF-8, so 40,000 of them are 80,000 bytes. TEXT holds 65,535
    // bytes: counted in characters the value would fit, counted in bytes it does not, and the
    // reason has to give the bytes.
    const QString ene40000(40000, QChar(0x00F1));
    QTest::newRow("número vacío con valor por omisión")
        << QString() << QString() << QVariantMap{{QStringLiteral("ImpuestoAd"), QString()}}
        << QStringLiteral("ImpuestoAd = 0 AND FolioPago IS NOT NULL") << QString() << QString();
    QTest::newRow("fecha vacía que admite NULL")
        << QString() << QString() << QVariantMap{{QStringLiteral("Vence"), QString()}, {QStringLiteral("FormaPago"), QStringLiteral("E")}}
        << QStringLiteral("Vence IS NULL AND FolioPago IS NOT NULL") << QString() << QString();
    QTest::newRow("NOT NULL sin valor por omisión")
        << QStringLiteral("ALTER TABLE facturas MODIFY Hora TIME NOT NULL") << QString()
        << QVariantMap{{QStringLiteral("Hora"), QString()}} << QString() << QString() << QStringLiteral("Hora");
    QTest::newRow("TEXT de 40 000 eñes") << QString() << QString()
        << QVariantMap{{QStringLiteral("Observaciones"), ene40000}}
        << QStringLiteral("Observaciones IS NULL AND FolioPago IS NOT NULL") << QStringLiteral("Observaciones")
        << QStringLiteral("80000 bytes");
    // The same value in a session without strict mode. There the server would cut the text and
    // store the rest with a mere warning, so the import has to notice the length by itself and
    // leave the column out, as in the strict case.
    QTest::newRow("TEXT de 40 000 eñes sin modo estricto") << QString() << QStringLiteral("NO_ENGINE_SUBSTITUTION")
        << QVariantMap{{QStringLiteral("Observaciones"), ene40000}}
        << QStringLiteral("Observaciones IS NULL AND FolioPago IS NOT NULL") << QStringLiteral("Observaciones")
        << QStringLiteral("80000 bytes");
    // An ENUM is a case where the length fits and only the server knows the allowed values. The
    // default is CAJA2 and not the first value of the list, so the check shows that the column
    // took its default after being left out.
    QTest::newRow("valor que sólo el servidor rechaza")
        << QStringLiteral("ALTER TABLE facturas MODIFY Usuario ENUM('CAJA1', 'CAJA2') NULL DEFAULT 'CAJA2'") << QString()
        << QVariantMap{{QStringLiteral("Usuario"), QStringLiteral("CAJA9")}}
        << QStringLiteral("Usuario = 'CAJA2' AND FolioPago IS NOT NULL") << QStringLiteral("Usuario") << QStringLiteral("Usuario");
    QTest::newRow("años de dos cifras") << QString() << QString()
        << QVariantMap{{QStringLiteral("Fecha"), QStringLiteral("01/03/13")}, {QStringLiteral("Vence"), QStringLiteral("31/03/13")}}
        << QStringLiteral("Fecha = '2013-03-01' AND Vence = '2013-03-31' AND FolioPago IS NOT NULL") << QString() << QString();
    // This date separates the two ways of reading a two-digit year. 2000 was a leap year and 1900
    // was not, so read as 1900 the 29th of February would not exist and the sale would be refused.
    QTest::newRow("29 de febrero de 2000 con año de dos cifras") << QString() << QString()
        << QVariantMap{{QStringLiteral("Fecha"), QStringLiteral("29/02/00")}, {QStringLiteral("Vence"), QStringLiteral("29/03/00")}}
        << QStringLiteral("Fecha = '2000-02-29' AND Vence = '2000-03-29' AND FolioPago IS NOT NULL") << QString() << QString();
    QTest::newRow("fecha ilegible") << QString() << QString()
        << QVariantMap{{QStringLiteral("Fecha"), QStringLiteral("32/13/13")}} << QString() << QString()
        << QStringLiteral("Fecha \"32/13/13\"");
    // A series that is too long is not left out the way the remarks are. It is part of what
    // identifies a sale, and one stored without it could not be found again, so the sale is
    // refused.
    QTest::newRow("serie que no cabe") << QStringLiteral("ALTER TABLE facturas MODIFY Serie VARCHAR(2) NULL") << QString()
        << QVariantMap{{QStringLiteral("Serie"), QStringLiteral("ABC")}} << QString() << QString()
        << QStringLiteral("Serie \"ABC\"");
    // SMALLINT ends at 32767. The sale number is held to the same rule as the series: the whole
    // sale is refused, and the reason quotes both the column and the value.
    QTest::newRow("número fuera del rango") << QStringLiteral("ALTER TABLE facturas MODIFY Factura SMALLINT NULL") << QString()
        << QVariantMap{{QStringLiteral("Factura"), QStringLiteral("70000")}} << QString() << QString()
        << QStringLiteral("Factura \"70000\"");
}

void PruebaCorridaImportacion::DestinoDeOtraInstalacion()
{
    QFETCH(QString, alteracion);
    QFETCH(QString, modo);
    QFETCH(QVariantMap, cambios);
    QFETCH(QString, comprobacion);
    QFETCH(QString, omitida);
    QFETCH(QString, motivo);
    if (!alteracion.isEmpty())
        QVERIFY(m_base->Ejecuta(alteracion));
    // The odd sale has a customer of its own, C077, and the changes of the row are laid over it by
    // column name. Its series or number may be among those changes, so the checks below find it by
    // customer.
    Valores rara = ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("C077"));
    for (auto it = cambios.cbegin(); it != cambios.cend(); ++it)
        rara[it.key()] = it.value().toString();
    // Of the three sales only the odd one has a detail. That way the number of rows in
    // facturasdetalle tells directly whether it was stored: 1 if it was, 0 if it was refused.
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")))
        .Venta(rara)
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("2")));
    QSqlQuery sesion(m_base->Conexion());
    // The mode is saved in a variable of the session, on the connection that the import will use,
    // so it can be put back without knowing what the server had.
    QVERIFY(sesion.exec(QStringLiteral("SET @modo = @@SESSION.sql_mode")));
    if (!modo.isEmpty())
        QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION sql_mode = ?"), {modo}));
    ResultadoImportacion resultado;
    QString error;
    const bool hecha = Importa(archivo, &resultado, nullptr, &error);
    // Restored before the result is judged. QVERIFY2 leaves the function when it fails, and the
    // mode would otherwise stay for the tests that follow on this connection.
    QVERIFY(sesion.exec(QStringLiteral("SET SESSION sql_mode = @modo")));
    QVERIFY2(hecha, qPrintable(error));

    QCOMPARE(resultado.leidas, 3);
    QCOMPARE(resultado.ventas.at(0).estado, EstadoVenta::Importada);
    QCOMPARE(resultado.ventas.at(2).estado, EstadoVenta::Importada);
    const QString condicion = QStringLiteral("Cliente = 'C077'");
    // An empty check in the table means that the sale is expected to be refused. Then the reason
    // must name the fault and nothing of the sale may remain, its customer and its statement
    // included.
    if (comprobacion.isEmpty()) {
        const VentaLeida &venta = resultado.ventas.at(1);
        QCOMPARE(venta.estado, EstadoVenta::Rechazada);
        QVERIFY2(venta.motivo.contains(motivo), qPrintable(venta.motivo));
        QCOMPARE(resultado.conError, 1);
        QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), condicion), 0);
        QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), 0);
        QCOMPARE(m_base->Cuenta(QStringLiteral("clientes"), QStringLiteral("Clave = 'C077'")), 0);
        QCOMPARE(m_base->Cuenta(QStringLiteral("edoctacli"), QStringLiteral("Clave = 'C077'")), 0);
    } else {
        QCOMPARE(resultado.ventas.at(1).estado, EstadoVenta::Importada);
        QCOMPARE(resultado.conError, 0);
        // The condition of the row is added to the customer, so a single count answers whether the
        // sale is there, was posted and has the value expected in the changed column.
        QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), condicion + QStringLiteral(" AND ") + comprobacion), 1);
        QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), 1);
        QStringList columnas;
        for (const OmisionImportacion &omision : std::as_const(resultado.omitidos)) {
            columnas << omision.columna;
            QCOMPARE(omision.renglon, 2);
            QVERIFY2(omision.motivo.contains(motivo), qPrintable(omision.motivo));
        }
        // The comparison is of the whole list. A row that names no omitted column therefore also
        // demands that nothing else was left out without the test knowing.
        QCOMPARE(columnas, omitida.isEmpty() ? QStringList() : QStringList{omitida});
    }
    // The two good sales are posted in either case, and the odd one makes 3 when it is accepted. A
    // bad neighbour must not take them down.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("FolioPago IS NOT NULL")), comprobacion.isEmpty() ? 2 : 3);
}

// A list that begins "Serie", "Factura": the sales are found again by name, so a
// second import stores none of them twice.
void PruebaCorridaImportacion::SerieYNumeroPorNombre()
{
    ArchivoVentas archivo(m_base->Conexion());
    // Campos() gives the list itself and not a copy, so moving the name here changes both the list
    // written in the file and the order of the values in its records, which are set by name.
    QStringList &campos = archivo.Campos(0);
    campos.removeAll(QStringLiteral("Serie"));
    campos.prepend(QStringLiteral("Serie"));
    QCOMPARE(campos.mid(0, 2), (QStringList{QStringLiteral("Serie"), QStringLiteral("Factura")}));
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("15")))
        .Venta(ArchivoVentas::VentaCredito(QStringLiteral("B"), QStringLiteral("16"), QStringLiteral("2")));
    ResultadoImportacion resultado;
    QString error;
    QVERIFY2(Importa(archivo, &resultado, nullptr, &error), qPrintable(error));
    QCOMPARE(resultado.importadas, 2);
    QCOMPARE(resultado.ventas.at(0).serie, QStringLiteral("A"));
    QCOMPARE(resultado.ventas.at(0).numero, QStringLiteral("15"));
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("Serie = 'B' AND Factura = 16")), 1);

    // The second import reads the same values from the same reordered file. If series and number
    // were taken by position, it would look for sales with the two exchanged and store them again.
    QVERIFY2(Importa(archivo, &resultado, nullptr, &error), qPrintable(error));
    QCOMPARE(resultado.importadas, 0);
    for (const VentaLeida &venta : std::as_const(resultado.ventas)) {
        QCOMPARE(venta.estado, EstadoVenta::Existente);
        QCOMPARE(venta.motivo, QStringLiteral("ya existe"));
    }
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 2);
    // The cash sale has two movements, its charge and its payment, and the credit sale one. 3
    // after both imports means that the second one added none.
    QCOMPARE(m_base->Cuenta(QStringLiteral("edoctacli")), 3);
}

// A balance table with only a plain index on "Clave" keeps one row per customer.
void PruebaCorridaImportacion::SaldosSinLlaveUnica()
{
    // Without the primary key the server no longer merges or refuses a second row for the same
    // customer, so the import has to find the row by itself and update it.
    QVERIFY(m_base->Ejecuta(QStringLiteral("ALTER TABLE saldoscli DROP PRIMARY KEY, ADD KEY Clave (Clave)")));
    for (const QString &numero : {QStringLiteral("1"), QStringLiteral("2")}) {
        ArchivoVentas archivo(m_base->Conexion());
        archivo.Seccion(QStringLiteral("facturas")).Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), numero, QStringLiteral("1")));
        ResultadoImportacion resultado;
        QString error;
        QVERIFY2(Importa(archivo, &resultado, nullptr, &error), qPrintable(error));
        QCOMPARE(resultado.importadas, 1);
    }
    // Each sale is 116, a subtotal of 100 and 16 of IVA. The two runs add up to 232.00 in a single
    // row; two rows of 116.00 would mean that the second run did not see the first one's balance.
    QCOMPARE(m_base->Filas(QStringLiteral("SELECT Clave, CAST(Saldo AS CHAR) FROM saldoscli")),
             (QList<QVariantList>{{QStringLiteral("C001"), QStringLiteral("232.00")}}));
}

// However the statement rows of a run get their balances, walking every customer's
// statement again from its first movement finds nothing to change, old movements
// dated after the new ones included.
void PruebaCorridaImportacion::SaldosComoAlRecorrerlos_data()
{
    QTest::addColumn<QStringList>("antes");    // statements run on the destination first
    QTest::addColumn<QStringList>("ventas");   // table|series|number|customer|date|subtotal|payment|instalments
    QTest::addColumn<int>("rechazadas");
    // The dates go against the order of the file. The remisiones come last in it but R 1 is dated
    // 01/10, before every invoice, so a balance carried along in file order would be wrong by
    // date. Several movements also share 08/10, where the ID decides which goes first.
    const QStringList desordenadas{
        QStringLiteral("facturas|A|1|C001|08/10/2013|100.00|C|2"), QStringLiteral("facturas|A|2|C002|09/10/2013|50.50|E|1"),
        QStringLiteral("facturas|A|3|C001|08/10/2013|20.00|E|1"), QStringLiteral("facturas|A|4|C001|12/10/2013|7.25|C|1"),
        QStringLiteral("remisiones|R|1|C001|01/10/2013|30.00|C|1"), QStringLiteral("remisiones|R|2|C002|09/10/2013|10.00|C|3"),
        QStringLiteral("remisiones|R|3|C001|08/10/2013|5.00|E|1")};
    // Earlier movements of C001: a charge of 300, one without a date and without amounts, and a
    // payment of 120 that leaves 180. The payment has its key in lower case, which the table takes
    // for the same customer. Its date is the part that each row sets, before, among or after the
    // new sales.
    const QString historia = QStringLiteral(
        "INSERT INTO edoctacli (ID, Folio, Fecha, Clave, CantidadCargo, CantidadPago, SaldoAnterior, SaldoActual) VALUES "
        "(1, 1, '2012-05-01', 'C001', 300, 0, 0, 300), (2, 2, NULL, 'C001', 0, 0, 0, 0), (3, 3, '%1', 'c001', 0, 120, 300, 180)");
    // The earlier movements used 1 to 3 without asking the counters. Moving these to 10 keeps the
    // numbers that the run takes clear of them.
    const QString contadores = QStringLiteral("UPDATE contadores SET Ultimo = 10 WHERE Nombre IN ('Foliote', 'Movimiento')");
    QTest::newRow("clientes nuevos, remisiones antes que las facturas") << QStringList() << desordenadas << 0;
    QTest::newRow("movimientos previos más antiguos")
        << QStringList{historia.arg(QStringLiteral("2012-06-01")), contadores} << desordenadas << 0;
    QTest::newRow("un movimiento previo el día de la primera venta")
        << QStringList{historia.arg(QStringLiteral("2013-10-01")), contadores} << desordenadas << 0;
    QTest::newRow("movimientos previos posteriores")
        << QStringList{historia.arg(QStringLiteral("2014-01-15")), contadores} << desordenadas << 0;
    QTest::newRow("fechas del estado de cuenta como texto")
        << QStringList{QStringLiteral("ALTER TABLE edoctacli MODIFY Fecha VARCHAR(10)"),
                       historia.arg(QStringLiteral("31/12/2012")), contadores}
        << desordenadas << 0;
    // Without a unique key on the balances, nothing else stops two rows for one customer.
    QTest::newRow("la tabla toma dos claves por una")
        << QStringList{QStringLiteral("ALTER TABLE saldoscli DROP PRIMARY KEY, ADD KEY Clave (Clave)")}
        << (QStringList(desordenadas) << QStringLiteral("remisiones|R|4|c001 |02/10/2013|11.00|C|1")) << 0;
    QTest::newRow("una venta del cliente se rechaza")
        << QStringList() << (QStringList(desordenadas) << QStringLiteral("remisiones|R|4|C001|03/10/2013|11.00|C|0")) << 1;
    // Two sales of 0.005 for one customer. Added with all their decimals they make 0.01, and
    // rounded to cents one at a time 0.02. The import has to carry the balance the same way as the
    // walk does, or the comparison fails by a cent.
    QTest::newRow("un total con más decimales que el estado de cuenta")
        << QStringList{QStringLiteral("ALTER TABLE remisiones MODIFY Subtotal DECIMAL(14,3)")}
        << (QStringList(desordenadas) << QStringLiteral("remisiones|R|4|C002|02/10/2013|0.005|C|1")
                                      << QStringLiteral("remisiones|R|5|C002|03/10/2013|0.005|C|1"))
        << 0;
}

void PruebaCorridaImportacion::SaldosComoAlRecorrerlos()
{
    QFETCH(QStringList, antes);
    QFETCH(QStringList, ventas);
    QFETCH(int, rechazadas);
    for (const QString &sql : std::as_const(antes))
        QVERIFY2(m_base->Ejecuta(sql), qPrintable(sql));
    ArchivoVentas archivo(m_base->Conexion());
    QString seccion;
    for (const QString &venta : std::as_const(ventas)) {
        const QStringList v = venta.split(QLatin1Char('|'));
        // A section line is written only when the table changes, so consecutive sales of one kind
        // share a section as they do in an exported file.
        if (v.at(0) != seccion)
            archivo.Seccion(seccion = v.at(0));
        // The order of the arguments is not that of the text: the instalments, last in the row at
        // position 7, go third, before the customer.
        AgregaVentaDeUnaPartida(archivo, v.at(1), v.at(2), v.at(7), v.at(3), v.at(4), v.at(5), v.at(6));
    }
    ResultadoImportacion resultado;
    QString error;
    QVERIFY2(Importa(archivo, &resultado, nullptr, &error), qPrintable(error));
    QCOMPARE(resultado.conError, rechazadas);
    QCOMPARE(resultado.importadas, ventas.size() - rechazadas);

    const QString movimientos = QStringLiteral("SELECT ID, CAST(SaldoAnterior AS CHAR), CAST(SaldoActual AS CHAR) FROM edoctacli ORDER BY ID");
    const QString saldos = QStringLiteral("SELECT Clave, CAST(Saldo AS CHAR) FROM saldoscli ORDER BY Clave");
    // Read before the walk below, which writes into the same two tables. Read afterwards, the
    // lists would be compared with themselves. The amounts are turned into text so that cents are
    // compared exactly and not as floating-point numbers.
    const QList<QVariantList> importados = m_base->Filas(movimientos);
    const QList<QVariantList> finales = m_base->Filas(saldos);
    QVariantList primeros;
    // The subquery gives the first dated movement of every customer by date and then ID, the point
    // from which a full walk starts. Movements without a date are skipped. The grouping follows
    // the table's own rules, so C001 and c001 make one customer.
    for (const QVariantList &fila : m_base->Filas(QStringLiteral(
             "SELECT (SELECT p.ID FROM edoctacli p WHERE p.Clave = e.Clave AND p.Fecha IS NOT NULL ORDER BY p.Fecha, p.ID LIMIT 1) "
             "FROM edoctacli e GROUP BY e.Clave")))
        primeros << fila.at(0);
    QList<qint32> ids;
    for (const QVariant &id : std::as_const(primeros))
        ids << id.toInt();
    Movimientos recorrido;
    // The walk recomputes the balances from those first movements on. If it changes nothing, the
    // quicker way by which the import got them is equal to the full one.
    QVERIFY2(recorrido.CalculaEdoCta(ids, m_base->Conexion(), QStringLiteral("edoctacli"), QStringLiteral("saldoscli")),
             qPrintable(recorrido.Error()));
    QCOMPARE(m_base->Filas(movimientos), importados);
    QCOMPARE(m_base->Filas(saldos), finales);
}

// Customers created with the dates their stored sales foresee end as if their dates
// were written after the pass: a sale refused while posting, two keys the table takes
// for one, and a trigger of the installation that sees the writes.
void PruebaCorridaImportacion::FechasDeLosClientes_data()
{
    QTest::addColumn<QStringList>("antes");      // statements run on the destination first
    QTest::addColumn<QStringList>("ventas");     // series|number|customer|date|subtotal|payment
    QTest::addColumn<int>("rechazadas");
    QTest::addColumn<QStringList>("clientes");   // Clave|UltVta|UltPago|Telefono, by key; empty: null
    QTest::addColumn<QString>("falla");          // what the message of a run that fails says
    QTest::newRow("clientes nuevos")
        << QStringList()
        << QStringList{QStringLiteral("A|1|C001|01/10/2013|100.00|E"), QStringLiteral("A|2|C001|05/10/2013|50.00|C"),
                       QStringLiteral("A|3|C002|03/10/2013|10.00|C")}
        << 0 << QStringList{QStringLiteral("C001|2013-10-05|2013-10-01|"), QStringLiteral("C002|2013-10-03||")} << QString();
    // With six digits and two decimals the payment column ends at 9999.99, so the 50000.00 paid in
    // cash by A 2 cannot be written and that sale is refused. The customer then has only A 1, on
    // credit: 01/10 as last sale and no payment, with no trace of the dates foreseen for A 2.
    QTest::newRow("se rechaza la última venta, de contado, del cliente nuevo")
        << QStringList{QStringLiteral("ALTER TABLE edoctacli MODIFY CantidadPago DECIMAL(6,2)")}
        << QStringList{QStringLiteral("A|1|C001|01/10/2013|100.00|C"), QStringLiteral("A|2|C001|05/10/2013|50000.00|E")}
        << 1 << QStringList{QStringLiteral("C001|2013-10-01||")} << QString();
    // The table takes c7 and C7 for the same customer, so one row is kept with the key that came
    // first. Its last sale is 10 January although the other one is of 1 February: the date of the
    // later sale in the file wins, not the later date. The payment date is that of the cash sale.
    QTest::newRow("dos claves para un cliente")
        << QStringList()
        << QStringList{QStringLiteral("A|1|c7|01/02/2013|10.00|E"), QStringLiteral("A|2|C7|10/01/2013|10.00|C")}
        << 0 << QStringList{QStringLiteral("c7|2013-01-10|2013-02-01|")} << QString();
    // A customer who was there with a date of 2014 ends with 2013-10-01, that of the imported
    // sale. The date is replaced even by an older one, and a change to keep the later of the two
    // would fail here.
    QTest::newRow("un cliente existente y uno nuevo")
        << QStringList{QStringLiteral("INSERT INTO clientes (Clave, Nombre, UltVta) VALUES ('C001', 'Guardado', '2014-01-01')")}
        << QStringList{QStringLiteral("A|1|c001|01/10/2013|100.00|E"), QStringLiteral("A|2|C002|03/10/2013|10.00|C")}
        << 0 << QStringList{QStringLiteral("C001|2013-10-01|2013-10-01|"), QStringLiteral("C002|2013-10-03||")} << QString();
    // The mark in Telefono is set by an UPDATE and not by an INSERT. Finding it on both customers
    // shows that their rows are really updated when the installation has a trigger that watches
    // for it.
    QTest::newRow("un disparador de la instalación ve las fechas")
        << QStringList{QStringLiteral("CREATE TRIGGER marca_clientes BEFORE UPDATE ON clientes FOR EACH ROW "
                                      "SET NEW.Telefono = 'actualizado'")}
        << QStringList{QStringLiteral("A|1|C001|01/10/2013|100.00|E"), QStringLiteral("A|2|C002|03/10/2013|10.00|C")}
        << 0 << QStringList{QStringLiteral("C001|2013-10-01|2013-10-01|actualizado"), QStringLiteral("C002|2013-10-03||actualizado")}
        << QString();
    // C002 has no cash sale, so there is no payment date to give it. Its column must keep its own
    // default, because a NULL written there would be refused.
    QTest::newRow("un último pago que no toma nulos")
        << QStringList{QStringLiteral("ALTER TABLE clientes MODIFY UltPago DATE NOT NULL DEFAULT '2000-01-01'")}
        << QStringList{QStringLiteral("A|1|C001|01/10/2013|100.00|E"), QStringLiteral("A|2|C002|03/10/2013|10.00|C")}
        << 0 << QStringList{QStringLiteral("C001|2013-10-01|2013-10-01|"), QStringLiteral("C002|2013-10-03|2000-01-01|")}
        << QString();
    // The date goes in after the pass, as ever: the check refuses it then, and the run with it.
    QTest::newRow("una restricción de la instalación sobre la fecha")
        << QStringList{QStringLiteral("ALTER TABLE clientes ADD CONSTRAINT venta_reciente CHECK (UltVta IS NULL OR UltVta > '2013-10-02')")}
        << QStringList{QStringLiteral("A|1|C001|01/10/2013|100.00|E"), QStringLiteral("A|2|C002|03/10/2013|10.00|C")}
        << 0 << QStringList() << QStringLiteral("No se pudo poner UltVta al cliente");
}

void PruebaCorridaImportacion::FechasDeLosClientes()
{
    QFETCH(QStringList, antes);
    QFETCH(QStringList, ventas);
    QFETCH(int, rechazadas);
    QFETCH(QStringList, clientes);
    QFETCH(QString, falla);
    for (const QString &sql : std::as_const(antes))
        QVERIFY2(m_base->Ejecuta(sql), qPrintable(sql));
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"));
    for (const QString &venta : std::as_const(ventas)) {
        const QStringList v = venta.split(QLatin1Char('|'));
        // The instalments are fixed at 1, as none of the rows depends on them. The fields of the
        // row are therefore six, without the table and without the instalments of the balance
        // test.
        AgregaVentaDeUnaPartida(archivo, v.at(0), v.at(1), QStringLiteral("1"), v.at(2), v.at(3), v.at(4), v.at(5));
    }
    ResultadoImportacion resultado;
    QString error;
    if (!falla.isEmpty()) {
        QVERIFY(!Importa(archivo, &resultado, nullptr, &error));
        QVERIFY2(error.contains(falla), qPrintable(error));
        // The message must also say which sale was being worked on. A 1 is the one whose date,
        // 01/10, breaks the condition; A 2, of 03/10, satisfies it.
        QVERIFY2(error.contains(QStringLiteral("factura serie A número 1")), qPrintable(error));
    } else {
        QVERIFY2(Importa(archivo, &resultado, nullptr, &error), qPrintable(error));
        QCOMPARE(resultado.conError, rechazadas);
    }
    QStringList guardados;
    // The four columns are joined into the same form as the rows of the table, where a null date
    // comes out as an empty text. After a run that failed the expected list is empty, so this also
    // shows that no customer stayed behind.
    for (const QVariantList &fila : m_base->Filas(QStringLiteral("SELECT Clave, UltVta, UltPago, Telefono FROM clientes ORDER BY Clave")))
        guardados << QStringList{fila.at(0).toString(), fila.at(1).toDate().toString(Qt::ISODate),
                                 fila.at(2).toDate().toString(Qt::ISODate), fila.at(3).toString()}
                         .join(QLatin1Char('|'));
    QCOMPARE(guardados, clientes);
}

// Each header ends with the folio of its charge and the balance its posting gives it,
// and folios follow the order of the file with no number left unused, wherever a
// sale in the middle cannot be foreseen from the file or is not posted.
void PruebaCorridaImportacion::FoliosEnElOrdenDeLaLista_data()
{
    QTest::addColumn<QString>("columna");   // of the fourth sale
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("rechazadas");
    QTest::newRow("todas se prevén") << QString() << QString() << 0;
    QTest::newRow("una moneda por omisión a la mitad") << QStringLiteral("Moneda") << QString() << 0;
    QTest::newRow("una venta que no se contabiliza a la mitad") << QStringLiteral("Pagos") << QStringLiteral("0") << 1;
}

void PruebaCorridaImportacion::FoliosEnElOrdenDeLaLista()
{
    QFETCH(QString, columna);
    QFETCH(QString, valor);
    QFETCH(int, rechazadas);
    // With the counter at 70, the first folio of the run is 71. Starting away from 0 makes sure
    // that the numbers come from the counter and not from a sale's place in the file.
    QVERIFY(m_base->Ejecuta(QStringLiteral("UPDATE contadores SET Ultimo = 70 WHERE Nombre = 'Movimiento'")));
    ArchivoVentas archivo(m_base->Conexion());
    QString seccion;
    for (int n = 1; n <= 7; ++n) {
        const QString tabla = n <= 5 ? QStringLiteral("facturas") : QStringLiteral("remisiones");
        if (tabla != seccion)
            archivo.Seccion(seccion = tabla);
        // Odd numbers are paid in cash and even ones on credit, so the fourth sale, the one that a
        // row changes, is on credit and its instalments matter. The first five are invoices and
        // the last two remisiones, so the folios have to run on across the change of section.
        Valores venta = n % 2 ? ArchivoVentas::VentaContado(QStringLiteral("A"), QString::number(n))
                              : ArchivoVentas::VentaCredito(QStringLiteral("A"), QString::number(n), QStringLiteral("2"));
        venta[QStringLiteral("Subtotal")] = QString::number(100 + n) + QStringLiteral(".50");
        // What the origin had is no part of the posting here.
        venta[QStringLiteral("FolioPago")] = QStringLiteral("9");
        venta[QStringLiteral("Saldo")] = QStringLiteral("1.00");
        if (n == 4 && !columna.isEmpty())
            venta[columna] = valor;
        archivo.Venta(venta).Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    }
    ResultadoImportacion resultado;
    QString error;
    QVERIFY2(Importa(archivo, &resultado, nullptr, &error), qPrintable(error));
    QCOMPARE(resultado.conError, rechazadas);

    // The last column counts the charges in the statement that carry the folio of the header and
    // its customer. It ties both tables together: a header with the right number but a charge
    // under another one would give 0.
    const QList<QVariantList> encabezados = m_base->Filas(QStringLiteral(
        "SELECT v.FolioPago, CAST(v.Saldo AS CHAR), v.FormaPago, CAST(v.Subtotal + v.IVA + v.ImpuestoAd AS CHAR), "
        "(SELECT COUNT(*) FROM edoctacli e WHERE e.Folio = v.FolioPago AND e.CantidadCargo > 0 AND e.Clave = v.Cliente) "
        "FROM (SELECT Id, 0 AS tabla, FolioPago, Saldo, FormaPago, Subtotal, IVA, ImpuestoAd, Cliente FROM facturas "
        "UNION ALL SELECT Id, 1, FolioPago, Saldo, FormaPago, Subtotal, IVA, ImpuestoAd, Cliente FROM remisiones) v "
        "ORDER BY v.tabla, v.Id"));
    QCOMPARE(encabezados.size(), 7 - rechazadas);
    for (qsizetype i = 0; i < encabezados.size(); ++i) {
        const QVariantList &v = encabezados.at(i);
        // The headers come in file order, so the folios must be 71, 72 and so on without a gap.
        // With the fourth sale refused there are 6 headers, from 71 to 76, and the fifth sale has
        // the 74 that the refused one would have had.
        QCOMPARE(v.at(0).toInt(), 71 + int(i));
        // A cash sale ends with 0.00 and a credit sale owes its whole total, as computed from its
        // own columns. The balance of 1.00 written in the file must not appear.
        QCOMPARE(v.at(1).toString(), v.at(2).toString() == QStringLiteral("E") ? QStringLiteral("0.00") : v.at(3).toString());
        QCOMPARE(v.at(4).toInt(), 1);
    }
}

// Lots of 500 sales are posted while the next one is read and put together (the
// first one while its customers are posted): a row the server refuses undoes its
// lot, which is posted again sale by sale, and what was ready of the next lot is
// done again after it. Statement, receivables, balances, headers and customers end
// as the same file without the refused sales leaves them (the folios the refused
// sales had taken stay taken).
void PruebaCorridaImportacion::FilaRechazadaConElLoteSiguienteListo_data()
{
    QTest::addColumn<QList<int>>("rechazadas");   // places in the file of the sales refused
    QTest::addColumn<QString>("tabla");           // whose row of theirs is refused
    const QString cxc = QStringLiteral("cxc"), clientes = QStringLiteral("clientes");
    // The lots are the places 0 to 499, 500 to 999 and 1000 to 1199. So 300 falls in the first,
    // 700 in the second, which is being prepared while the first is posted, and 1100 in the last.
    QTest::newRow("en el primer lote") << QList<int>{300} << cxc;
    QTest::newRow("en el segundo lote, ya listo") << QList<int>{700} << cxc;
    QTest::newRow("en el primero y en el último") << QList<int>{300, 1100} << cxc;
    QTest::newRow("su cliente, en el primer lote") << QList<int>{300} << clientes;
    QTest::newRow("su cliente, en el segundo lote") << QList<int>{700} << clientes;
}

void PruebaCorridaImportacion::FilaRechazadaConElLoteSiguienteListo()
{
    QFETCH(QList<int>, rechazadas);
    QFETCH(QString, tabla);
    const auto archivoCon = [&](bool conRechazadas) {
        ArchivoVentas archivo(m_base->Conexion());
        archivo.Seccion(QStringLiteral("facturas"));
        for (int n = 0; n < 1200; ++n) {
            // A refused sale is left out of the second file without renumbering the others,
            // because the number comes from n. Both files therefore give the good sales the same
            // number, date and amount.
            const bool rechazada = rechazadas.contains(n);
            if (rechazada && !conRechazadas)
                continue;
            const QString cliente = rechazada ? QStringLiteral("C099") : QStringLiteral("C00%1").arg(n % 7);
            // A refused sale is on credit: its receivable is the row refused.
            Valores venta = n % 3 && !rechazada ? ArchivoVentas::VentaContado(QStringLiteral("A"), QString::number(n + 1), cliente)
                                  : ArchivoVentas::VentaCredito(QStringLiteral("A"), QString::number(n + 1), QStringLiteral("2"), cliente);
            // Multiplying by 13 and keeping the remainder of 200 scatters the dates: sale 15 falls
            // 195 days after 1 January and sale 16 only 8 days after. Balances by date thus reach
            // across lots, and work prepared for the next lot depends on what happened to the one
            // before.
            venta[QStringLiteral("Fecha")] = QDate(2013, 1, 1).addDays(n * 13 % 200).toString(QStringLiteral("dd/MM/yyyy"));
            venta[QStringLiteral("Subtotal")] = QString::number(10 + n % 50) + QStringLiteral(".25");
            archivo.Venta(venta).Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
        }
        return archivo;
    };
    // Only what must be equal is selected. Ids and folios are missing from the columns because the
    // refused sales leave gaps in them; the Ids serve for order where a table has them.
    const QStringList consultas{
        QStringLiteral("SELECT Clave, Fecha, Concepto, CAST(CantidadCargo AS CHAR), CAST(CantidadPago AS CHAR), "
                       "CAST(SaldoAnterior AS CHAR), CAST(SaldoActual AS CHAR) FROM edoctacli ORDER BY ID"),
        QStringLiteral("SELECT Clave, Vencimiento, Tipo, NumPago, Saldo FROM cxc ORDER BY Id"),
        QStringLiteral("SELECT CAST(Cantidad AS CHAR), FechaAplicacion FROM anexopagosctes ORDER BY Id"),
        QStringLiteral("SELECT Clave, CAST(Saldo AS CHAR) FROM saldoscli ORDER BY Clave"),
        QStringLiteral("SELECT Clave, UltVta, UltPago FROM clientes ORDER BY Clave"),
        QStringLiteral("SELECT Factura, CAST(Saldo AS CHAR) FROM facturas ORDER BY Id")};
    const auto tablas = [&] {
        QList<QList<QVariantList>> filas;
        for (const QString &consulta : consultas)
            filas << m_base->Filas(consulta);
        return filas;
    };
    // The trigger refuses rows of C099 alone, the customer that the refused sales have to
    // themselves, and it stands on the table that the row names. Its message is looked for
    // afterwards in the reason given for each of those sales.
    QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TRIGGER bloqueada BEFORE INSERT ON %1 FOR EACH ROW "
                                           "BEGIN IF NEW.Clave = 'C099' THEN SIGNAL SQLSTATE '45000' SET "
                                           "MESSAGE_TEXT = 'cliente bloqueado'; END IF; END").arg(tabla)));
    ResultadoImportacion resultado;
    QString error;
    QVERIFY2(Importa(archivoCon(true), &resultado, nullptr, &error), qPrintable(error));
    QCOMPARE(resultado.conError, rechazadas.size());
    for (const int n : std::as_const(rechazadas)) {
        QCOMPARE(resultado.ventas.at(n).estado, EstadoVenta::Rechazada);
        QVERIFY2(resultado.ventas.at(n).motivo.contains(QStringLiteral("cliente bloqueado")), qPrintable(resultado.ventas.at(n).motivo));
    }
    const QList<QList<QVariantList>> conRechazadas = tablas();

    // Dropping the tables takes the trigger along, so the second import runs without it. Its file
    // has no sale of C099, and the result is what the first run must have left.
    init();
    QVERIFY2(Importa(archivoCon(false), &resultado, nullptr, &error), qPrintable(error));
    QCOMPARE(resultado.conError, 0);
    const QList<QList<QVariantList>> sinRechazadas = tablas();
    // Compared one query at a time so that a failure prints the query whose rows differ, instead
    // of just saying that the two sets are not equal.
    for (qsizetype i = 0; i < consultas.size(); ++i)
        QVERIFY2(conRechazadas.at(i) == sinRechazadas.at(i), qPrintable(consultas.at(i)));
}

// Tables that cannot roll back are named, with the statement that converts them,
// before anything is written; a trial run says the same.
void PruebaCorridaImportacion::TablasSinTransacciones()
{
    QVERIFY(m_base->Ejecuta(QStringLiteral("ALTER TABLE cxc ENGINE=MyISAM")));
    QVERIFY(m_base->Ejecuta(QStringLiteral("ALTER TABLE clientes ENGINE=Aria")));
    const QMap<QString, qlonglong> antes = Huella(*m_base);
    // The fingerprint leaves the counters out, so they get a count of their own. The refusal comes
    // before any writing, and not even a new counter row may appear.
    const QVariant contadores = m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM contadores"));
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas")).Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")));
    // The refusal is the same with and without the trial flag. A trial undoes its work through the
    // same rollback, which these engines do not have, so it would leave its rows behind.
    for (const bool prueba : {false, true}) {
        ResultadoImportacion resultado;
        QString error;
        QVERIFY(!Importa(archivo, &resultado, nullptr, &error, prueba));
        QVERIFY2(error.startsWith(QStringLiteral("No se importó ninguna venta")), qPrintable(error));
        for (const QString &parte : {QStringLiteral("clientes (Aria)"), QStringLiteral("cxc (MyISAM)"),
                                     QStringLiteral("ALTER TABLE `clientes` ENGINE=InnoDB;"),
                                     QStringLiteral("ALTER TABLE `cxc` ENGINE=InnoDB;")})
            QVERIFY2(error.contains(parte), qPrintable(error));
        // A table that can roll back must not be listed. The text searched has the blank and the
        // parenthesis of the engine's name, so a mention of facturas elsewhere in the message does
        // not count.
        QVERIFY2(!error.contains(QStringLiteral("facturas (")), qPrintable(error));
        QCOMPARE(Huella(*m_base), antes);
        QCOMPARE(m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM contadores")), contadores);
    }
}

// A fault of the file is the one told when the connection fails too, and every notice
// comes from the thread that runs the import.
void PruebaCorridaImportacion::FallaDelArchivoAntesQueLaDeLaConexion_data()
{
    QTest::addColumn<bool>("archivoRoto");
    QTest::addColumn<QString>("conexion");   // "abierta", "cerrada", or "sin transacciones" (a MyISAM table)
    QTest::addColumn<QString>("fragmento");   // what the message must say; empty: the run goes through

    // The damaged file is the same in three rows and the message expected is the same too,
    // whatever the state of the connection. The other rows show that each fault of the connection
    // is told when the file is good.
    const QString archivo = QStringLiteral("facturasdetalle (línea 4)");
    QTest::newRow("archivo roto, conexión cerrada") << true << QStringLiteral("cerrada") << archivo;
    QTest::newRow("archivo roto, tablas sin transacciones") << true << QStringLiteral("sin transacciones") << archivo;
    QTest::newRow("archivo roto, conexión buena") << true << QStringLiteral("abierta") << archivo;
    QTest::newRow("archivo bueno, conexión cerrada") << false << QStringLiteral("cerrada") << BasesDD::SinConexion();
    QTest::newRow("archivo bueno, tablas sin transacciones")
        << false << QStringLiteral("sin transacciones") << QStringLiteral("cxc (MyISAM)");
    QTest::newRow("todo bien") << false << QStringLiteral("abierta") << QString();
}

void PruebaCorridaImportacion::FallaDelArchivoAntesQueLaDeLaConexion()
{
    QFETCH(bool, archivoRoto);
    QFETCH(QString, conexion);
    QFETCH(QString, fragmento);
    if (conexion == QLatin1String("sin transacciones"))
        QVERIFY(m_base->Ejecuta(QStringLiteral("ALTER TABLE cxc ENGINE=MyISAM")));
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    // The bytes are written here, and not through Importa(), because they may be damaged first and
    // because their size is compared later with the total of the progress.
    QByteArray bytes = archivo.Bytes();
    if (archivoRoto)
        bytes.replace("\"facturasdetalle\",8", "\"facturasdetalle\",0");
    const QString ruta = Ruta(QStringLiteral("ventas.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, bytes));
    const QMap<QString, qlonglong> antes = Huella(*m_base);

    const QString nombreCerrada = QStringLiteral("prueba_conexion_cerrada");
    bool hecha = false;
    AvisosDeUnHilo avisos;
    ResultadoImportacion resultado;
    CorridaImportacion corrida;
    {
        // Registered but not opened, which is what a lost connection looks like to the import. The
        // braces end this handle before removeDatabase(), as Qt asks that no copy of a connection
        // be in use when it is removed.
        const QSqlDatabase cerrada = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombreCerrada);
        hecha = corrida.Ejecuta(ruta, Copia(), conexion == QLatin1String("cerrada") ? cerrada : m_base->Conexion(),
                                &avisos, false, &resultado);
    }
    QSqlDatabase::removeDatabase(nombreCerrada);

    // Checked for failed and good runs alike, before they part ways. Work on other threads has to
    // hand its notices to the thread that called Ejecuta, since a window can only be touched from
    // its own.
    QCOMPARE(avisos.ajenos, 0);
    QVERIFY(!QFile::exists(Copia()));
    if (fragmento.isEmpty()) {
        QVERIFY2(hecha, qPrintable(corrida.Error()));
        QCOMPARE(resultado.importadas, 1);
        // The repair's progress reached the notices, over the whole copy.
        QCOMPARE(avisos.primerTotal, qint64(bytes.size()));
        return;
    }
    QVERIFY(!hecha);
    QVERIFY2(corrida.Error().startsWith(QStringLiteral("No se importó ninguna venta")), qPrintable(corrida.Error()));
    QVERIFY2(corrida.Error().contains(fragmento), qPrintable(corrida.Error()));
    if (archivoRoto)
        QVERIFY2(!corrida.Error().contains(BasesDD::SinConexion()) && !corrida.Error().contains(QStringLiteral("MyISAM")),
                 qPrintable(corrida.Error()));
    // The fingerprint is read through the test's own connection, which is open even when the
    // import was given the closed one.
    QCOMPARE(Huella(*m_base), antes);
}

// Another connection holds a sale's row longer than the server lets the import
// wait: the import tries again by itself and goes through once the row is free.
void PruebaCorridaImportacion::BloqueoQueSeLibera()
{
    std::promise<bool> tomada;
    std::future<bool> yaTomada = tomada.get_future();
    const QString base = m_base->Nombre();
    // The other connection is opened inside the thread because Qt allows a connection to be used
    // only in the thread that created it. The name of the database is copied in, so the thread
    // does not touch the fixture.
    std::thread otra([&tomada, base] {
        const QString nombre = QStringLiteral("bloqueo_de_otra_conexion");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombre);
            db.setHostName(SoportePruebas::Servidor());
            db.setPort(SoportePruebas::Puerto());
            db.setUserName(SoportePruebas::Usuario());
            db.setDatabaseName(base);
            QSqlQuery consulta(db);
            const bool bien = db.open() && db.transaction()
                              && consulta.exec(QStringLiteral("INSERT INTO facturas (Serie, Factura) VALUES ('A', 1)"));
            // The promise is fulfilled with the result, good or bad, so the test does not wait
            // forever when the row could not be taken. The import must not start earlier, or it
            // could store the sale before the row is held.
            tomada.set_value(bien);
            // The row is held for 2.5 seconds and the import's session waits 1, so its first wait
            // runs out while the row is still taken and at least one retry is needed.
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            // Undone and not committed: the sale of the other connection never existed. That is
            // why the import, once free, stores its own instead of finding it already there.
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre);
    });
    QVERIFY(yaTomada.get());
    QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas")).Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")));
    ResultadoImportacion resultado;
    QString error;
    const bool hecha = Importa(archivo, &resultado, nullptr, &error);
    // The thread is joined before anything is judged. A failing check leaves the function, and
    // destroying a std::thread that has not been joined ends the program.
    otra.join();
    QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT")));
    QVERIFY2(hecha, qPrintable(error));
    QCOMPARE(resultado.importadas, 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("FolioPago IS NOT NULL")), 1);
}

// A second connection holds the customer's balance row, then, once the import waits
// for it, asks for the sale the import has just stored: the server breaks the
// deadlock by rolling the import back (the lighter of the two), and the import runs
// again by itself and stores the sale once.
void PruebaCorridaImportacion::InterbloqueoConOtraConexion()
{
    // The balance row has to exist and be committed beforehand, since the other connection can
    // lock only a row that is there. Its balance of 0 does not alter the final amount.
    QVERIFY(m_base->Ejecuta(QStringLiteral("INSERT INTO saldoscli (Clave, Saldo) VALUES ('C001', 0)")));
    QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TABLE relleno (n INT) ENGINE=InnoDB")));
    // The server's number for the connection that will import. The other thread looks for it in
    // the process list, so it must be asked on that same connection.
    const qlonglong idImportacion = m_base->Valor(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    const auto interbloqueos = [this] {
        return m_base->Filas(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_deadlocks'")).value(0).value(1).toLongLong();
    };
    // The server counts deadlocks since it started, so the number is taken before and compared
    // afterwards. A growing count shows that the run met a real deadlock and not just a wait that
    // ran out.
    const qlonglong antes = interbloqueos();
    // Filled by the other thread and read here only after join(), so it needs no lock. The -1
    // tells a query that never ran from one that found 0 sales.
    struct Otra
    {
        QString error;
        bool pidioLaVenta = false;
        int ventasVistas = -1;
    } otra;
    std::promise<void> tomada;
    std::future<void> yaTomada = tomada.get_future();
    const QString origen = m_base->NombreConexion();
    std::thread hilo([&] {
        const QString nombre = QStringLiteral("interbloqueo_de_otra_conexion");
        {
            // Cloned by name and not from the object, which is the form Qt offers for copying a
            // connection that lives in another thread.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(origen, nombre);
            QSqlQuery q(db);
            // After the first error the later statements are not sent, and the error kept is the
            // first one. The steps below can thus be written one after another without a check at
            // each.
            const auto corre = [&](const QString &sql) {
                if (otra.error.isEmpty() && !q.exec(sql))
                    otra.error = sql + QStringLiteral(": ") + q.lastError().text();
                return otra.error.isEmpty();
            };
            // Many rows of its own make it the heavier one, which the server keeps.
            if (!db.open() || !db.transaction())
                otra.error = db.lastError().text();
            // Both sides wait up to 20 seconds. With a shorter wait one of them could give up
            // first, and the deadlock would be solved by a timeout instead of by the server's
            // choice.
            corre(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 20"));
            corre(QStringLiteral("INSERT INTO relleno SELECT seq FROM seq_1_to_5000"));
            corre(QStringLiteral("SELECT Saldo FROM saldoscli WHERE Clave = 'C001' FOR UPDATE"));
            // Signalled even after an error, because the main thread waits for it without a limit.
            // What went wrong is looked at after join().
            tomada.set_value();
            // The import has stored the sale once it comes to the balances.
            bool espera = false;
            // Asks up to 1000 times, 20 ms apart, whether the import is running a statement on the
            // balances. That statement is stopped by the row locked above, so by then the import
            // holds its sale and waits for this connection.
            for (int vez = 0; vez < 1000 && !espera && corre(QStringLiteral(
                     "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                     "AND INFO LIKE '%`saldoscli`%'").arg(idImportacion)); ++vez) {
                espera = q.next() && q.value(0).toInt() == 1;
                if (!espera)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!espera && otra.error.isEmpty())
                otra.error = QStringLiteral("la importación nunca esperó el saldo del cliente");
            // This request closes the circle: the import holds the sale and wants the balance,
            // this connection holds the balance and wants the sale. It returns once the server has
            // rolled the import back, and finds no row because the sale was not yet committed.
            if (espera && corre(QStringLiteral("SELECT Factura FROM facturas WHERE Serie = 'A' AND Factura = 1 FOR UPDATE"))) {
                otra.pidioLaVenta = true;
                otra.ventasVistas = q.size();
            }
            // The rollback frees the balance row, and the second attempt of the import can go
            // through. It also removes the 5000 rows of relleno, which is why that table is
            // expected to be empty at the end.
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre);
    });
    yaTomada.wait();
    QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 20")));
    ArchivoVentas archivo(m_base->Conexion());
    archivo.Seccion(QStringLiteral("facturas")).Venta(ArchivoVentas::VentaCredito(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")));
    ResultadoImportacion resultado;
    QString error;
    const bool hecha = Importa(archivo, &resultado, nullptr, &error);
    // Joined before the first check, as the thread uses variables of this function by reference
    // and they must outlive it.
    hilo.join();
    QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT")));
    QVERIFY2(otra.error.isEmpty(), qPrintable(otra.error));
    // The other connection got the sale's row only because the import was rolled back.
    QVERIFY(otra.pidioLaVenta);
    // 0 is a query that ran and found nothing. A 1 would mean that the import had been able to
    // commit, and then there was no deadlock to recover from.
    QCOMPARE(otra.ventasVistas, 0);
    QVERIFY(interbloqueos() > antes);
    QVERIFY2(hecha, qPrintable(error));
    QCOMPARE(resultado.importadas, 1);
    // The attempt that was undone must not show in any table: one header, one charge, 2
    // receivables for 2 instalments, one customer, and a balance of 116.00, the total of a single
    // sale. 232.00 would mean that the first attempt had been counted too.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("Serie = 'A' AND Factura = 1 AND FolioPago IS NOT NULL")), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("edoctacli")), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("cxc")), 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("clientes")), 1);
    QCOMPARE(m_base->Filas(QStringLiteral("SELECT Clave, CAST(Saldo AS CHAR) FROM saldoscli")),
             (QList<QVariantList>{{QStringLiteral("C001"), QStringLiteral("116.00")}}));
    QCOMPARE(m_base->Cuenta(QStringLiteral("relleno")), 0);
}

QTEST_GUILESS_MAIN(PruebaCorridaImportacion)
#include "PruebaCorridaImportacion.moc"
