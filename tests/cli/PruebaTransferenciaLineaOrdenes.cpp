// A night's transfer from the command line, end to end against the test server:
// export from a source database, check the file, import it into an empty
// destination (for real and as a dry run), import it again, and the failures.
#include "InstalacionCli.h"
#include "SoportePruebas.h"
#include "VentasDePrueba.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLockFile>
#include <QRegularExpression>
#include <QTest>
#include <QTime>

namespace {

// One sale to store in the source and to compare with what arrives. It is filled by position, so
// the order of the fields matters; dates and amounts are texts, which keeps the decimals exact.
struct Venta
{
    QString tabla;
    QString serie;
    int numero;
    QString cliente;
    QString fecha;
    QString formaPago;   // "E" cash, anything else credit
    // Number of instalments. 0 with credit is used by VentaRechazadaSola as a sale that cannot be
    // posted.
    int pagos;
    QString subtotal;
    QString iva;
    // How many detail rows Inserta adds, numbered from 1.
    int partidas;
};

// Ids 1, 2, 3 of "facturas" and 1 of "remisiones", in this order.
const QList<Venta> ventasDeOrigen{
    {QStringLiteral("facturas"), QStringLiteral("A"), 101, QStringLiteral("C01"), QStringLiteral("2024-03-01"),
     QStringLiteral("E"), 1, QStringLiteral("100.00"), QStringLiteral("16.00"), 2},
    {QStringLiteral("facturas"), QStringLiteral("A"), 102, QStringLiteral("C02"), QStringLiteral("2024-03-05"),
     QStringLiteral("C"), 2, QStringLiteral("200.00"), QStringLiteral("32.00"), 1},
    {QStringLiteral("facturas"), QStringLiteral("A"), 90, QStringLiteral("C01"), QStringLiteral("2024-01-15"),
     QStringLiteral("E"), 1, QStringLiteral("50.00"), QStringLiteral("8.00"), 1},
    {QStringLiteral("remisiones"), QStringLiteral("R"), 7, QStringLiteral("C01"), QStringLiteral("2024-03-10"),
     QStringLiteral("E"), 1, QStringLiteral("300.00"), QStringLiteral("0.00"), 1},
};

// Stores the header first, because its new id is what ties the detail rows to it. Ids follow the
// order of the calls, and the tests name sales by them.
void Inserta(const BaseDePrueba &base, const Venta &venta)
{
    // A real date is needed to reckon the due date 30 days later.
    const QDate fecha = QDate::fromString(venta.fecha, Qt::ISODate);
    const qint32 id = VentasDePrueba::InsertaContabilizable(
        base, venta.tabla,
        {{QStringLiteral("Factura"), venta.numero}, {QStringLiteral("Serie"), venta.serie},
         {QStringLiteral("Cliente"), venta.cliente}, {QStringLiteral("Fecha"), fecha},
         {QStringLiteral("Hora"), QTime(10, 30)}, {QStringLiteral("Nombre"), QStringLiteral("Cliente %1").arg(venta.cliente)},
         {QStringLiteral("Telefono"), QVariant()}, {QStringLiteral("Subtotal"), venta.subtotal},
         {QStringLiteral("IVA"), venta.iva}, {QStringLiteral("ImpuestoAd"), 0}, {QStringLiteral("Usuario"), QStringLiteral("noche")},
         {QStringLiteral("FormaPago"), venta.formaPago}, {QStringLiteral("Vence"), fecha.addDays(30)},
         {QStringLiteral("Pagos"), venta.pagos}});
    // The items have fixed amounts and need not add up to the header: invoice 102 has one item of
    // 50 and a subtotal of 200. The totals in the reports are checked against the headers.
    for (int partida = 1; partida <= venta.partidas; ++partida)
        VentasDePrueba::InsertaPartida(base, venta.tabla + QStringLiteral("detalle"), id, partida,
                                       {{QStringLiteral("Descripcion"), QStringLiteral("Tornillo \"largo\"")},
                                        {QStringLiteral("Cantidad"), 2}, {QStringLiteral("Precio"), 25},
                                        {QStringLiteral("Importe"), 50}});
}

// The sales tables and those that posting a sale fills. A table missing here is not covered by the
// checks that a run changed nothing.
const QStringList tablasDestino{
    QStringLiteral("facturas"),  QStringLiteral("facturasdetalle"), QStringLiteral("remisiones"),
    QStringLiteral("remisionesdetalle"), QStringLiteral("clientes"), QStringLiteral("edoctacli"),
    QStringLiteral("cxc"),       QStringLiteral("anexopagosctes"),  QStringLiteral("saldoscli"),
};

// Row counts per table, taken before and after a run and compared as a whole. They show rows added
// or removed, not rows altered in place.
QMap<QString, qlonglong> Cuentas(const BaseDePrueba &base)
{
    QMap<QString, qlonglong> cuentas;
    for (const QString &tabla : tablasDestino)
        cuentas.insert(tabla, base.Cuenta(tabla));
    return cuentas;
}

QByteArray Contenido(const QString &ruta)
{
    // Gives empty bytes when the file cannot be opened.
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

QStringList Claves(const QJsonObject &objeto)
{
    // Sorted so that comparing with a constant list finds a missing key as well as an extra one.
    QStringList claves = objeto.keys();
    claves.sort();
    return claves;
}

// Must stay in sorted order, as it is compared element by element with the result of Claves. A new
// member of the answer has to be added at its place.
const QStringList clavesImportar{QStringLiteral("archivo"), QStringLiteral("conError"), QStringLiteral("importadas"),
                                 QStringLiteral("leidas"),
                                 QStringLiteral("omitidos"), QStringLiteral("omitidosSinListar"), QStringLiteral("rechazadas"),
                                 QStringLiteral("ventas")};
// The members of one element of "ventas" in the answer to an import, sorted for the same reason.
const QStringList clavesVenta{QStringLiteral("cliente"), QStringLiteral("id"), QStringLiteral("importada"),
                              QStringLiteral("motivo"), QStringLiteral("numero"), QStringLiteral("renglon"), QStringLiteral("serie"),
                              QStringLiteral("tipo")};

// Two installations sharing the test's transfer file.
struct Transferencia
{
    // The members are built in this order and depend on it: each installation takes the name of
    // its database, and the path comes from the first installation.
    BaseDePrueba origen{QStringLiteral("prueba_cli_transferencia_origen")};
    BaseDePrueba destino{QStringLiteral("prueba_cli_transferencia_destino")};
    InstalacionCli sucursal{origen.Nombre()};
    InstalacionCli matriz{destino.Nombre()};
    // The blanks in the name make the arguments pass through the program's command line as they
    // would for a user.
    QString archivo = sucursal.Ruta(QStringLiteral("ventas de la noche.qrx"));

    // Inserts in list order, so the first invoice gets id 1 and the file lists the invoices in
    // that same order.
    explicit Transferencia(const QList<Venta> &ventas = ventasDeOrigen)
    {
        for (const Venta &venta : ventas)
            Inserta(origen, venta);
    }

    // Confirms with --si, since nobody is there to answer; the options follow it.
    CorridaCli Exporta(const QStringList &opciones = {}) const
    {
        return sucursal.Ejecuta(QStringList{QStringLiteral("exportar"), archivo, QStringLiteral("--si")} + opciones);
    }
    // Adds no --si: the caller chooses between --si, which stores, and --prueba, which does not.
    CorridaCli Importa(const QStringList &opciones) const
    {
        return matriz.Ejecuta(QStringList{QStringLiteral("importar"), archivo} + opciones);
    }
};

} // namespace

// A test builds its own Transferencia, so ids and counts start over and no test leans on another.
// The exit codes expected are 0 for done, 1 for refused before starting, 3 for a file that is not
// a transfer file and 5 when some sale failed with an error.
class PruebaTransferenciaLineaOrdenes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }

    // One long chain: each step works on the file and the database that the previous one left, so
    // the steps cannot be reordered.
    void ExportaRevisaEImporta()
    {
        Transferencia transferencia;
        const CorridaCli exportada = transferencia.Exporta();
        QVERIFY2(exportada.codigo == 0, qPrintable(exportada.Errores()));
        QVERIFY2(QString::fromUtf8(exportada.salida).contains(QStringLiteral("4 ventas exportadas")),
                 exportada.salida.constData());
        // Kept to show, after the import, that the user's file was read without being changed.
        const QByteArray archivoOriginal = Contenido(transferencia.archivo);

        // Run from the destination's installation, which is the one that receives the file.
        const CorridaCli revisada = transferencia.matriz.Ejecuta({QStringLiteral("revisar"), transferencia.archivo});
        QVERIFY2(revisada.codigo == 0, qPrintable(revisada.Errores()));

        const CorridaCli importada = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json")});
        QVERIFY2(importada.codigo == 0, qPrintable(importada.Errores()));
        const QJsonObject json = importada.Json();
        QCOMPARE(Claves(json), clavesImportar);
        // The answer gives the path with the platform's separators, while the test holds it as
        // Ruta built it.
        QCOMPARE(json.value(QStringLiteral("archivo")).toString(), QDir::toNativeSeparators(transferencia.archivo));
        QCOMPARE(json.value(QStringLiteral("leidas")).toInt(), 4);
        QCOMPARE(json.value(QStringLiteral("importadas")).toInt(), 4);
        QCOMPARE(json.value(QStringLiteral("rechazadas")).toInt(), 0);
        QCOMPARE(json.value(QStringLiteral("omitidos")).toArray(), QJsonArray());
        const QJsonArray ventas = json.value(QStringLiteral("ventas")).toArray();
        QCOMPARE(ventas.size(), 4);
        // The answer follows the order of the file, invoices before delivery notes, which is also
        // that of ventasDeOrigen, so both lists are walked with one index.
        for (int i = 0; i < ventas.size(); ++i) {
            const QJsonObject venta = ventas.at(i).toObject();
            const Venta &origen = ventasDeOrigen.at(i);
            QCOMPARE(Claves(venta), clavesVenta);
            // Counts sales from 1, not lines of the file: the delivery note, at index 3, has 4.
            QCOMPARE(venta.value(QStringLiteral("renglon")).toInt(), i + 1);
            QCOMPARE(venta.value(QStringLiteral("tipo")).toString(),
                     origen.tabla == QLatin1String("facturas") ? QStringLiteral("Fac.") : QStringLiteral("Rem."));
            QCOMPARE(venta.value(QStringLiteral("serie")).toString(), origen.serie);
            // The number travels as JSON text: toString would give an empty text for a JSON
            // number, so the type is checked too.
            QCOMPARE(venta.value(QStringLiteral("numero")).toString(), QString::number(origen.numero));
            QCOMPARE(venta.value(QStringLiteral("cliente")).toString(), origen.cliente);
            QVERIFY(venta.value(QStringLiteral("importada")).toBool());
            // The id given by the destination, used to read the stored sale back.
            const int id = venta.value(QStringLiteral("id")).toInt();
            // The table name is put into the text because a placeholder cannot stand for an
            // identifier; the id is bound. Invoice 101 must read "A 101".
            QCOMPARE(transferencia.destino.Valor(QStringLiteral("SELECT CONCAT(Serie, ' ', Factura) FROM `%1` WHERE Id=?")
                                                     .arg(origen.tabla),
                                                 {id})
                         .toString(),
                     QStringLiteral("%1 %2").arg(origen.serie).arg(origen.numero));
            // The detail rows must hang from the new id, with as many items as the source had.
            QCOMPARE(transferencia.destino.Cuenta(origen.tabla + QStringLiteral("detalle"), QStringLiteral("ID=%1").arg(id)),
                     qlonglong(origen.partidas));
        }
        // Posted: two customers, the credit sale in two instalments, three cash payments.
        QCOMPARE(transferencia.destino.Cuenta(QStringLiteral("clientes")), 2);
        // The two instalments of invoice 102, the one sale on credit.
        QCOMPARE(transferencia.destino.Cuenta(QStringLiteral("cxc")), 2);
        // One for each cash sale: invoices 101 and 90 and delivery note 7.
        QCOMPARE(transferencia.destino.Cuenta(QStringLiteral("anexopagosctes")), 3);
        QCOMPARE(transferencia.destino.Cuenta(QStringLiteral("edoctacli")), 7);
        // The quotes inside the value must come back as they were stored. Any row serves, as the
        // items share one description.
        QCOMPARE(transferencia.destino.Valor(QStringLiteral("SELECT Descripcion FROM facturasdetalle LIMIT 1")).toString(),
                 QStringLiteral("Tornillo \"largo\""));

        // The working copy must be gone once the import ends.
        QVERIFY(!QFile::exists(QDir(transferencia.matriz.CarpetaPrograma()).filePath(QStringLiteral("Temporal131008.txt"))));
        QCOMPARE(Contenido(transferencia.archivo), archivoOriginal);
        QVERIFY2(!importada.errores.contains('\r'), importada.errores.constData());   // no bar without a terminal

        // The same file again: every sale is already there.
        const QMap<QString, qlonglong> antes = Cuentas(transferencia.destino);
        // A sale that is already there counts among the refused, yet the exit code stays 0: a
        // nightly job may repeat a file without raising an alarm.
        const CorridaCli repetida = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json")});
        QVERIFY2(repetida.codigo == 0, qPrintable(repetida.Errores()));
        const QJsonObject otra = repetida.Json();
        QCOMPARE(otra.value(QStringLiteral("leidas")).toInt(), 4);
        QCOMPARE(otra.value(QStringLiteral("importadas")).toInt(), 0);
        QCOMPARE(otra.value(QStringLiteral("rechazadas")).toInt(), 4);
        for (const QJsonValue &venta : otra.value(QStringLiteral("ventas")).toArray()) {
            QCOMPARE(venta.toObject().value(QStringLiteral("importada")).toBool(), false);
            // A sale that was not stored has no id in the destination, shown as 0.
            QCOMPARE(venta.toObject().value(QStringLiteral("id")).toInt(), 0);
        }
        QCOMPARE(Cuentas(transferencia.destino), antes);

        // A third run without --json, to read the text meant for a person; its refused sales are
        // named by their place in the file.
        const CorridaCli sinJson = transferencia.Importa({QStringLiteral("--si")});
        QCOMPARE(sinJson.codigo, 0);
        const QString texto = QString::fromUtf8(sinJson.salida);
        QVERIFY2(texto.startsWith(QStringLiteral("Ventas importadas\n")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Rechazada, renglón 4: remisión R 7")), qPrintable(texto));
    }

    void ExportaConCriterios_data()
    {
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QStringList>("esperadas");   // "tabla id" in file order
        // The ids in these rows follow ventasDeOrigen: invoices 1, 2 and 3 are the numbers 101,
        // 102 and 90, and delivery note 1 is number 7.
        QTest::newRow("todo") << QStringList{}
                              << QStringList{"facturas 1", "facturas 2", "facturas 3", "remisiones 1"};
        QTest::newRow("sólo remisiones") << QStringList{"--tipo", "remisiones"} << QStringList{"remisiones 1"};
        QTest::newRow("sólo facturas") << QStringList{"--tipo", "facturas"}
                                       << QStringList{"facturas 1", "facturas 2", "facturas 3"};
        // The first day is included: invoice 1 has that very date, and invoice 3, of January, is
        // left out.
        QTest::newRow("desde") << QStringList{"--desde", "2024-03-01"}
                               << QStringList{"facturas 1", "facturas 2", "remisiones 1"};
        // The last day is included too: invoice 2 is of 2024-03-05, and the delivery note of
        // 2024-03-10 is left out.
        QTest::newRow("hasta") << QStringList{"--hasta", "2024-03-05"}
                               << QStringList{"facturas 1", "facturas 2", "facturas 3"};
        QTest::newRow("intervalo y ambas") << QStringList{"--desde", "2024-03-02", "--hasta", "2024-03-31", "--tipo", "ambas"}
                                           << QStringList{"facturas 2", "remisiones 1"};
        // The blanks around the customer are dropped before searching.
        QTest::newRow("cliente con blancos") << QStringList{"--cliente", " C01 "}
                                             << QStringList{"facturas 1", "facturas 3", "remisiones 1"};
        QTest::newRow("cliente que no hay") << QStringList{"--cliente", "NADIE"} << QStringList{};
        // The whole text must be looked up as one customer. If its quotes reached the query as
        // syntax, the condition would hold for all the rows.
        QTest::newRow("cliente con comillas") << QStringList{"--cliente", "C01' OR '1'='1"} << QStringList{};
        // An interval that ends before it begins finds nothing; it is neither an error nor turned
        // round.
        QTest::newRow("fechas al revés") << QStringList{"--desde", "2024-03-31", "--hasta", "2024-03-01"} << QStringList{};
    }

    void ExportaConCriterios()
    {
        QFETCH(QStringList, opciones);
        QFETCH(QStringList, esperadas);
        Transferencia transferencia;
        const CorridaCli corrida = transferencia.Exporta(opciones + QStringList{QStringLiteral("--json")});
        QVERIFY2(corrida.codigo == 0, qPrintable(corrida.Errores()));
        const QJsonObject json = corrida.Json();
        QCOMPARE(Claves(json), (QStringList{QStringLiteral("archivo"), QStringLiteral("cambiados"), QStringLiteral("cambios"),
                                            QStringLiteral("exportadas"), QStringLiteral("ventas")}));
        QCOMPARE(json.value(QStringLiteral("archivo")).toString(), QDir::toNativeSeparators(transferencia.archivo));
        // The count and the list are checked apart, so that neither can be right alone.
        QCOMPARE(json.value(QStringLiteral("exportadas")).toInt(), esperadas.size());
        // Rebuilds "table id" from the answer in its own order, so a wrong sequence fails as well
        // as a wrong sale.
        QStringList escritas;
        for (const QJsonValue &venta : json.value(QStringLiteral("ventas")).toArray())
            escritas << QStringLiteral("%1 %2").arg(venta.toObject().value(QStringLiteral("tabla")).toString())
                            .arg(venta.toObject().value(QStringLiteral("id")).toInt());
        QCOMPARE(escritas, esperadas);
        // Finding nothing still exits with 0; the notice goes to standard error, which keeps the
        // JSON alone on standard output.
        if (esperadas.isEmpty())
            QVERIFY2(corrida.Errores().contains(QStringLiteral("No se localizaron ventas con esos datos de búsqueda")),
                     qPrintable(corrida.Errores()));
        // Even an empty export is a transfer file that imports nothing.
        QCOMPARE(transferencia.sucursal.Ejecuta({QStringLiteral("revisar"), transferencia.archivo}).codigo, 0);
    }

    // The trial run goes first on an empty destination, so its counts must be those of the real
    // import that follows.
    void PruebaNoCambiaNada()
    {
        Transferencia transferencia;
        QCOMPARE(transferencia.Exporta().codigo, 0);
        const QMap<QString, qlonglong> antes = Cuentas(transferencia.destino);

        const CorridaCli prueba = transferencia.Importa({QStringLiteral("--prueba"), QStringLiteral("--json")});
        QVERIFY2(prueba.codigo == 0, qPrintable(prueba.Errores()));
        const QJsonObject json = prueba.Json();
        QCOMPARE(Claves(json), clavesImportar);
        QCOMPARE(json.value(QStringLiteral("leidas")).toInt(), 4);
        // Counts what would be imported: the sales come marked as imported although none stays.
        QCOMPARE(json.value(QStringLiteral("importadas")).toInt(), 4);
        QCOMPARE(json.value(QStringLiteral("rechazadas")).toInt(), 0);
        for (const QJsonValue &venta : json.value(QStringLiteral("ventas")).toArray())
            QVERIFY(venta.toObject().value(QStringLiteral("importada")).toBool());
        // The rows written during the trial must be gone from the sales and from the posting
        // tables alike.
        QCOMPARE(Cuentas(transferencia.destino), antes);
        QVERIFY(!QFile::exists(QDir(transferencia.matriz.CarpetaPrograma()).filePath(QStringLiteral("Temporal131008.txt"))));

        // In text the result is worded as a supposition, "Se importarían", where the JSON uses the
        // same members as a real import.
        const CorridaCli texto = transferencia.Importa({QStringLiteral("--prueba")});
        QCOMPARE(texto.codigo, 0);
        QVERIFY2(QString::fromUtf8(texto.salida).contains(QStringLiteral("Se importarían: 4")), texto.salida.constData());
        QCOMPARE(Cuentas(transferencia.destino), antes);

        // After the dry run the real import still stores everything.
        const CorridaCli real = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json")});
        QCOMPARE(real.codigo, 0);
        QCOMPARE(real.Json().value(QStringLiteral("importadas")).toInt(), 4);
    }

    // --informe: the report of each order, read back from the PDF.
    void InformesEnPdf()
    {
        Transferencia transferencia;
        const QString exportado = transferencia.sucursal.Ruta(QStringLiteral("exportación.pdf"));
        const CorridaCli exportacion = transferencia.Exporta({QStringLiteral("--informe"), exportado});
        QVERIFY2(exportacion.codigo == 0, qPrintable(exportacion.Errores()));
        QVERIFY(QString::fromUtf8(exportacion.salida).contains(QStringLiteral("Informe: \"%1\"").arg(exportado)));
        // The checks work on the text taken out of the PDF, so they cover what is written and not
        // how it looks.
        const QString deExportacion = SoportePruebas::TextoDePdf(exportado);
        // The totals come from ventasDeOrigen: invoices 100 + 200 + 50 = 350 and 16 + 32 + 8 = 56,
        // together 406; with the 300 of the delivery note, 650 + 56 = 706.
        for (const QString &esperado : {
                 // Regular expressions, because the gaps between cells vary: \s+ also matches a
                 // line break, while .* stays within one line and so ties a sale to its own
                 // result.
                 QStringLiteral("Informe de exportación"),
                 QStringLiteral("Base de datos:\\s+%1").arg(transferencia.origen.Nombre()),
                 QStringLiteral("Ventas exportadas: 4 · Valores escritos cambiados: 0"),
                 QStringLiteral("Facturas\\s+3\\s+350\\.00\\s+56\\.00\\s+406\\.00"),
                 QStringLiteral("Remisiones\\s+1\\s+300\\.00\\s+0\\.00\\s+300\\.00"),
                 QStringLiteral("Todas\\s+4\\s+650\\.00\\s+56\\.00\\s+706\\.00"),
                 QStringLiteral("Fac\\.\\s+A\\s*102\\s+C02\\s+05/mar/2024.*Exportada"),
             })
            QVERIFY2(deExportacion.contains(QRegularExpression(esperado)), qPrintable(esperado + u'\n' + deExportacion));

        const QMap<QString, qlonglong> antes = Cuentas(transferencia.destino);
        const QString revisado = transferencia.matriz.Ruta(QStringLiteral("revisión.pdf"));
        // A report is allowed in a trial run, and writing it must not make the trial store
        // anything.
        const CorridaCli prueba = transferencia.Importa({QStringLiteral("--prueba"), QStringLiteral("--informe"), revisado});
        QVERIFY2(prueba.codigo == 0, qPrintable(prueba.Errores()));
        QCOMPARE(Cuentas(transferencia.destino), antes);
        const QString deRevision = SoportePruebas::TextoDePdf(revisado);
        for (const QString &esperado : {
                 // The invoices are split by form of payment: on credit, 102 with 200 + 32 = 232;
                 // in cash, 101 and 90 with 150 + 24 = 174. The last pattern has the next heading
                 // right after C02, so no other customer may be listed as created.
                 QStringLiteral("Revisión sin importar"),
                 QStringLiteral("todo se deshizo al final y la base de datos no cambió"),
                 QStringLiteral("Leídas del archivo: 4 · Se importarían: 4 · Ya estaban en esta base de datos: 0 · "
                                "Rechazadas por un error: 0"),
                 QStringLiteral("Totales de las ventas que se importarían"),
                 QStringLiteral("Facturas\\s+3\\s+350\\.00\\s+56\\.00\\s+406\\.00"),
                 QStringLiteral("a crédito\\s+1\\s+200\\.00\\s+32\\.00\\s+232\\.00"),
                 QStringLiteral("de contado\\s+2\\s+150\\.00\\s+24\\.00\\s+174\\.00"),
                 QStringLiteral("Remisiones\\s+1\\s+300\\.00\\s+0\\.00\\s+300\\.00"),
                 QStringLiteral("Rem\\.\\s+R\\s*7\\s+C01.*Contado\\s+Se importaría"),
                 QStringLiteral("Clientes creados\\s+C01\\s+C02\\s+Valores omitidos"),
             })
            QVERIFY2(deRevision.contains(QRegularExpression(esperado)), qPrintable(esperado + u'\n' + deRevision));

        // A report that cannot be written is refused before anything is done.
        const CorridaCli sinInforme = transferencia.Importa(
            {QStringLiteral("--si"), QStringLiteral("--informe"), transferencia.matriz.Ruta(QStringLiteral("no/hay/carpeta.pdf"))});
        // The folder of the report does not exist. The run stops with 1 even though --si was
        // given, and the counts below confirm that the import had not begun.
        QCOMPARE(sinInforme.codigo, 1);
        QVERIFY2(sinInforme.Errores().startsWith(QStringLiteral("No se puede escribir el informe ")),
                 qPrintable(sinInforme.Errores()));
        QCOMPARE(Cuentas(transferencia.destino), antes);
    }

    // A report module missing or broken refuses the report before anything is done;
    // runs without a report do not need it.
    void InformeSinModulo_data()
    {
        QTest::addColumn<QByteArray>("modulo");   // empty: no file
        QTest::addColumn<QString>("motivo");
        // In both reasons %1 is the path of the module, filled in by the test.
        QTest::newRow("falta") << QByteArray() << QStringLiteral(": falta el módulo de informes %1, que va junto al programa; no se hizo nada.");
        // Ends at the parenthesis because the explanation that follows comes from loading the
        // library and its wording is not fixed here.
        QTest::newRow("dañado") << QByteArray("no es una biblioteca") << QStringLiteral(": no se pudo cargar el módulo de informes %1 (");
    }
    void InformeSinModulo()
    {
        QFETCH(QByteArray, modulo);
        QFETCH(QString, motivo);
        Transferencia transferencia;
        // Removed for both rows; the row with bytes then puts a file that is no library in its
        // place. Just the destination loses its module, and the export below asks for no report.
        QVERIFY(QFile::remove(transferencia.matriz.ModuloInforme()));
        if (!modulo.isEmpty())
            QVERIFY(SoportePruebas::EscribeBytes(transferencia.matriz.ModuloInforme(), modulo));
        QCOMPARE(transferencia.Exporta().codigo, 0);
        const QMap<QString, qlonglong> antes = Cuentas(transferencia.destino);

        const QString pdf = transferencia.matriz.Ruta(QStringLiteral("importación.pdf"));
        const CorridaCli conInforme = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json"), QStringLiteral("--informe"), pdf});
        QCOMPARE(conInforme.codigo, 1);
        // The two parts are filled separately, since each has its own %1: first the report, then
        // the module.
        const QString esperado = QStringLiteral("No se puede escribir el informe %1").arg(pdf)
                                 + motivo.arg(transferencia.matriz.ModuloInforme());
        QVERIFY2(conInforme.Errores().startsWith(esperado), qPrintable(conInforme.Errores()));
        // The same message must be in the JSON, so a script need not read standard error.
        QVERIFY(conInforme.Json().value(QStringLiteral("error")).toString().startsWith(esperado));
        // A refused report must not leave an empty file behind.
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(Cuentas(transferencia.destino), antes);

        // The module is still missing or damaged here: without --informe the import must succeed
        // all the same.
        const CorridaCli sinInforme = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json")});
        QVERIFY2(sinInforme.codigo == 0, qPrintable(sinInforme.Errores()));
        QCOMPARE(sinInforme.Json().value(QStringLiteral("importadas")).toInt(), 4);
    }

    // What the destination cannot take is listed, and the sale is still stored.
    void OmitidosEnJson()
    {
        // Just the first invoice, with two items, so the omitted values can be listed in full.
        Transferencia transferencia(ventasDeOrigen.mid(0, 1));
        // The file will carry a column that the destination no longer has.
        QVERIFY(transferencia.destino.Ejecuta(QStringLiteral("ALTER TABLE facturas DROP COLUMN Observaciones")));
        // The articles are texts such as ART1, which a whole-number column cannot hold. NULL is
        // allowed, so the item can be stored without its article.
        QVERIFY(transferencia.destino.Ejecuta(QStringLiteral("ALTER TABLE facturasdetalle MODIFY Articulo INT NULL")));
        QCOMPARE(transferencia.Exporta().codigo, 0);

        const CorridaCli corrida = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json")});
        QVERIFY2(corrida.codigo == 0, qPrintable(corrida.Errores()));
        const QJsonObject json = corrida.Json();
        QCOMPARE(json.value(QStringLiteral("importadas")).toInt(), 1);
        const QJsonArray omitidos = json.value(QStringLiteral("omitidos")).toArray();
        // Keyed by "table.column value", which sorts the entries and makes the check independent
        // of the order in which they are reported.
        QMap<QString, QJsonObject> porColumna;
        for (const QJsonValue &omitido : omitidos) {
            QCOMPARE(Claves(omitido.toObject()), (QStringList{QStringLiteral("columna"), QStringLiteral("motivo"),
                                                              QStringLiteral("renglon"), QStringLiteral("tabla"),
                                                              QStringLiteral("valor")}));
            QVERIFY(!omitido.toObject().value(QStringLiteral("motivo")).toString().isEmpty());
            porColumna.insert(omitido.toObject().value(QStringLiteral("tabla")).toString() + QLatin1Char('.')
                                  + omitido.toObject().value(QStringLiteral("columna")).toString() + QLatin1Char(' ')
                                  + omitido.toObject().value(QStringLiteral("valor")).toString(),
                              omitido.toObject());
        }
        // The first key ends in a blank because a missing column is reported without a value. The
        // articles are reported one by one, each with its own.
        QCOMPARE(porColumna.keys(), (QStringList{QStringLiteral("facturas.Observaciones "),
                                                 QStringLiteral("facturasdetalle.Articulo ART1"),
                                                 QStringLiteral("facturasdetalle.Articulo ART2")}));
        // 0 stands for the whole file: the column is missing for any sale, and the text form says
        // "Todas las ventas". A value that does not fit names its sale, 1 here.
        QCOMPARE(porColumna.value(QStringLiteral("facturas.Observaciones ")).value(QStringLiteral("renglon")).toInt(), 0);
        QCOMPARE(porColumna.value(QStringLiteral("facturasdetalle.Articulo ART1")).value(QStringLiteral("renglon")).toInt(), 1);
        // Both items are stored although their article was left out.
        QCOMPARE(transferencia.destino.Cuenta(QStringLiteral("facturasdetalle")), 2);

        // The sale is already stored by now, yet the missing column is still reported.
        const CorridaCli texto = transferencia.Importa({QStringLiteral("--prueba")});
        QVERIFY2(QString::fromUtf8(texto.salida).contains(QStringLiteral("Omitido: Todas las ventas, facturas.Observaciones: ")),
                 texto.salida.constData());
    }

    // A value the file cannot carry as stored does not stop a nightly export: it goes
    // otherwise, counted on standard error and listed in the JSON.
    void CambiosEnJson()
    {
        Transferencia transferencia;
        // This character has no byte in the file's encoding, Windows-1252. Invoice 102 is the
        // second sale, hence the 2 expected for "renglon".
        QVERIFY(transferencia.origen.Ejecuta(QStringLiteral("UPDATE facturas SET Nombre = 'Medida ≥ 5' WHERE Factura = 102")));
        const CorridaCli corrida = transferencia.Exporta({QStringLiteral("--json")});
        QVERIFY2(corrida.codigo == 0, qPrintable(corrida.Errores()));
        QVERIFY2(corrida.Errores().contains(QStringLiteral("1 valores se escribieron cambiados")), qPrintable(corrida.Errores()));
        const QJsonObject json = corrida.Json();
        QCOMPARE(json.value(QStringLiteral("exportadas")).toInt(), 4);
        QCOMPARE(json.value(QStringLiteral("cambiados")).toInt(), 1);
        const QJsonArray cambios = json.value(QStringLiteral("cambios")).toArray();
        QCOMPARE(cambios.size(), 1);
        const QJsonObject cambio = cambios.first().toObject();
        QCOMPARE(Claves(cambio), (QStringList{QStringLiteral("columna"), QStringLiteral("motivo"), QStringLiteral("renglon"),
                                              QStringLiteral("tabla"), QStringLiteral("valor")}));
        QCOMPARE(cambio.value(QStringLiteral("renglon")).toInt(), 2);
        QCOMPARE(cambio.value(QStringLiteral("tabla")).toString(), QStringLiteral("facturas"));
        QCOMPARE(cambio.value(QStringLiteral("columna")).toString(), QStringLiteral("Nombre"));
        // The value is given as it was written, with ? in place of the character; the reason names
        // the character that was lost.
        QCOMPARE(cambio.value(QStringLiteral("valor")).toString(), QStringLiteral("Medida ? 5"));
        QVERIFY(cambio.value(QStringLiteral("motivo")).toString().contains(QStringLiteral("«≥» (U+2265)")));
        // The bytes of the file must agree with what the answer says was written.
        QVERIFY(Contenido(transferencia.archivo).contains("\"Medida ? 5\""));
    }

    // A credit sale in 0 instalments cannot be posted: it alone is refused, the rest
    // is imported, and the exit code says so, in a trial run too.
    void VentaRechazadaSola()
    {
        QList<Venta> ventas = ventasDeOrigen;
        // Placed second, so that sales come after it in the file: the import has to go on past the
        // one it refuses.
        ventas.insert(1, Venta{QStringLiteral("facturas"), QStringLiteral("A"), 103, QStringLiteral("C03"),
                               QStringLiteral("2024-03-03"), QStringLiteral("C"), 0, QStringLiteral("10.00"),
                               QStringLiteral("1.60"), 1});
        Transferencia transferencia(ventas);
        QCOMPARE(transferencia.Exporta().codigo, 0);
        const QMap<QString, qlonglong> antes = Cuentas(transferencia.destino);

        // The trial has to post the sales to find this out; it gives the same code as the real
        // run.
        const CorridaCli ensayo = transferencia.Importa({QStringLiteral("--prueba"), QStringLiteral("--json")});
        QCOMPARE(ensayo.codigo, 5);
        QCOMPARE(ensayo.Json().value(QStringLiteral("conError")).toInt(), 1);
        const CorridaCli texto = transferencia.Importa({QStringLiteral("--prueba")});
        QCOMPARE(texto.codigo, 5);
        // The text tells apart the sales already there from those that failed; on an empty
        // destination the first count is 0.
        for (const QString &cuenta : {QStringLiteral("Se importarían: 4"), QStringLiteral("Ya estaban en esta base de datos: 0"),
                                      QStringLiteral("Rechazadas por un error: 1")})
            QVERIFY2(QString::fromUtf8(texto.salida).contains(cuenta), texto.salida.constData());
        QCOMPARE(Cuentas(transferencia.destino), antes);

        const CorridaCli corrida = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json")});
        QCOMPARE(corrida.codigo, 5);
        const QJsonObject json = corrida.Json();
        // Five read, four stored and one refused. As none was there before, the refused and the
        // failed are the same single sale.
        QCOMPARE(json.value(QStringLiteral("leidas")).toInt(), 5);
        QCOMPARE(json.value(QStringLiteral("importadas")).toInt(), 4);
        QCOMPARE(json.value(QStringLiteral("rechazadas")).toInt(), 1);
        QCOMPARE(json.value(QStringLiteral("conError")).toInt(), 1);
        QStringList motivos;
        for (const QJsonValue &venta : json.value(QStringLiteral("ventas")).toArray())
            motivos << venta.toObject().value(QStringLiteral("motivo")).toString();
        QCOMPARE(motivos.size(), 5);
        // An imported sale has an empty reason, so the four empty ones and the one naming "Pagos"
        // account for the five.
        QCOMPARE(motivos.count(QString()), 4);
        QVERIFY2(motivos.filter(QStringLiteral("Pagos")).size() == 1, qPrintable(motivos.join(QLatin1Char('|'))));
        // The refused sale leaves nothing behind: no header here and, two lines below, no entry in
        // its customer's account.
        QCOMPARE(transferencia.destino.Cuenta(QStringLiteral("facturas"), QStringLiteral("Factura = 103")), 0);
        // Invoices 101, 102 and 90; the fourth sale stored is the delivery note.
        QCOMPARE(transferencia.destino.Cuenta(QStringLiteral("facturas")), 3);
        QCOMPARE(transferencia.destino.Cuenta(QStringLiteral("edoctacli"), QStringLiteral("Clave = 'C03'")), 0);
        // The working copy is removed also when the run ends with a code other than 0.
        QVERIFY(!QFile::exists(QDir(transferencia.matriz.CarpetaPrograma()).filePath(QStringLiteral("Temporal131008.txt"))));

        // Again: the four are there already, the refused one is refused again.
        const CorridaCli otra = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json")});
        QCOMPARE(otra.codigo, 5);
        QStringList otros;
        for (const QJsonValue &venta : otra.Json().value(QStringLiteral("ventas")).toArray())
            otros << venta.toObject().value(QStringLiteral("motivo")).toString();
        // The fifth keeps its own reason, and it is what makes the code 5 again: sales already
        // there would give 0.
        QCOMPARE(otros.count(QStringLiteral("ya existe")), 4);
    }

    // The working copy has a fixed name: a second run in the same folder waits for nothing and touches nothing.
    void ImportacionSimultanea()
    {
        Transferencia transferencia;
        QCOMPARE(transferencia.Exporta().codigo, 0);
        // Plays the other run by holding the lock file that the program uses, in the folder of the
        // destination's program. The name must match the program's exactly, or the import would go
        // ahead.
        QLockFile otraCorrida(QDir(transferencia.matriz.CarpetaPrograma()).filePath(QStringLiteral("Temporal131008.txt.lock")));
        // With 0 it does not wait: if the lock is not free at once, the test fails here.
        QVERIFY(otraCorrida.tryLock(0));
        const QMap<QString, qlonglong> antes = Cuentas(transferencia.destino);
        const CorridaCli corrida = transferencia.Importa({QStringLiteral("--si")});
        // Refused with 1 before the database is touched, as the counts below show.
        QCOMPARE(corrida.codigo, 1);
        QVERIFY2(corrida.Errores().contains(QStringLiteral("Otra importación")), qPrintable(corrida.Errores()));
        QCOMPARE(Cuentas(transferencia.destino), antes);
        // Releasing the lock must be enough for the next import to work, with nothing to clean up
        // by hand.
        otraCorrida.unlock();
        QCOMPARE(transferencia.Importa({QStringLiteral("--si")}).codigo, 0);
    }

    void ArchivoIncorrecto_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        // The first line is right, but the file ends with no line equal to the end marker, as a
        // file cut short would.
        QTest::newRow("sin marca de fin") << QByteArray("\xA0qRX\xA0\r\n\"facturas\",0\r\n");
        // Both markers are there, but the leading blank makes the first line differ from the start
        // marker, which must match byte for byte.
        QTest::newRow("marca de inicio con espacio") << QByteArray(" \xA0qRX\xA0\r\n\xA0Qrx\xA0\r\n");
    }

    void ArchivoIncorrecto()
    {
        QFETCH(QByteArray, contenido);
        // No sales are needed: the file is written by hand below instead of being exported.
        Transferencia transferencia(QList<Venta>{});
        QVERIFY(SoportePruebas::EscribeBytes(transferencia.archivo, contenido));
        const QMap<QString, qlonglong> antes = Cuentas(transferencia.destino);
        const CorridaCli corrida = transferencia.Importa({QStringLiteral("--si"), QStringLiteral("--json")});
        // A code of its own for a wrong file, apart from the 1 of a run that could not start and
        // the 5 of a sale that failed.
        QCOMPARE(corrida.codigo, 3);
        QVERIFY2(corrida.Errores().contains(QStringLiteral("El archivo \"%1\" Es incorrecto")
                                                .arg(QDir::toNativeSeparators(transferencia.archivo))),
                 qPrintable(corrida.Errores()));
        QVERIFY(corrida.Json().value(QStringLiteral("error")).toString().contains(QStringLiteral("Es incorrecto")));
        QCOMPARE(Cuentas(transferencia.destino), antes);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PruebaTransferenciaLineaOrdenes)
#include "PruebaTransferenciaLineaOrdenes.moc"
