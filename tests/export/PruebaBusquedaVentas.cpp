// The search of sales to export on the real server: kinds, order, date range,
// customer key (bound, never executed), the values of a row, failures and counts.
#include "BusquedaVentas.h"
#include "SoportePruebas.h"
#include "VentasDePrueba.h"
#include "VentasExportacion.h"

#include <QTest>

#include <memory>


namespace {

// "F10" invoice Id 10, "R5" delivery note Id 5.
QString Clave(const ClaveVenta &clave)
{
    // The letter makes the kind part of the compared text, so one list checks kinds, ids and order
    // at once.
    return (clave.tipo == TipoVenta::Factura ? QStringLiteral("F") : QStringLiteral("R")) + QString::number(clave.id);
}

// Runs one search and returns the keys in the order they were handed over, also when the search
// fails, which TablaQueFalta relies on. The pointers are optional. The error is copied out here
// because the BusquedaVentas object ends with the call.
QStringList Busca(const QSqlDatabase &cnn, const CriteriosBusqueda &criterios, bool *bien = nullptr,
                  QString *error = nullptr, qint64 *cuenta = nullptr)
{
    QStringList encontradas;
    BusquedaVentas busqueda;
    const bool resultado = busqueda.Busca(
        cnn, criterios, [&](const VentaEncontrada &venta) { encontradas << Clave(venta.clave); }, cuenta);
    if (bien)
        *bien = resultado;
    if (error)
        *error = busqueda.Error();
    return encontradas;
}

} // namespace

// Runs BusquedaVentas against real tables. Criterios shares the sales stored by initTestCase and
// checks after every row of data that there are still four invoices and two delivery notes. The
// other tests store different sales or drop a table, so each of them builds a database of its own
// and leaves those counts alone.
class PruebaBusquedaVentas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void Criterios_data();
    void Criterios();
    void ValoresDeLaVenta();
    void TablaQueFalta();
    void MasDe32767Ventas();

private:
    std::unique_ptr<BaseDePrueba> m_base;
};

void PruebaBusquedaVentas::initTestCase()
{
    SoportePruebas::FijaRegion();
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_busqueda_ventas"));
    // Ids out of insertion order: the grid follows "Id", not the order rows were stored.
    const auto factura = [&](int id, int numero, const QString &cliente, const QDate &fecha) {
        VentasDePrueba::Inserta(*m_base, QStringLiteral("facturas"),
                     {{QStringLiteral("Id"), id}, {QStringLiteral("Factura"), numero},
                      {QStringLiteral("Cliente"), cliente}, {QStringLiteral("Fecha"), fecha}});
    };
    factura(30, 3, QStringLiteral("C1"), QDate(2013, 10, 10));
    factura(10, 1, QStringLiteral("C1"), QDate(2013, 10, 1));
    factura(20, 2, QStringLiteral("C2"), QDate(2013, 10, 5));
    // The only sale outside October, and the only customer whose key holds a quote.
    factura(40, 4, QStringLiteral("O'Neil"), QDate(2013, 9, 15));
    // The delivery notes are also stored with the higher Id first, so both tables test the order.
    VentasDePrueba::Inserta(*m_base, QStringLiteral("remisiones"),
                 {{QStringLiteral("Id"), 7}, {QStringLiteral("Serie"), QStringLiteral("R")},
                  {QStringLiteral("Cliente"), QStringLiteral("C3")}, {QStringLiteral("Fecha"), QDate(2013, 10, 7)}});
    VentasDePrueba::Inserta(*m_base, QStringLiteral("remisiones"),
                 {{QStringLiteral("Id"), 5}, {QStringLiteral("Serie"), QStringLiteral("R")},
                  {QStringLiteral("Cliente"), QStringLiteral("C1")}, {QStringLiteral("Fecha"), QDate(2013, 10, 2)}});
}

void PruebaBusquedaVentas::cleanupTestCase()
{
    m_base.reset();
}

void PruebaBusquedaVentas::Criterios_data()
{
    QTest::addColumn<bool>("facturas");
    QTest::addColumn<bool>("remisiones");
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QDate>("hasta");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QStringList>("esperadas");

    // A null date leaves that end of the range open.
    const QDate abierta;
    // Invoices come first and delivery notes after them, each group by rising Id. Dates play no
    // part: F30 is dated after both delivery notes and still stands before them.
    const QStringList todas{"F10", "F20", "F30", "F40", "R5", "R7"};
    QTest::newRow("ambos tipos, facturas primero") << true << true << abierta << abierta << QString() << todas;
    QTest::newRow("solo remisiones") << false << true << abierta << abierta << QString() << QStringList{"R5", "R7"};
    QTest::newRow("solo facturas") << true << false << abierta << abierta << QString()
                                   << QStringList{"F10", "F20", "F30", "F40"};
    QTest::newRow("ningún tipo") << false << false << abierta << abierta << QString() << QStringList();
    // Both ends belong to the range: R5 on the 2nd and R7 on the 7th are found, while F10 on the
    // 1st and F30 on the 10th are not.
    QTest::newRow("rango cerrado") << true << true << QDate(2013, 10, 2) << QDate(2013, 10, 7) << QString()
                                   << QStringList{"F20", "R5", "R7"};
    QTest::newRow("solo desde") << true << true << QDate(2013, 10, 5) << abierta << QString()
                                << QStringList{"F20", "F30", "R7"};
    // F40 is from September and so older than F10, but the order is still by Id.
    QTest::newRow("solo hasta") << true << true << abierta << QDate(2013, 10, 1) << QString()
                                << QStringList{"F10", "F40"};
    QTest::newRow("un solo día") << true << true << QDate(2013, 10, 5) << QDate(2013, 10, 5) << QString()
                                 << QStringList{"F20"};
    // A range that ends before it begins finds nothing and is not an error, since Criterios
    // expects each search to succeed.
    QTest::newRow("inicio después del fin") << true << true << QDate(2013, 10, 10) << QDate(2013, 10, 1) << QString()
                                            << QStringList();
    // Blanks around the key are ignored, so this finds all three sales of C1.
    QTest::newRow("clave con blancos") << true << true << abierta << abierta << QStringLiteral("  C1 ")
                                       << QStringList{"F10", "F30", "R5"};
    // The conditions add up: F10 is also a sale of C1, but from the day before the range begins.
    QTest::newRow("clave y rango") << true << true << QDate(2013, 10, 2) << abierta << QStringLiteral("C1")
                                   << QStringList{"F30", "R5"};
    QTest::newRow("clave con comilla") << true << true << abierta << abierta << QStringLiteral("O'Neil")
                                       << QStringList{"F40"};
    // Pasted between quotes, this would make the condition true for every sale. As a bound value
    // it is just a key that no customer has.
    QTest::newRow("condición siempre cierta") << true << true << abierta << abierta
                                              << QStringLiteral("x' OR '1'='1") << QStringList();
    // Pasted into the text, this would end the query and start a second command; the counts at the
    // end of Criterios show that the table is still there.
    QTest::newRow("otra orden") << true << true << abierta << abierta
                                << QStringLiteral("C1'; DROP TABLE facturas; --") << QStringList();
    // The percent sign is compared as it stands. Taken as a wildcard it would have found the sales
    // of C1, C2 and C3.
    QTest::newRow("comodín") << true << true << abierta << abierta << QStringLiteral("C%") << QStringList();
    QTest::newRow("clave inexistente") << true << true << abierta << abierta << QStringLiteral("C9") << QStringList();
}

void PruebaBusquedaVentas::Criterios()
{
    QFETCH(bool, facturas);
    QFETCH(bool, remisiones);
    QFETCH(QDate, desde);
    QFETCH(QDate, hasta);
    QFETCH(QString, cliente);
    QFETCH(QStringList, esperadas);

    // The starting values are ones that a good search must overwrite, so a result that was never
    // set cannot pass for success.
    bool bien = false;
    QString error;
    qint64 cuenta = -1;
    const QStringList encontradas = Busca(m_base->Conexion(), {facturas, remisiones, desde, hasta, cliente}, &bien,
                                          &error, &cuenta);
    QVERIFY2(bien, qPrintable(error));
    QCOMPARE(encontradas, esperadas);
    // The count must agree with the sales handed over, also when it is 0.
    QCOMPARE(cuenta, qint64(esperadas.size()));
    // Whatever the key held, nothing of it ran.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 4);
    QCOMPARE(m_base->Cuenta(QStringLiteral("remisiones")), 2);
}

void PruebaBusquedaVentas::ValoresDeLaVenta()
{
    BaseDePrueba base(QStringLiteral("prueba_busqueda_ventas_valores"));
    // The amounts are given as texts to keep their decimals exact. The total is not stored but
    // expected as the sum of the three: 1000.00 + 160.00 + 5.50 = 1165.50.
    VentasDePrueba::Inserta(base, QStringLiteral("remisiones"),
                 {{QStringLiteral("Factura"), 1523}, {QStringLiteral("Serie"), QStringLiteral("RA")},
                  {QStringLiteral("Subtotal"), QStringLiteral("1000.00")}, {QStringLiteral("IVA"), QStringLiteral("160.00")},
                  {QStringLiteral("ImpuestoAd"), QStringLiteral("5.50")}});
    // Only ImpuestoAd is null among the amounts; the subtotal is left out and comes back as
    // 100.00, filled in by default.
    VentasDePrueba::Inserta(base, QStringLiteral("remisiones"),
                 {{QStringLiteral("Factura"), QVariant()}, {QStringLiteral("Serie"), QVariant()},
                  {QStringLiteral("Fecha"), QVariant()}, {QStringLiteral("ImpuestoAd"), QVariant()}});

    QList<VentaEncontrada> ventas;
    BusquedaVentas busqueda;
    // Empty criteria set no dates and no customer; TablaQueFalta shows that they cover both kinds
    // of sale.
    QVERIFY2(busqueda.Busca(base.Conexion(), {}, [&](const VentaEncontrada &venta) { ventas << venta; }),
             qPrintable(busqueda.Error()));
    QCOMPARE(ventas.size(), 2);
    const VentaEncontrada &llena = ventas.at(0);
    QCOMPARE(llena.clave.tipo, TipoVenta::Remision);
    QCOMPARE(llena.numero, QStringLiteral("1523"));
    QCOMPARE(llena.serie, QStringLiteral("RA"));
    // No date was given for this row, so this is the default one.
    QCOMPARE(llena.fecha, QDate(2013, 10, 8));
    QCOMPARE(llena.subtotal, QStringLiteral("1000.00"));
    QCOMPARE(llena.iva, QStringLiteral("160.00"));
    QCOMPARE(llena.total, QStringLiteral("1165.50"));
    // Nulls stay empty; a null in the sum gives no total.
    const VentaEncontrada &vacia = ventas.at(1);
    QVERIFY(vacia.numero.isEmpty());
    QVERIFY(vacia.serie.isEmpty());
    QVERIFY(!vacia.fecha.isValid());
    QCOMPARE(vacia.subtotal, QStringLiteral("100.00"));
    QVERIFY(vacia.total.isEmpty());
}

void PruebaBusquedaVentas::TablaQueFalta()
{
    BaseDePrueba base(QStringLiteral("prueba_busqueda_ventas_falla"));
    VentasDePrueba::Inserta(base, QStringLiteral("facturas"));
    QVERIFY(base.Ejecuta(QStringLiteral("DROP TABLE remisiones")));
    // Starts as true, so only a search that reports its failure can pass.
    bool bien = true;
    QString error;
    const QStringList encontradas = Busca(base.Conexion(), {}, &bien, &error);
    QVERIFY(!bien);
    // The invoice was handed over before the search reached the missing table, and it is not taken
    // back: a caller can hold sales from a search that failed.
    QCOMPARE(encontradas.size(), 1);
    QVERIFY2(error.contains(QLatin1String("remisiones")), qPrintable(error));
    // "exist" is found in both the English and the Spanish wording of the server's message.
    QVERIFY2(error.contains(QLatin1String("exist"), Qt::CaseInsensitive), qPrintable(error));
}

void PruebaBusquedaVentas::MasDe32767Ventas()
{
    BaseDePrueba base(QStringLiteral("prueba_busqueda_ventas_muchas"));
    // The sequence table is MariaDB's: selecting from it yields the numbers 1 to 33000, so one
    // command stores all the rows. That is more than a signed 16-bit counter can hold, whose limit
    // is 32767.
    QVERIFY(base.Ejecuta(QStringLiteral("INSERT INTO remisiones (Factura, Serie, Cliente, Fecha, Subtotal, IVA, ImpuestoAd) "
                                        "SELECT seq, 'R', 'C1', '2013-10-08', 1, 0, 0 FROM mysql.seq_1_to_33000")));
    qint64 cuenta = 0;
    qint32 anterior = 0;
    bool ordenadas = true;
    BusquedaVentas busqueda;
    QVERIFY2(busqueda.Busca(
                 base.Conexion(), {},
                 [&](const VentaEncontrada &venta) {
                     // Each Id must be greater than the one before, which catches repeated sales
                     // as well as wrong order. Once false, the flag stays false, and it is checked
                     // once after the search instead of at each sale.
                     ordenadas = ordenadas && venta.clave.id > anterior;
                     anterior = venta.clave.id;
                 },
                 &cuenta),
             qPrintable(busqueda.Error()));
    QCOMPARE(cuenta, qint64(33000));
    QVERIFY(ordenadas);
}

QTEST_GUILESS_MAIN(PruebaBusquedaVentas)
#include "PruebaBusquedaVentas.moc"
