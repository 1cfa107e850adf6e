// The customer of a posted sale: created when missing, dates of last sale and payment.
#include "Contabilizacion.h"
#include "SoportePruebas.h"
#include "VentasDePrueba.h"

#include <QDate>
#include <QTest>
#include <memory>

// Posts sales inserted straight into a scratch database and checks what that leaves in the
// clientes table. A test stores its sales with VentasDePrueba::InsertaContabilizable, passes their
// ids to Contabiliza, or to ProcesaVentas directly when two tables are mixed, and then reads
// clientes back with SQL. Sales are posted in the order of the list, which matters because the
// last one posted sets UltVta, whatever its date. The tests share m_db alone: init() fills it
// before a test or data row and cleanup() releases it afterwards.
class PruebaContabilizacionClientes : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BaseDePrueba> m_db;

    // Posts the invoices with these ids as one lot, in the order given. A QVERIFY that fails in
    // here returns from this helper and not from the test, so the caller still runs its own checks
    // on whatever was stored; the test is reported as failed all the same.
    void Contabiliza(const QList<qint32> &ids)
    {
        QList<VentaPorContabilizar> ventas;
        for (qint32 id : ids)
            ventas << VentaPorContabilizar{QStringLiteral("facturas"), id};
        Contabilizacion contabilizacion(m_db->Conexion());
        QList<VentaRechazada> rechazadas;
        // The second argument is one more than the number of sales: 3 for two sales, the same
        // figure CopiasDeAmbasTablas passes by hand.
        QVERIFY2(contabilizacion.ProcesaVentas(ventas, ventas.size() + 1, nullptr, &rechazadas), qPrintable(contabilizacion.Error()));
        // Refused sales come back in a list of their own, so a true result is not enough: without
        // this check a test could go on with a sale that was never posted.
        QVERIFY(rechazadas.isEmpty());
    }

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void init()
    {
        // The database is named after the running test, for example
        // prueba_contab_clientes_clientenuevo. The data rows of Fechas share one name, since
        // currentTestFunction() does not include the row.
        m_db = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_contab_clientes_")
                                              + QString::fromLatin1(QTest::currentTestFunction()).toLower());
    }
    // Releasing here matters for the rows of Fechas: make_unique in init() builds the new object
    // before the assignment destroys an old one, so without this reset two objects with the same
    // database name would exist at once.
    void cleanup() { m_db.reset(); }

    void ClienteNuevo()
    {
        // These keys are column names in both facturas and clientes, which lets the loop below
        // check the copy with the same map. Telefono is added to the sale apart, because the
        // customer keeps it under another name.
        const QVariantMap copia{
            {QStringLiteral("Nombre"), QStringLiteral("Ferretería López")}, {QStringLiteral("Domicilio"), QStringLiteral("Av. Juárez 10")},
            {QStringLiteral("Colonia"), QStringLiteral("Centro")},         {QStringLiteral("CP"), QStringLiteral("44100")},
            {QStringLiteral("Ciudad"), QStringLiteral("Guadalajara")},     {QStringLiteral("Estado"), QStringLiteral("Jalisco")},
            {QStringLiteral("RFC"), QStringLiteral("FLO010101AAA")},        {QStringLiteral("Vendedor"), QStringLiteral("PEDRO")},
            {QStringLiteral("Desc1"), QStringLiteral("1.50")},             {QStringLiteral("Desc2"), QStringLiteral("2.00")},
            {QStringLiteral("Desc3"), QStringLiteral("3.00")},             {QStringLiteral("Desc4"), QStringLiteral("4.00")},
            {QStringLiteral("Desc5"), QStringLiteral("5.25")},             {QStringLiteral("Calle"), QStringLiteral("Juárez")},
            {QStringLiteral("NumExterior"), QStringLiteral("10")},         {QStringLiteral("NumInterior"), QStringLiteral("B")},
            {QStringLiteral("ReferenciaDomic"), QStringLiteral("Frente al jardín")},
            {QStringLiteral("Localidad"), QStringLiteral("Guadalajara")},  {QStringLiteral("Pais"), QStringLiteral("México")},
        };
        QVariantMap venta = copia;
        venta.insert(QStringLiteral("Telefono"), QStringLiteral("33-1234-5678"));
        const qint32 primera = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"), venta);
        // Neither sale names a Cliente, so both fall to the same customer. The other Nombre would
        // show in the comparison below if the second sale overwrote what the first one created.
        const qint32 segunda = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"),
                                                       {{QStringLiteral("Nombre"), QStringLiteral("Otro nombre")},
                                                        {QStringLiteral("Factura"), 16}});
        Contabiliza({primera, segunda});

        QCOMPARE(m_db->Cuenta(QStringLiteral("clientes")), 1);
        // The SELECT has no WHERE clause; it depends on the count of one just checked.
        for (auto it = copia.cbegin(); it != copia.cend(); ++it) {
            const QVariant guardado = m_db->Valor(QStringLiteral("SELECT `%1` FROM clientes").arg(it.key()));
            // Discounts are compared as numbers because a decimal column may give the same value
            // back with other digits, such as 1.5 for 1.50.
            if (it.key().startsWith(QStringLiteral("Desc")))
                QCOMPARE(guardado.toString().toDouble(), it.value().toString().toDouble());
            else
                QCOMPARE(guardado.toString(), it.value().toString());
        }
        const auto fila = m_db->Filas(QStringLiteral("SELECT Clave, Telefono1, Telefono, Precio, FechaRegistro FROM clientes"));
        QCOMPARE(fila[0][0].toString(), QStringLiteral("C1"));
        // The sale's Telefono ends in the customer's Telefono1, and the customer's own Telefono
        // column stays null.
        QCOMPARE(fila[0][1].toString(), QStringLiteral("33-1234-5678"));
        QVERIFY(fila[0][2].isNull());
        QCOMPARE(fila[0][3].toInt(), 1);
        // The registration date of a new customer is the day of the run, not the date of the sale.
        QCOMPARE(fila[0][4].toDate(), QDate::currentDate());
    }

    // The customers created in one lot come from invoices and delivery notes alike;
    // a column of the copy that the installation's sales lack leaves it empty.
    void CopiasDeAmbasTablas()
    {
        // The columns are dropped from facturas alone. C1 comes from an invoice and must end
        // without them, while C2 comes from a delivery note in the same lot and must still get its
        // Colonia and Pais.
        QVERIFY(m_db->Ejecuta(QStringLiteral("ALTER TABLE facturas DROP COLUMN Pais, DROP COLUMN Colonia")));
        const qint32 factura = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"),
                                                                     {{QStringLiteral("Ciudad"), QStringLiteral("León")}});
        const qint32 remision = VentasDePrueba::InsertaContabilizable(
            *m_db, QStringLiteral("remisiones"),
            {{QStringLiteral("Cliente"), QStringLiteral("C2")}, {QStringLiteral("Nombre"), QStringLiteral("Tlapalería Sur")},
             {QStringLiteral("Colonia"), QStringLiteral("Obrera")}, {QStringLiteral("Pais"), QStringLiteral("México")}});
        Contabilizacion contabilizacion(m_db->Conexion());
        QList<VentaRechazada> rechazadas;
        // Contabiliza files every id under facturas, so a lot with a delivery note has to be built
        // here.
        QVERIFY2(contabilizacion.ProcesaVentas({{QStringLiteral("facturas"), factura}, {QStringLiteral("remisiones"), remision}},
                                               3, nullptr, &rechazadas),
                 qPrintable(contabilizacion.Error()));
        QVERIFY(rechazadas.isEmpty());
        const auto filas = m_db->Filas(QStringLiteral("SELECT Clave, Nombre, Ciudad, Telefono1, Colonia, Pais FROM clientes ORDER BY Clave"));
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas[0][0].toString(), QStringLiteral("C1"));
        // The test sets neither this name nor the phone below; both come from the values
        // InsertaContabilizable fills in for a sale.
        QCOMPARE(filas[0][1].toString(), QStringLiteral("Ferretería López"));
        QCOMPARE(filas[0][2].toString(), QStringLiteral("León"));
        QCOMPARE(filas[0][3].toString(), QStringLiteral("555-0101"));
        QVERIFY(filas[0][4].isNull());
        QVERIFY(filas[0][5].isNull());
        QCOMPARE(filas[1][0].toString(), QStringLiteral("C2"));
        QCOMPARE(filas[1][1].toString(), QStringLiteral("Tlapalería Sur"));
        QCOMPARE(filas[1][4].toString(), QStringLiteral("Obrera"));
        QCOMPARE(filas[1][5].toString(), QStringLiteral("México"));
    }

    void ClienteExistenteSinCambios()
    {
        // Precio 3 differs from the 1 a new customer gets, and FechaRegistro is left out, so
        // either value would give away a customer that had been written again as if new.
        QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO clientes (Clave, Nombre, Precio) VALUES ('C1', 'Nombre guardado', 3)")));
        Contabiliza({VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"),
                                             {{QStringLiteral("Nombre"), QStringLiteral("Nombre de la venta")}})});
        const auto filas = m_db->Filas(QStringLiteral("SELECT Nombre, Precio, FechaRegistro FROM clientes"));
        QCOMPARE(filas.size(), 1);
        QCOMPARE(filas[0][0].toString(), QStringLiteral("Nombre guardado"));
        QCOMPARE(filas[0][1].toInt(), 3);
        // Still null: posting to a customer that exists does not give it a registration date.
        QVERIFY(filas[0][2].isNull());
    }

    // The table compares keys regardless of case: a second spelling finds the customer
    // the first one created, and the later sale's date is the one kept.
    void ClaveEscritaDeOtraForma()
    {
        const qint32 primera = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"),
                                                       {{QStringLiteral("Cliente"), QStringLiteral("c7")},
                                                        {QStringLiteral("Fecha"), QDate(2013, 2, 1)}});
        // Posted second but dated earlier, so the result tells "last posted" from "latest date".
        const qint32 segunda = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"),
                                                       {{QStringLiteral("Cliente"), QStringLiteral("C7")},
                                                        {QStringLiteral("Fecha"), QDate(2013, 1, 10)},
                                                        {QStringLiteral("Factura"), 16}});
        Contabiliza({primera, segunda});
        const auto filas = m_db->Filas(QStringLiteral("SELECT Clave, UltVta FROM clientes"));
        QCOMPARE(filas.size(), 1);
        // QCOMPARE on strings minds the case, so this proves that the stored key keeps the
        // spelling of the sale that created the customer.
        QCOMPARE(filas[0][0].toString(), QStringLiteral("c7"));
        QCOMPARE(filas[0][1].toDate(), QDate(2013, 1, 10));
    }

    // Each row gives the customers that exist beforehand, the sales in posting order and the two
    // dates expected. UltVta follows the last sale posted, while UltPago moves with cash sales
    // (E): an E on 2013-02-01 followed by a C on 2013-03-01 leaves UltVta at 2013-03-01 and
    // UltPago at 2013-02-01.
    void Fechas_data()
    {
        QTest::addColumn<int>("previos");            // customers with the key before the import
        QTest::addColumn<QStringList>("ventas");     // "yyyy-MM-dd FormaPago", posted in order
        QTest::addColumn<QString>("ultVta");
        QTest::addColumn<QString>("ultPago");        // empty: no date
        QTest::newRow("crédito, sin último pago") << 0 << QStringList{QStringLiteral("2013-02-01 C")}
                                                  << QStringLiteral("2013-02-01") << QString();
        QTest::newRow("contado, ambas") << 0 << QStringList{QStringLiteral("2013-02-01 E")} << QStringLiteral("2013-02-01")
                                        << QStringLiteral("2013-02-01");
        QTest::newRow("una fecha anterior sobrescribe")
            << 0 << QStringList{QStringLiteral("2013-02-01 C"), QStringLiteral("2013-01-10 C")} << QStringLiteral("2013-01-10")
            << QString();
        QTest::newRow("el crédito no mueve el pago")
            << 0 << QStringList{QStringLiteral("2013-02-01 E"), QStringLiteral("2013-03-01 C")} << QStringLiteral("2013-03-01")
            << QStringLiteral("2013-02-01");
        // The payment form is compared with its case: "e" is not "E", so the sale counts as credit
        // and leaves no payment date.
        QTest::newRow("e minúscula es crédito") << 0 << QStringList{QStringLiteral("2013-02-01 e")}
                                                << QStringLiteral("2013-02-01") << QString();
        QTest::newRow("cliente existente") << 1 << QStringList{QStringLiteral("2013-02-01 E")} << QStringLiteral("2013-02-01")
                                           << QStringLiteral("2013-02-01");
        // Two rows of clientes with the same Clave must both get the date; Fechas() checks each
        // row it reads.
        QTest::newRow("dos clientes con una clave") << 2 << QStringList{QStringLiteral("2013-02-01 C")}
                                                    << QStringLiteral("2013-02-01") << QString();
    }
    void Fechas()
    {
        QFETCH(int, previos);
        QFETCH(QStringList, ventas);
        QFETCH(QString, ultVta);
        QFETCH(QString, ultPago);
        // The earlier customers carry a UltVta of 2014-01-01, later than any sale in the rows, so
        // a posting that kept the greater date would fail here.
        for (int i = 0; i < previos; ++i)
            QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO clientes (Clave, Nombre, UltVta) VALUES ('C1', ?, '2014-01-01')"),
                                  {QStringLiteral("Cliente %1").arg(i)}));
        QList<qint32> ids;
        int numero = 1;
        // section() splits the text at the blank: "2013-02-01 E" gives the date "2013-02-01" from
        // field 0 and the payment form "E" from the rest. The invoice numbers run from 1, so sales
        // of one row do not share a number.
        for (const QString &venta : ventas)
            ids << VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"),
                                           {{QStringLiteral("Factura"), numero++},
                                            {QStringLiteral("Fecha"), QDate::fromString(venta.section(QLatin1Char(' '), 0, 0), Qt::ISODate)},
                                            {QStringLiteral("Vence"), QDate(2013, 4, 30)},
                                            {QStringLiteral("FormaPago"), venta.section(QLatin1Char(' '), 1)}});
        Contabiliza(ids);
        const auto filas = m_db->Filas(QStringLiteral("SELECT UltVta, UltPago FROM clientes WHERE Clave = 'C1'"));
        // With no earlier customer the posting creates one, so 0 and 1 both end as 1 row; 2 stay
        // 2, with none added.
        QCOMPARE(filas.size(), qMax(previos, 1));
        for (const QVariantList &fila : filas) {
            // A null date converts to an invalid QDate whose text is empty, which is how an empty
            // ultPago in the data stands for "no date".
            QCOMPARE(fila[0].toDate().toString(Qt::ISODate), ultVta);
            QCOMPARE(fila[1].toDate().toString(Qt::ISODate), ultPago);
        }
    }
};

// Runs the class without a GUI. The .moc include after it is needed because a class with Q_OBJECT
// is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(PruebaContabilizacionClientes)
#include "PruebaContabilizacionClientes.moc"
