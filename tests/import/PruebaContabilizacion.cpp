// Posting stored sales into statement, receivables and payments, on the test server.
#include "Contabilizacion.h"
#include "SoportePruebas.h"
#include "VentasDePrueba.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {
// Takes the value through text and a double to two fixed decimals, so 116, 116.00 and 116.0000 all
// compare as "116.00" whatever scale the column has. A null also comes out as "0.00", so a test
// that must tell null from zero has to use isNull on the raw value.
QString Dinero(const QVariant &decimal)
{
    return QString::number(decimal.toString().toDouble(), 'f', 2);
}

// Reduces a date or date-time from the driver to yyyy-MM-dd, dropping the time of day. A null
// gives an empty string, which fails against an expected date instead of passing unnoticed.
QString Fecha(const QVariant &fecha)
{
    return fecha.toDate().toString(Qt::ISODate);
}

// A notice receiver that keeps the text of each notice in arrival order. MuchasVentas and Pasada
// hand it to ProcesaVentas and then compare the list, which checks wording, order and number of
// notices together.
class AvisosAnotados : public AvisosContabilizacion
{
public:
    // The text is built by the inherited Texto, so what is stored is the base class's own wording:
    // row 1 with a count of 4 reads "Procesando ventas, renglón 1 de 4...".
    void Renglon(qint64 r, qint64 cuentaFilas) override { textos << Texto(r, cuentaFilas); }
    QStringList textos;
};
} // namespace

// Each test works on a database of its own. Qt Test runs init before and cleanup after every test
// function, and again for every data row, so counters, balances and tables start afresh and a test
// can read a table without filtering out earlier sales. The usual path is to insert sales through
// VentasDePrueba, post them through Contabilizacion, then query the tables it wrote.
class PruebaContabilizacion : public QObject
{
    Q_OBJECT

private:
    // Set by init and emptied by cleanup, so it is null outside a running test. Anything that uses
    // Cnn() must therefore stay within the test body and not move to initTestCase or a _data
    // function.
    std::unique_ptr<BaseDePrueba> m_db;
    // Copies of a QSqlDatabase refer to the same underlying connection. The tests rely on this
    // when they open a transaction on one Cnn(), give another to Contabilizacion and commit or
    // roll back on a third.
    QSqlDatabase Cnn() const { return m_db->Conexion(); }

    // Posts one sale with a new Contabilizacion and no transaction opened here. The error is
    // logged before returning because the object that holds it dies with this call, and the
    // caller's QVERIFY would otherwise show just a false.
    bool Contabiliza(qint32 id, const QString &tabla = QStringLiteral("facturas"))
    {
        Contabilizacion contabilizacion(Cnn());
        const bool bien = contabilizacion.ProcesaVenta(id, tabla);
        if (!bien)
            qWarning("%s", qPrintable(contabilizacion.Error()));
        return bien;
    }

private Q_SLOTS:
    // Runs once, before the first init, so the region is already fixed when the first database is
    // created and the first text is formatted.
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void init()
    {
        // The name comes from the running test function in lower case, for instance
        // prueba_contab_plandepagos. All data rows of one function share that name, so the
        // previous object has to be gone before this one is built.
        m_db = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_contab_")
                                              + QString::fromLatin1(QTest::currentTestFunction()).toLower());
    }
    // Qt Test calls this after a failed test too. Resetting here destroys the old object before
    // init constructs the next one; assigning in init alone would build the new one while the old
    // still existed.
    void cleanup() { m_db.reset(); }

    // The step between payments is the whole-day quotient of the term and the number of payments,
    // counted from the sale date; the last payment falls on "Vence" itself and so takes up the
    // remainder.
    void PlanDePagos_data()
    {
        QTest::addColumn<QDate>("fecha");
        QTest::addColumn<QDate>("vence");
        QTest::addColumn<int>("pagos");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QStringList>("vencimientos");
        const QDate fecha(2013, 3, 1);
        // 30 days over 3 payments divide evenly: steps of 10 days from March 1 give the 11th, 21st
        // and 31st.
        QTest::newRow("30 días en 3") << fecha << QDate(2013, 3, 31) << 3 << QStringLiteral("1000.00")
                                      << QStringList{QStringLiteral("2013-03-11"), QStringLiteral("2013-03-21"),
                                                     QStringLiteral("2013-03-31")};
        // 30 / 4 is cut to 7 days, giving March 8, 15 and 22. A fourth step would reach the 29th,
        // but the last date is "Vence", the 31st. The remainder meant here is in days; the amounts
        // stay equal.
        QTest::newRow("30 días en 4, el residuo al final")
            << fecha << QDate(2013, 3, 31) << 4 << QStringLiteral("100.00")
            << QStringList{QStringLiteral("2013-03-08"), QStringLiteral("2013-03-15"), QStringLiteral("2013-03-22"),
                           QStringLiteral("2013-03-31")};
        QTest::newRow("vence el mismo día") << fecha << fecha << 1 << QStringLiteral("100.00")
                                            << QStringList{QStringLiteral("2013-03-01")};
        // With a due date before the sale, -10 / 3 is cut toward zero to -3, so the dates run
        // backwards: February 26 and 23, then "Vence" on the 19th. Rounding down to -4 would give
        // February 25 and 21 instead.
        QTest::newRow("vence 10 días antes")
            << fecha << QDate(2013, 2, 19) << 3 << QStringLiteral("100.00")
            << QStringList{QStringLiteral("2013-02-26"), QStringLiteral("2013-02-23"), QStringLiteral("2013-02-19")};
    }
    void PlanDePagos()
    {
        QFETCH(QDate, fecha);
        QFETCH(QDate, vence);
        QFETCH(int, pagos);
        QFETCH(QString, subtotal);
        QFETCH(QStringList, vencimientos);
        // "IVA" is set to 0 so that the total equals the subtotal and the expected share is plain
        // subtotal / pagos. The form of payment is left at the helper's default, which posts as
        // credit.
        const qint32 id = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"),
                                                  {{QStringLiteral("Fecha"), fecha}, {QStringLiteral("Vence"), vence},
                                                   {QStringLiteral("Pagos"), pagos}, {QStringLiteral("Subtotal"), subtotal},
                                                   {QStringLiteral("IVA"), QStringLiteral("0")}});
        QVERIFY(Contabiliza(id));

        const double total = subtotal.toDouble();
        // Sorting by NumPago ties row i to payment i + 1 and to the i-th expected date; without it
        // the server could return the rows in another order.
        const auto filas = m_db->Filas(QStringLiteral("SELECT Clave, Vencimiento, Tipo, Numero, NumPago, Saldo FROM cxc ORDER BY NumPago"));
        QCOMPARE(filas.size(), vencimientos.size());
        for (int i = 0; i < filas.size(); ++i) {
            QCOMPARE(filas[i][0].toString(), QStringLiteral("C1"));
            QCOMPARE(Fecha(filas[i][1]), vencimientos[i]);
            QCOMPARE(filas[i][2].toString(), QStringLiteral("F"));
            QCOMPARE(filas[i][3].toInt(), id);
            QCOMPARE(filas[i][4].toInt(), i + 1);
            // The share is compared unrounded: 1000 in 3 payments must be stored as 333.333...,
            // not 333.33. QCOMPARE on doubles allows a tiny relative difference, far smaller than
            // a rounding to cents.
            QCOMPARE(filas[i][5].toDouble(), total / pagos);
        }
        // The header keeps the whole amount as its balance, not one share, and its FolioPago must
        // be the folio of the statement row read next; that number links the two.
        const auto encabezado = m_db->Filas(QStringLiteral("SELECT Saldo, FolioPago FROM facturas WHERE Id = ?"), {id});
        QCOMPARE(Dinero(encabezado[0][0]), Dinero(subtotal));
        // However many payments are planned, a credit sale makes a single charge in the statement
        // and no payment, hence no row in anexopagosctes either.
        const auto cargo = m_db->Filas(QStringLiteral("SELECT Folio, CantidadCargo, CantidadPago, SaldoActual FROM edoctacli"));
        QCOMPARE(cargo.size(), 1);
        QCOMPARE(cargo[0][0].toInt(), encabezado[0][1].toInt());
        QCOMPARE(Dinero(cargo[0][1]), Dinero(subtotal));
        QCOMPARE(Dinero(cargo[0][2]), QStringLiteral("0.00"));
        QCOMPARE(Dinero(cargo[0][3]), Dinero(subtotal));
        QCOMPARE(m_db->Cuenta(QStringLiteral("anexopagosctes")), 0);
    }

    // Runs the same cash sale from both tables. The payment row has one column for each kind of
    // sale: columnaVenta must receive the sale's Id and otraColumna must stay null.
    void VentaDeContado_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("columnaVenta");
        QTest::addColumn<QString>("otraColumna");
        QTest::addColumn<QString>("cargo");
        QTest::addColumn<QString>("pago");
        QTest::newRow("factura") << QStringLiteral("facturas") << QStringLiteral("Factura") << QStringLiteral("Remision")
                                 << QStringLiteral("CARGO POR FACTURA A15") << QStringLiteral("PAGO POR FACTURA A15");
        QTest::newRow("remisión") << QStringLiteral("remisiones") << QStringLiteral("Remision") << QStringLiteral("Factura")
                                  << QStringLiteral("CARGO POR REMISION A15") << QStringLiteral("PAGO POR REMISION A15");
    }
    void VentaDeContado()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, columnaVenta);
        QFETCH(QString, otraColumna);
        QFETCH(QString, cargo);
        QFETCH(QString, pago);
        // The two counters start at different values so that a mix-up shows. Foliote gives the
        // statement row IDs, 41 and 42 after 40; Movimiento gives the folio, 8 after 7, which
        // charge and payment share.
        QVERIFY(m_db->Ejecuta(QStringLiteral("UPDATE contadores SET Ultimo = 40 WHERE Nombre = 'Foliote'")));
        QVERIFY(m_db->Ejecuta(QStringLiteral("UPDATE contadores SET Ultimo = 7 WHERE Nombre = 'Movimiento'")));
        const qint32 id = VentasDePrueba::InsertaContabilizable(*m_db, tabla, {{QStringLiteral("FormaPago"), QStringLiteral("E")},
                                                                 {QStringLiteral("Moneda"), 2}});
        QVERIFY(Contabiliza(id, tabla));

        const auto movimientos = m_db->Filas(QStringLiteral(
            "SELECT ID, IdMoneda, Folio, Fecha, Hora, Clave, CantidadCargo, CantidadPago, Concepto, SaldoAnterior, "
            "SaldoActual, Usuario FROM edoctacli ORDER BY ID"));
        QCOMPARE(movimientos.size(), 2);
        // The charge takes the balance from 0 to 116 and the payment takes it back to 0. The
        // payment's SaldoAnterior must equal the charge's SaldoActual, so the charge has to come
        // first and hold the lower ID.
        const QStringList esperados[] = {
            {QStringLiteral("41"), QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("2013-03-01"), QStringLiteral("09:05"),
             QStringLiteral("C1"), QStringLiteral("116.00"), QStringLiteral("0.00"), cargo, QStringLiteral("0.00"),
             QStringLiteral("116.00"), QStringLiteral("ANA")},
            {QStringLiteral("42"), QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("2013-03-01"), QStringLiteral("09:05"),
             QStringLiteral("C1"), QStringLiteral("0.00"), QStringLiteral("116.00"), pago, QStringLiteral("116.00"),
             QStringLiteral("0.00"), QStringLiteral("ANA")},
        };
        for (int i = 0; i < 2; ++i) {
            const QVariantList &m = movimientos[i];
            // Amounts and dates are normalised by Dinero and Fecha and the rest taken as text, so
            // one list comparison covers the twelve columns. The order here must follow the SELECT
            // and the expected lists.
            const QStringList leidos{m[0].toString(), m[1].toString(), m[2].toString(), Fecha(m[3]), m[4].toString(),
                                     m[5].toString(), Dinero(m[6]), Dinero(m[7]), m[8].toString(), Dinero(m[9]),
                                     Dinero(m[10]), m[11].toString()};
            QCOMPARE(leidos, esperados[i]);
        }
        // A table name cannot be a bound parameter, so it is put into the text, while the Id is
        // bound. The same split is used wherever a query has to work on both sales tables.
        const auto encabezado = m_db->Filas(QStringLiteral("SELECT Saldo, FolioPago FROM `%1` WHERE Id = ?").arg(tabla), {id});
        QCOMPARE(Dinero(encabezado[0][0]), QStringLiteral("0.00"));
        QCOMPARE(encabezado[0][1].toInt(), 8);

        // The two-argument arg replaces %1 and %2 in one pass, so the column position says what it
        // means for both kinds: a[3] is the sale's own column and a[4] the other one.
        const auto anexos = m_db->Filas(QStringLiteral("SELECT FolioDelPago, Cantidad, CantidadReal, `%1`, `%2`, Moneda, "
                                                       "FechaReal, Hora, FechaAplicacion FROM anexopagosctes")
                                            .arg(columnaVenta, otraColumna));
        QCOMPARE(anexos.size(), 1);
        const QVariantList &a = anexos[0];
        QCOMPARE(a[0].toInt(), 8);
        QCOMPARE(Dinero(a[1]), QStringLiteral("116.00"));
        QCOMPARE(Dinero(a[2]), QStringLiteral("116.00"));
        QCOMPARE(a[3].toInt(), id);
        // The unused column must be a real null; a stored 0 would look like a link to a sale with
        // Id 0.
        QVERIFY(a[4].isNull());
        QCOMPARE(a[5].toInt(), 2);
        // FechaReal and Hora come from the clock at posting time, unlike FechaAplicacion below,
        // which carries the sale's date of 2013-03-01, and the statement rows, which carry the
        // sale's 09:05.
        QCOMPARE(a[6].toDate(), QDate::currentDate());
        // The exact time cannot be known beforehand, so its form is checked: two-digit hours 00 to
        // 23 and minutes 00 to 59. 09:05 passes; 9:05 and 24:00 do not.
        QVERIFY2(QRegularExpression(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$")).match(a[7].toString()).hasMatch(),
                 qPrintable(a[7].toString()));
        QCOMPARE(Fecha(a[8]), QStringLiteral("2013-03-01"));
        // A sale paid on the spot leaves nothing to collect: no receivable, and a customer balance
        // back at zero.
        QCOMPARE(m_db->Cuenta(QStringLiteral("cxc")), 0);
        QCOMPARE(Dinero(m_db->Valor(QStringLiteral("SELECT Saldo FROM saldoscli WHERE Clave = 'C1'"))), QStringLiteral("0.00"));
    }

    // The concept is a fixed phrase for the kind of sale followed directly by series and number,
    // with no separator between them. A part that is null drops out.
    void Conceptos_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QVariant>("serie");
        QTest::addColumn<QVariant>("numero");
        QTest::addColumn<QString>("concepto");
        QTest::newRow("factura") << QStringLiteral("facturas") << QVariant(QStringLiteral("A")) << QVariant(15)
                                 << QStringLiteral("CARGO POR FACTURA A15");
        QTest::newRow("remisión") << QStringLiteral("remisiones") << QVariant(QStringLiteral("A")) << QVariant(15)
                                  << QStringLiteral("CARGO POR REMISION A15");
        QTest::newRow("serie vacía") << QStringLiteral("facturas") << QVariant(QString(QStringLiteral(""))) << QVariant(15)
                                     << QStringLiteral("CARGO POR FACTURA 15");
        // A null series must give "15" straight after the phrase, with no extra blank or
        // placeholder, and must not get the sale refused.
        QTest::newRow("serie nula") << QStringLiteral("facturas") << QVariant() << QVariant(15)
                                    << QStringLiteral("CARGO POR FACTURA 15");
        // A missing number must leave the series alone, "B", and not turn into "B0", as a null
        // read as an integer would.
        QTest::newRow("sin número") << QStringLiteral("remisiones") << QVariant(QStringLiteral("B")) << QVariant()
                                    << QStringLiteral("CARGO POR REMISION B");
    }
    void Conceptos()
    {
        QFETCH(QString, tabla);
        QFETCH(QVariant, serie);
        QFETCH(QVariant, numero);
        QFETCH(QString, concepto);
        // Delivery notes hold their number in a column named Factura as well, so the same change
        // map fits both tables.
        const qint32 id = VentasDePrueba::InsertaContabilizable(*m_db, tabla, {{QStringLiteral("Serie"), serie},
                                                                 {QStringLiteral("Factura"), numero}});
        QVERIFY(Contabiliza(id, tabla));
        // No filter is needed: the database is new and the sale is on credit, so the statement
        // holds exactly one row.
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Concepto FROM edoctacli")).toString(), concepto);
    }

    // "Subtotal" 100, "IVA" 16 and "ImpuestoAd" 0 make 116; a further amount counts too.
    void Total_data()
    {
        QTest::addColumn<QString>("impuestoAd");
        QTest::addColumn<QString>("total");
        QTest::newRow("sin impuesto adicional") << QStringLiteral("0.00") << QStringLiteral("116.00");
        QTest::newRow("con impuesto adicional") << QStringLiteral("0.35") << QStringLiteral("116.35");
    }
    void Total()
    {
        QFETCH(QString, impuestoAd);
        QFETCH(QString, total);
        // Just the additional tax is changed; the other two amounts come from the helper, so 100 +
        // 16 + 0.35 has to give 116.35.
        const qint32 id = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"), {{QStringLiteral("ImpuestoAd"), impuestoAd}});
        QVERIFY(Contabiliza(id));
        // The same total must reach three places: the header balance, the charge in the statement
        // and the receivable. The receivable equals the full total because the helper's default
        // sale has one payment.
        QCOMPARE(Dinero(m_db->Valor(QStringLiteral("SELECT Saldo FROM facturas WHERE Id = ?"), {id})), total);
        QCOMPARE(Dinero(m_db->Valor(QStringLiteral("SELECT CantidadCargo FROM edoctacli"))), total);
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Saldo FROM cxc")).toDouble(), total.toDouble());
    }

    // Only a capital "E" makes a cash sale. The comparison minds case, and every other value
    // tried, null included, is posted as credit, so an unknown form of payment leaves a debt on
    // record. Cash gives a charge and a payment; credit gives a charge and one receivable.
    void FormaDePago_data()
    {
        QTest::addColumn<QVariant>("formaPago");
        QTest::addColumn<int>("movimientos");
        QTest::addColumn<int>("porCobrar");
        QTest::newRow("E es contado") << QVariant(QStringLiteral("E")) << 2 << 0;
        QTest::newRow("e minúscula es crédito") << QVariant(QStringLiteral("e")) << 1 << 1;
        QTest::newRow("C es crédito") << QVariant(QStringLiteral("C")) << 1 << 1;
        QTest::newRow("sin forma de pago es crédito") << QVariant() << 1 << 1;
    }
    void FormaDePago()
    {
        QFETCH(QVariant, formaPago);
        QFETCH(int, movimientos);
        QFETCH(int, porCobrar);
        const qint32 id = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"), {{QStringLiteral("FormaPago"), formaPago}});
        QVERIFY(Contabiliza(id));
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli")), movimientos);
        QCOMPARE(m_db->Cuenta(QStringLiteral("cxc")), porCobrar);
    }

    // Several sales of one customer, one of them dated before the others.
    void SaldosCorridos()
    {
        const QString facturas = QStringLiteral("facturas");
        // The list order is the posting order and differs on purpose from date order: March 10,
        // March 20 (cash), March 1, then another customer in February. The third sale therefore
        // lands ahead of two already in the list.
        QList<VentaPorContabilizar> ventas;
        ventas << VentaPorContabilizar{facturas, VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Fecha"), QDate(2013, 3, 10)}})};
        ventas << VentaPorContabilizar{facturas, VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Fecha"), QDate(2013, 3, 20)},
                                                                                               {QStringLiteral("FormaPago"), QStringLiteral("E")}})};
        ventas << VentaPorContabilizar{facturas, VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Fecha"), QDate(2013, 3, 1)},
                                                                                               {QStringLiteral("Subtotal"), QStringLiteral("50.00")},
                                                                                               {QStringLiteral("IVA"), QStringLiteral("8.00")}})};
        ventas << VentaPorContabilizar{facturas, VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Cliente"), QStringLiteral("C2")},
                                                                                               {QStringLiteral("Fecha"), QDate(2013, 2, 1)}})};
        // An older movement of the customer, its balance as the host left it.
        QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO edoctacli (ID, Clave, Fecha, CantidadCargo, SaldoAnterior, SaldoActual) "
                                             "VALUES (900, 'C1', '2013-01-15', 10, 0, 1000)")));
        // The older row claims a balance of 1000 although its charge is 10. That stored figure
        // must be taken as the starting point and left as it is, not worked out again from the
        // charges. Its ID of 900 lies above those being handed out, which does not matter because
        // date comes before ID.
        Contabilizacion contabilizacion(Cnn());
        QList<VentaRechazada> rechazadas;
        // The second argument is the total that the notices show, not a limit on the sales
        // handled. A null receiver is allowed and means no notices. Refused sales do not make the
        // call fail; they come back in the last argument.
        QVERIFY2(contabilizacion.ProcesaVentas(ventas, ventas.size() + 1, nullptr, &rechazadas), qPrintable(contabilizacion.Error()));
        QVERIFY(rechazadas.isEmpty());

        QStringList leidos;
        for (const QVariantList &f : m_db->Filas(QStringLiteral(
                 "SELECT Clave, Fecha, CantidadCargo, CantidadPago, SaldoAnterior, SaldoActual FROM edoctacli ORDER BY Clave, Fecha, ID")))
            leidos << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(f[0].toString(), Fecha(f[1]), Dinero(f[2]), Dinero(f[3]), Dinero(f[4]), Dinero(f[5]));
        // Balances follow date, then ID. The March 1 sale starts from 1000 and gives 1058, so the
        // March 10 sale runs from 1058 to 1174 and the cash sale goes up to 1290 and back to 1174.
        // Without moving the later rows by those 58, March 10 would still start from 1000. C2
        // starts from zero, untouched by C1.
        const QStringList esperados{
            QStringLiteral("C1 2013-01-15 10.00 0.00 0.00 1000.00"),
            QStringLiteral("C1 2013-03-01 58.00 0.00 1000.00 1058.00"),
            QStringLiteral("C1 2013-03-10 116.00 0.00 1058.00 1174.00"),
            QStringLiteral("C1 2013-03-20 116.00 0.00 1174.00 1290.00"),
            QStringLiteral("C1 2013-03-20 0.00 116.00 1290.00 1174.00"),
            QStringLiteral("C2 2013-02-01 116.00 0.00 0.00 116.00"),
        };
        QCOMPARE(leidos, esperados);
        // The balance table must hold the SaldoActual of each customer's latest movement by date,
        // not of the one posted last: for C1, 1000 + 58 + 116 = 1174.
        QStringList saldos;
        for (const QVariantList &f : m_db->Filas(QStringLiteral("SELECT Clave, Saldo FROM saldoscli ORDER BY Clave")))
            saldos << f[0].toString() + QLatin1Char(' ') + Dinero(f[1]);
        QCOMPARE(saldos, (QStringList{QStringLiteral("C1 1174.00"), QStringLiteral("C2 116.00")}));
    }

    // More sales than one lot holds, invoices before delivery notes as the grid lists
    // them: numbers, balances and customers' dates as one sale after another leaves them.
    void MuchasVentas()
    {
        // The seq_1_to_N tables belong to MariaDB's Sequence engine, so this needs a MariaDB
        // server. Dates jump about: seq 12 falls on day 84 and seq 13 on day 1 (91 % 90), so many
        // sales land before rows of the same customer that are already posted. Three customers
        // share the rows, and every fourth invoice is cash.
        QVERIFY(m_db->Ejecuta(QStringLiteral(
            "INSERT INTO facturas (Factura, Serie, Cliente, Fecha, Hora, Subtotal, IVA, ImpuestoAd, Usuario, FormaPago, Vence, Pagos) "
            "SELECT seq, 'A', CONCAT('K', seq % 3), '2013-01-01' + INTERVAL (seq * 7 % 90) DAY, '10:00:00', seq, 16, 0, 'ANA', "
            "IF(seq % 4 = 0, 'E', 'C'), '2013-06-01', 2 FROM seq_1_to_350")));
        // Delivery notes use the same three customers and the same 90 days, so they fall in
        // between the invoices' movements. With totals of whole numbers and 0.5, sums are exact
        // even in binary floating point, and the balance queries below can compare with <> and no
        // tolerance.
        QVERIFY(m_db->Ejecuta(QStringLiteral(
            "INSERT INTO remisiones (Factura, Serie, Cliente, Fecha, Hora, Subtotal, IVA, ImpuestoAd, Usuario, FormaPago, Vence, Pagos) "
            "SELECT seq, 'R', CONCAT('K', seq % 3), '2013-01-01' + INTERVAL (seq * 11 % 90) DAY, '10:00:00', 0.5, 0, 0, 'ANA', "
            "IF(seq % 5 = 0, 'E', 'C'), '2013-06-01', 2 FROM seq_1_to_250")));
        QList<VentaPorContabilizar> ventas;
        // Runs parallel to ventas: entry i says whether sale i is cash. Both lists must be filled
        // in the same loop to stay aligned.
        QList<bool> contado;
        for (const char *tabla : {"facturas", "remisiones"}) {
            for (const QVariantList &f : m_db->Filas(QStringLiteral("SELECT Id, FormaPago = 'E' FROM %1 ORDER BY Id").arg(QLatin1String(tabla)))) {
                ventas << VentaPorContabilizar{QString::fromLatin1(tabla), f[0].toInt()};
                contado << f[1].toBool();
            }
        }
        AvisosAnotados anotados;
        Contabilizacion contabilizacion(Cnn());
        QList<VentaRechazada> rechazadas;
        QVERIFY2(contabilizacion.ProcesaVentas(ventas, ventas.size() + 1, &anotados, &rechazadas), qPrintable(contabilizacion.Error()));
        QVERIFY(rechazadas.isEmpty());
        // One notice for each sale, 350 + 250 = 600, even though the sales are written in lots.
        // The 601 in the text is the count passed in the call.
        QCOMPARE(anotados.textos.size(), 600);
        QCOMPARE(anotados.textos.last(), QStringLiteral("Procesando ventas, renglón 600 de 601..."));

        // Sale i takes folio i + 1 and, for its charge, the next row number (after the
        // earlier cash sales' payments).
        qint32 renglon = 0;
        // Folios go up by one for each sale, row numbers by one or two. If three credit sales are
        // followed by a cash one, they take rows 1, 2 and 3, the cash sale takes 4 and 5 under
        // folio 4, and the next charge is row 6 under folio 5.
        for (int i = 0; i < ventas.size(); ++i) {
            const qint32 cargo = ++renglon;
            if (contado[i])
                ++renglon;
            const auto encabezado = m_db->Filas(QStringLiteral("SELECT FolioPago FROM %1 WHERE Id = ?").arg(ventas[i].tabla), {ventas[i].id});
            QCOMPARE(encabezado[0][0].toInt(), i + 1);
            const auto movimientos = m_db->Filas(QStringLiteral("SELECT ID FROM edoctacli WHERE Folio = ? ORDER BY ID"), {i + 1});
            QCOMPARE(movimientos.size(), contado[i] ? 2 : 1);
            QCOMPARE(movimientos[0][0].toInt(), cargo);
        }
        // With 87 cash invoices and 50 cash delivery notes there are 137 cash sales, so 600 + 137
        // = 737 movements. The 463 credit sales have two payments each, 926 receivables, and each
        // cash sale has one payment row.
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli")), renglon);
        QCOMPARE(m_db->Cuenta(QStringLiteral("cxc")), 2 * contado.count(false));
        QCOMPARE(m_db->Cuenta(QStringLiteral("anexopagosctes")), contado.count(true));

        // Every running balance follows from the one before it.
        QCOMPARE(m_db->Valor(QStringLiteral(
                     "SELECT COUNT(*) FROM (SELECT SaldoAnterior, SaldoActual, CantidadCargo, CantidadPago, "
                     "LAG(SaldoActual) OVER (PARTITION BY Clave ORDER BY Fecha, ID) AS previo FROM edoctacli) x "
                     "WHERE SaldoAnterior <> COALESCE(previo, 0) OR SaldoActual <> SaldoAnterior + CantidadCargo - CantidadPago"))
                     .toInt(),
                 0);
        // Counts customers whose stored balance differs from that of their latest movement. The
        // order by date and then ID has to be the same as in the running balance check above, or a
        // tie within one day could pick the charge instead of its payment.
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT COUNT(*) FROM saldoscli s WHERE Saldo <> (SELECT e.SaldoActual FROM edoctacli e "
                                            "WHERE e.Clave = s.Clave ORDER BY e.Fecha DESC, e.ID DESC LIMIT 1)"))
                     .toInt(),
                 0);
        // The query above counts mismatches, so it would also give 0 on an empty table. This makes
        // sure that all three customers really have a balance row.
        QCOMPARE(m_db->Cuenta(QStringLiteral("saldoscli")), 3);

        // The last sale of each customer in the list gives "UltVta", its last cash sale "UltPago".
        QHash<QString, QDate> ultimaVenta;
        QHash<QString, QDate> ultimoPago;
        // Later entries overwrite earlier ones, so what counts is the position in the list, not
        // the date: a delivery note of January replaces an invoice of March. Using the highest
        // date here would expect something else.
        for (int i = 0; i < ventas.size(); ++i) {
            const auto f = m_db->Filas(QStringLiteral("SELECT Cliente, Fecha FROM %1 WHERE Id = ?").arg(ventas[i].tabla), {ventas[i].id});
            ultimaVenta[f[0][0].toString()] = f[0][1].toDate();
            if (contado[i])
                ultimoPago[f[0][0].toString()] = f[0][1].toDate();
        }
        // The inserts above add sales alone, so these three customer rows come from the posting
        // itself, one for each customer however many sales it has.
        const auto clientes = m_db->Filas(QStringLiteral("SELECT Clave, UltVta, UltPago FROM clientes ORDER BY Clave"));
        QCOMPARE(clientes.size(), 3);
        for (const QVariantList &cliente : clientes) {
            QCOMPARE(cliente[1].toDate(), ultimaVenta.value(cliente[0].toString()));
            // The value is the date of the sale that was paid, not the day of posting. Each of the
            // three customers has cash sales (seq 4, 8 and 12 belong to K1, K2 and K0), so a real
            // date is compared for each.
            QCOMPARE(cliente[2].toDate(), ultimoPago.value(cliente[0].toString()));
        }
    }

    // Of the types tried, just "Fac." leads to invoices, and it minds case; the others, a blank
    // type included, fall through to delivery notes. A misspelt type therefore gives a valid table
    // and not an error.
    void TablaDeTipo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tabla");
        QTest::newRow("Fac.") << QStringLiteral("Fac.") << QStringLiteral("facturas");
        QTest::newRow("Rem.") << QStringLiteral("Rem.") << QStringLiteral("remisiones");
        QTest::newRow("f minúscula") << QStringLiteral("fac.") << QStringLiteral("remisiones");
        QTest::newRow("vacío") << QString() << QStringLiteral("remisiones");
    }
    void TablaDeTipo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tabla);
        QCOMPARE(Contabilizacion::TablaDeTipo(tipo), tabla);
    }

    // Refused rows (Id 0) and vanished headers are passed over; every row is reported.
    void Pasada_data()
    {
        // The flags decide which Id is handed over, and the notices are expected for every row
        // regardless. The total in the text is one more than the number of rows because Pasada
        // passes ventas.size() + 1.
        QTest::addColumn<QList<bool>>("guardadas");   // per row: stored (true) or refused (false)
        QTest::addColumn<QStringList>("avisos");
        QTest::newRow("todas rechazadas")
            << QList<bool>{false, false, false}
            << QStringList{QStringLiteral("Procesando ventas, renglón 1 de 4..."), QStringLiteral("Procesando ventas, renglón 2 de 4..."),
                           QStringLiteral("Procesando ventas, renglón 3 de 4...")};
        QTest::newRow("la primera rechazada")
            << QList<bool>{false, true}
            << QStringList{QStringLiteral("Procesando ventas, renglón 1 de 3..."), QStringLiteral("Procesando ventas, renglón 2 de 3...")};
        QStringList seis;
        // Six rows are announced as "1 de 7" to "6 de 7", with the skipped third row included, so
        // the numbering has no gap.
        for (int r = 1; r <= 6; ++r)
            seis << QStringLiteral("Procesando ventas, renglón %1 de 7...").arg(r);
        // The one left out lies between two of its table that are posted.
        QTest::newRow("una sin guardar entre dos de su tabla") << QList<bool>{true, true, false, true, true, true} << seis;
        QTest::newRow("todas guardadas")
            << QList<bool>{true, true, true}
            << QStringList{QStringLiteral("Procesando ventas, renglón 1 de 4..."), QStringLiteral("Procesando ventas, renglón 2 de 4..."),
                           QStringLiteral("Procesando ventas, renglón 3 de 4...")};
    }
    void Pasada()
    {
        QFETCH(QList<bool>, guardadas);
        QFETCH(QStringList, avisos);
        QList<VentaPorContabilizar> ventas;
        QList<qint32> ids;
        for (int i = 0; i < guardadas.size(); ++i) {
            // Tables alternate, starting with remisiones: rows 0, 2 and 4 are delivery notes, 1, 3
            // and 5 invoices. In the six-row case the skipped row 2 thus has rows 0 and 4 of its
            // own table around it.
            const QString tabla = i % 2 ? QStringLiteral("facturas") : QStringLiteral("remisiones");
            ids << VentasDePrueba::InsertaContabilizable(*m_db, tabla, {{QStringLiteral("Factura"), i + 1}});
            // A refused row is still inserted but handed over with Id 0. Its real Id stays in ids,
            // so the check at the end can show that this header was not touched.
            ventas << VentaPorContabilizar{tabla, guardadas[i] ? ids.last() : 0};
        }
        AvisosAnotados anotados;
        Contabilizacion contabilizacion(Cnn());
        QList<VentaRechazada> rechazadas;
        QVERIFY2(contabilizacion.ProcesaVentas(ventas, ventas.size() + 1, &anotados, &rechazadas), qPrintable(contabilizacion.Error()));
        // An Id of 0 is skipped silently: it does not count as a sale that failed to post, and the
        // caller gets no entry for it.
        QVERIFY(rechazadas.isEmpty());
        QCOMPARE(anotados.textos, avisos);
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli")), guardadas.count(true));
        for (int i = 0; i < ventas.size(); ++i) {
            // FolioPago is what marks a header as posted. Checking it row by row catches a folio
            // written to the wrong sale, which the count of movements would miss.
            const QVariant folio = m_db->Valor(QStringLiteral("SELECT FolioPago FROM `%1` WHERE Id = ?").arg(ventas[i].tabla), {ids[i]});
            QCOMPARE(!folio.isNull(), guardadas[i]);
        }
    }

    void EncabezadoBorradoSePasa()
    {
        const qint32 borrada = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"));
        const qint32 siguiente = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("facturas"), {{QStringLiteral("Factura"), 16}});
        // The delete comes after the Id was taken, so the list names a header that no longer
        // exists when posting reads it.
        QVERIFY(m_db->Ejecuta(QStringLiteral("DELETE FROM facturas WHERE Id = ?"), {borrada}));
        Contabilizacion contabilizacion(Cnn());
        QList<VentaRechazada> rechazadas;
        QVERIFY(contabilizacion.ProcesaVentas({{QStringLiteral("facturas"), borrada}, {QStringLiteral("facturas"), siguiente}}, 3, nullptr,
                                              &rechazadas));
        QVERIFY(rechazadas.isEmpty());
        // The deleted sale had the default number 15, so finding A16 shows that the second sale
        // was posted under its own number and that the missing one did not stop the run.
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Concepto FROM edoctacli")).toString(), QStringLiteral("CARGO POR FACTURA A16"));
    }

    // A sale that cannot be posted is left out alone, with a reason naming it and
    // the value; the sales around it are posted.
    void Fallas_data()
    {
        // cambios replaces columns of the default sale A15, and each text in mensaje must appear
        // somewhere in the reason. Checking pieces leaves the rest of the sentence free to change.
        QTest::addColumn<QVariantMap>("cambios");
        QTest::addColumn<QStringList>("mensaje");
        const QString venta = QStringLiteral("la factura serie A número 15");
        // "Pagos" divides both the days and the total of a credit sale, so zero or a negative
        // number allows no plan. Null is worded apart, as a missing value, because there is no
        // number to quote.
        QTest::newRow("pagos 0") << QVariantMap{{QStringLiteral("Pagos"), 0}} << QStringList{venta, QStringLiteral("Pagos 0")};
        QTest::newRow("pagos negativo") << QVariantMap{{QStringLiteral("Pagos"), -2}} << QStringList{venta, QStringLiteral("Pagos -2")};
        QTest::newRow("pagos nulo") << QVariantMap{{QStringLiteral("Pagos"), QVariant()}} << QStringList{venta, QStringLiteral("no tiene Pagos")};
        QTest::newRow("vence nulo") << QVariantMap{{QStringLiteral("Vence"), QVariant()}} << QStringList{venta, QStringLiteral("no tiene Vence")};
        // A century is 36524 days here (100 × 365 plus 24 leap days, as 2100 has none), more than
        // posting accepts. The reason must quote that number, so it is worked out with daysTo.
        QTest::newRow("días fuera de rango")
            << QVariantMap{{QStringLiteral("Vence"), QDate(2113, 3, 1)}}
            << QStringList{venta, QStringLiteral("%1 días").arg(QDate(2013, 3, 1).daysTo(QDate(2113, 3, 1)))};
        // A missing amount is refused instead of being counted as 0, which would post a total that
        // is too low. The next two rows ask the same of the other amounts.
        QTest::newRow("sin subtotal") << QVariantMap{{QStringLiteral("Subtotal"), QVariant()}} << QStringList{venta, QStringLiteral("Subtotal")};
        QTest::newRow("sin IVA") << QVariantMap{{QStringLiteral("IVA"), QVariant()}} << QStringList{venta, QStringLiteral("IVA")};
        QTest::newRow("sin impuesto adicional") << QVariantMap{{QStringLiteral("ImpuestoAd"), QVariant()}}
                                                << QStringList{venta, QStringLiteral("ImpuestoAd")};
        QTest::newRow("sin fecha") << QVariantMap{{QStringLiteral("Fecha"), QVariant()}} << QStringList{venta, QStringLiteral("Fecha")};
        QTest::newRow("sin cliente") << QVariantMap{{QStringLiteral("Cliente"), QVariant()}} << QStringList{venta, QStringLiteral("Cliente")};
        // A null series alone is accepted, as Conceptos shows, so "Pagos" 0 is added to cause the
        // refusal. What is checked is the naming: the words for the series are left out, not
        // printed blank.
        QTest::newRow("sin serie") << QVariantMap{{QStringLiteral("Serie"), QVariant()}, {QStringLiteral("Pagos"), 0}}
                                   << QStringList{QStringLiteral("la factura número 15"), QStringLiteral("Pagos 0")};
    }
    void Fallas()
    {
        QFETCH(QVariantMap, cambios);
        QFETCH(QStringList, mensaje);
        const QString facturas = QStringLiteral("facturas");
        // The bad sale lies between two good ones, numbered 14 and 16, so the test can tell
        // whether the sales before and after it survive.
        const qint32 buena = VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Factura"), 14}});
        const qint32 mala = VentasDePrueba::InsertaContabilizable(*m_db, facturas, cambios);
        const qint32 despues = VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Factura"), 16}});
        // The caller opens and ends the transaction. A refused sale must leave it usable, because
        // the commit below has to keep the two good sales.
        QVERIFY(Cnn().transaction());
        Contabilizacion contabilizacion(Cnn());
        QList<VentaRechazada> rechazadas;
        QVERIFY2(contabilizacion.ProcesaVentas({{facturas, buena}, {facturas, mala}, {facturas, despues}}, 4, nullptr, &rechazadas),
                 qPrintable(contabilizacion.Error()));
        QCOMPARE(rechazadas.size(), 1);
        // indice counts from zero in the list passed in, so 1 is the second sale. The caller can
        // use it to find its own row.
        QCOMPARE(rechazadas.first().indice, 1);
        for (const QString &parte : mensaje)
            QVERIFY2(rechazadas.first().motivo.contains(parte), qPrintable(rechazadas.first().motivo));
        // The Id is in the reason as well, since series and number may be missing and need not
        // identify a sale.
        QVERIFY2(rechazadas.first().motivo.contains(QStringLiteral("(Id %1)").arg(mala)), qPrintable(rechazadas.first().motivo));
        QVERIFY(Cnn().commit());
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli")), 2);
        // Concepts end in the sale number, so nothing ending in 15 means no trace of the refused
        // sale in the statement.
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli"), QStringLiteral("Concepto LIKE '%15'")), 0);
        // With FolioPago still null the refused sale remains unposted, while its neighbours have
        // theirs.
        QVERIFY(m_db->Valor(QStringLiteral("SELECT FolioPago FROM facturas WHERE Id = ?"), {mala}).isNull());
        QVERIFY(!m_db->Valor(QStringLiteral("SELECT FolioPago FROM facturas WHERE Id = ?"), {buena}).isNull());
        QVERIFY(!m_db->Valor(QStringLiteral("SELECT FolioPago FROM facturas WHERE Id = ?"), {despues}).isNull());
    }

    // A whole number the installation's column cannot hold is refused with the
    // column and the value, like any other value; numbers that fit go in.
    void NumeroQueLaColumnaNoAdmite()
    {
        // A signed TINYINT ends at 127, which puts the limit within reach: 127 payments fit and
        // the 128th of the second sale does not.
        QVERIFY(m_db->Ejecuta(QStringLiteral("ALTER TABLE cxc MODIFY NumPago TINYINT NULL")));
        const QString facturas = QStringLiteral("facturas");
        const qint32 buena = VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Factura"), 14},
                                                                                   {QStringLiteral("Pagos"), 127}});
        const qint32 mala = VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Pagos"), 128}});
        QVERIFY(Cnn().transaction());
        Contabilizacion contabilizacion(Cnn());
        QList<VentaRechazada> rechazadas;
        QVERIFY2(contabilizacion.ProcesaVentas({{facturas, buena}, {facturas, mala}}, 3, nullptr, &rechazadas),
                 qPrintable(contabilizacion.Error()));
        QCOMPARE(rechazadas.size(), 1);
        QCOMPARE(rechazadas.first().indice, 1);
        // The reason must name the sale, the payment being written and the column with its value.
        // All three are needed to find one bad number among 128 rows.
        for (const QString &parte : {QStringLiteral("(Id %1)").arg(mala), QStringLiteral("el pago 128 por cobrar"),
                                     QStringLiteral("NumPago = \"128\": el número está fuera del rango de la columna")})
            QVERIFY2(rechazadas.first().motivo.contains(parte), qPrintable(rechazadas.first().motivo));
        QVERIFY(Cnn().commit());
        // Exactly the 127 rows of the good sale. The first 127 payments of the refused one would
        // have fitted, so this shows that a sale goes in whole or not at all, and that 128 was not
        // stored cut down to 127.
        QCOMPARE(m_db->Cuenta(QStringLiteral("cxc")), 127);
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT MAX(NumPago) FROM cxc")).toInt(), 127);
    }

    // A refused write gives the server's reason and names the sale; once the run is
    // rolled back nothing is left, and the numbers taken stay taken.
    void FallaDelServidor()
    {
        // The trigger makes the server refuse the payment row, which a cash sale needs besides its
        // charge. SQLSTATE 45000 is the code for errors raised by the user, and its message text
        // must reach Error() unchanged.
        QVERIFY(m_db->Ejecuta(QStringLiteral("CREATE TRIGGER anexo_cerrado BEFORE INSERT ON anexopagosctes FOR EACH ROW "
                                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'anexo cerrado por mantenimiento'")));
        const qint32 id = VentasDePrueba::InsertaContabilizable(*m_db, QStringLiteral("remisiones"), {{QStringLiteral("FormaPago"), QStringLiteral("E")}});
        QVERIFY(Cnn().transaction());
        {
            Contabilizacion contabilizacion(Cnn());
            // ProcesaVenta handles a single sale and answers a refusal with false and Error(),
            // unlike ProcesaVentas with a list for refused sales, which returns true and goes on.
            QVERIFY(!contabilizacion.ProcesaVenta(id, QStringLiteral("remisiones")));
            QVERIFY2(contabilizacion.Error().contains(QStringLiteral("anexo cerrado por mantenimiento")), qPrintable(contabilizacion.Error()));
            QVERIFY2(contabilizacion.Error().contains(QStringLiteral("la remisión serie A número 15 (Id %1)").arg(id)),
                     qPrintable(contabilizacion.Error()));
        }
        QVERIFY(Cnn().rollback());
        // The new customer and its balance must go as well as the movements, so all of these
        // writes have to belong to the caller's transaction.
        for (const char *tabla : {"edoctacli", "anexopagosctes", "clientes", "saldoscli"})
            QCOMPARE(m_db->Cuenta(QString::fromLatin1(tabla)), 0);
        QVERIFY(m_db->Valor(QStringLiteral("SELECT FolioPago FROM remisiones WHERE Id = ?"), {id}).isNull());
        // The counters keep their values through the rollback: two statement rows, charge and
        // payment, and one folio. Gaps in the numbering are thus expected; the next cash sale
        // would get rows 3 and 4 and folio 2.
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Ultimo FROM contadores WHERE Nombre = 'Foliote'")).toInt(), 2);
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Ultimo FROM contadores WHERE Nombre = 'Movimiento'")).toInt(), 1);
    }

    // A row the server refuses takes only its own sale out of the lot: the lot is
    // undone and posted again sale by sale. The refused sale's new customer and
    // balance are not left behind; the sales after it see the same as without it.
    void FilaRechazadaSoloQuitaSuVenta()
    {
        // The trigger looks at the customer, so it refuses C9's receivable and lets the others
        // pass. The refusal comes from the server during the write, not from a check of the sale's
        // values as in Fallas.
        QVERIFY(m_db->Ejecuta(QStringLiteral("CREATE TRIGGER cxc_bloqueada BEFORE INSERT ON cxc FOR EACH ROW "
                                             "BEGIN IF NEW.Clave = 'C9' THEN SIGNAL SQLSTATE '45000' SET "
                                             "MESSAGE_TEXT = 'cliente bloqueado'; END IF; END")));
        const QString facturas = QStringLiteral("facturas");
        const qint32 antes = VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Factura"), 14}});
        const qint32 mala = VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Cliente"), QStringLiteral("C9")}});
        // A cash sale of C1 after the refused one, so that its charge must continue from the
        // balance left by the first sale even though the lot was posted again.
        const qint32 contado = VentasDePrueba::InsertaContabilizable(*m_db, facturas, {{QStringLiteral("Factura"), 16},
                                                                          {QStringLiteral("FormaPago"), QStringLiteral("E")}});
        QVERIFY(Cnn().transaction());
        Contabilizacion contabilizacion(Cnn());
        QList<VentaRechazada> rechazadas;
        // The call still succeeds: a row refused by the server is reported in the same way as a
        // sale with bad values, with its index and a reason that holds the server's text and the
        // Id.
        QVERIFY2(contabilizacion.ProcesaVentas({{facturas, antes}, {facturas, mala}, {facturas, contado}}, 4, nullptr, &rechazadas),
                 qPrintable(contabilizacion.Error()));
        QCOMPARE(rechazadas.size(), 1);
        QCOMPARE(rechazadas.first().indice, 1);
        QVERIFY2(rechazadas.first().motivo.contains(QStringLiteral("cliente bloqueado")), qPrintable(rechazadas.first().motivo));
        QVERIFY2(rechazadas.first().motivo.contains(QStringLiteral("(Id %1)").arg(mala)), qPrintable(rechazadas.first().motivo));
        QVERIFY(Cnn().commit());
        // C9 appears in no other sale, so a row in any of these three tables could come only from
        // the refused one.
        QCOMPARE(m_db->Cuenta(QStringLiteral("clientes"), QStringLiteral("Clave = 'C9'")), 0);
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli"), QStringLiteral("Clave = 'C9'")), 0);
        QCOMPARE(m_db->Cuenta(QStringLiteral("saldoscli"), QStringLiteral("Clave = 'C9'")), 0);
        QVERIFY(m_db->Valor(QStringLiteral("SELECT FolioPago FROM facturas WHERE Id = ?"), {mala}).isNull());
        // The one receivable is that of the first sale. A second one would mean that the undone
        // lot had left rows behind before being posted again.
        QCOMPARE(m_db->Cuenta(QStringLiteral("cxc")), 1);
        // One charge from the first sale plus charge and payment from the cash sale make three.
        // The balance is 116 + 116 - 116 = 116; anything posted twice would change both figures.
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli"), QStringLiteral("Clave = 'C1'")), 3);
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Saldo FROM saldoscli WHERE Clave = 'C1'")).toDouble(), 116.0);
        QCOMPARE(m_db->Cuenta(QStringLiteral("anexopagosctes")), 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after the class because Q_OBJECT is used in a .cpp file; without it the meta-object code would
// not be built in and linking would fail.
QTEST_GUILESS_MAIN(PruebaContabilizacion)
#include "PruebaContabilizacion.moc"
