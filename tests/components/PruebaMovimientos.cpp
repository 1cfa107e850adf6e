// The host counters and the running balances of the account statement, on the test server.
#include "Movimientos.h"
#include "SoportePruebas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <barrier>
#include <memory>
#include <thread>

namespace {
// "ID|Clave|Fecha|Cargo|Pago|Anterior|Actual"
void InsertaMovimientos(const BaseDePrueba &db, const QStringList &filas)
{
    // The ID is bound as a number and the other six fields as text, which the server converts to
    // the column's type. The same row text therefore serves for decimal and for text columns.
    for (const QString &fila : filas) {
        const QStringList c = fila.split(QLatin1Char('|'));
        QVERIFY(db.Ejecuta(QStringLiteral("INSERT INTO edoctacli (ID, Clave, Fecha, CantidadCargo, CantidadPago, "
                                          "SaldoAnterior, SaldoActual) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {c[0].toInt(), c[1], c[2], c[3], c[4], c[5], c[6]}));
    }
}

QString Texto(const QVariant &decimal)
{
    // Brings an amount to two decimals whatever its column type, so that 116, 116.00 and 116.0000
    // all compare as 116.00. A null or empty value comes out as 0.00.
    return QString::number(decimal.toString().toDouble(), 'f', 2);
}

// The amounts as installations keep them: decimal columns (the server adds them up),
// text columns (added up on this side) and amounts with more decimals than the balances.
const QList<std::pair<const char *, QString>> kImportes{
    {"decimales", QString()},
    {"texto", QStringLiteral("ALTER TABLE edoctacli MODIFY CantidadCargo VARCHAR(20), MODIFY CantidadPago VARCHAR(20), "
                             "MODIFY SaldoAnterior VARCHAR(20), MODIFY SaldoActual VARCHAR(20)")},
    {"cuatro decimales",
     QStringLiteral("ALTER TABLE edoctacli MODIFY CantidadCargo DECIMAL(14,4), MODIFY CantidadPago DECIMAL(14,4)")},
};
} // namespace

// Tests the two jobs of Movimientos: Foliar() gives numbers from the contadores table, and
// CalculaEdoCta() chains the balances of edoctacli and leaves the last one of each customer in
// saldoscli. init() and cleanup() run around each data row, so a row starts with a new database
// and counters left by another row do not reach it. Tests that compare several column types
// replace that database inside their own loop.
class PruebaMovimientos : public QObject
{
    Q_OBJECT

private:
    // The database of the running data row. Anything that holds its connection has to be done
    // before it is reset.
    std::unique_ptr<BaseDePrueba> m_db;
    QSqlDatabase Cnn() const { return m_db->Conexion(); }
    // -1 when no number was given.
    static int Numero(Movimientos &movimientos, const QSqlDatabase &cnn, const char *contador, const char *columna)
    {
        const auto numero = movimientos.Foliar(cnn, QString::fromLatin1(contador), QStringLiteral("edoctacli"),
                                               QString::fromLatin1(columna));
        // The reason goes to the test log, since the comparison that fails afterwards would show
        // only -1.
        if (!numero)
            qWarning("%s", qPrintable(movimientos.Error()));
        return numero.value_or(-1);
    }
    qlonglong Ultimo(const QString &contador) const
    {
        return m_db->Valor(QStringLiteral("SELECT Ultimo FROM contadores WHERE Nombre = ?"), {contador}).toLongLong();
    }

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void init()
    {
        // currentTestFunction() is the same for all data rows of a test, so the rows share one
        // database name. That works because cleanup() releases the earlier database before init()
        // makes the next.
        m_db = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_movimientos_")
                                              + QString::fromLatin1(QTest::currentTestFunction()).toLower());
    }
    void cleanup() { m_db.reset(); }

    void ContadorSigue()
    {
        Movimientos movimientos;
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"), 1);
        // No row is added to edoctacli between the calls, so the 2 comes from the counter and not
        // from the largest ID. The Movimiento counter below starts at 1 on its own, untouched by
        // Foliote.
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"), 2);
        QCOMPARE(Numero(movimientos, Cnn(), "Movimiento", "Folio"), 1);
        QCOMPARE(Ultimo(QStringLiteral("Foliote")), 2);
        QCOMPARE(Ultimo(QStringLiteral("Movimiento")), 1);
    }

    void ContadorFaltante_data()
    {
        QTest::addColumn<QStringList>("filas");
        QTest::addColumn<int>("esperado");
        QTest::newRow("tabla vacía") << QStringList() << 1;
        // Without a counter row the numbering starts after the largest one in the table, whatever
        // the order of the rows: 41 and 7 give 42. An empty table gives 1.
        QTest::newRow("después del mayor")
            << QStringList{QStringLiteral("41|C1|2013-03-01|0|0|0|0"), QStringLiteral("7|C1|2013-03-01|0|0|0|0")} << 42;
    }
    void ContadorFaltante()
    {
        QFETCH(QStringList, filas);
        QFETCH(int, esperado);
        QVERIFY(m_db->Ejecuta(QStringLiteral("DELETE FROM contadores WHERE Nombre = 'Foliote'")));
        InsertaMovimientos(*m_db, filas);
        Movimientos movimientos;
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"),
                 esperado);
        // The counter row is created again with the number just given. Number 42 was never stored
        // in edoctacli, so the 43 of the next call shows that the new row is being used.
        QCOMPARE(Ultimo(QStringLiteral("Foliote")), esperado);
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"),
                 esperado + 1);
    }

    void SaltaNumerosPresentes()
    {
        QVERIFY(m_db->Ejecuta(QStringLiteral("UPDATE contadores SET Ultimo = 4 WHERE Nombre = 'Foliote'")));
        InsertaMovimientos(*m_db, {QStringLiteral("5|C1|2013-03-01|0|0|0|0"), QStringLiteral("6|C1|2013-03-01|0|0|0|0")});
        Movimientos movimientos;
        // The counter says 4, but 5 and 6 are already in the table, so 7 is given. The counter has
        // to jump to 7 as well, or later calls would go through the same taken numbers again.
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"), 7);
        QCOMPARE(Ultimo(QStringLiteral("Foliote")), 7);
    }

    // The main connection's own rows count before they are committed.
    void VeFilasSinConfirmar()
    {
        QVERIFY(m_db->Ejecuta(QStringLiteral("UPDATE contadores SET Ultimo = 7 WHERE Nombre = 'Foliote'")));
        QVERIFY(Cnn().transaction());
        // The counter stands at 7 and row 8 exists only inside this open transaction. To answer 9,
        // Foliar() has to look for taken numbers through the connection it is given; another
        // connection would not normally see the row.
        InsertaMovimientos(*m_db, {QStringLiteral("8|C1|2013-03-01|0|0|0|0")});
        Movimientos movimientos;
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"), 9);
        QVERIFY(Cnn().rollback());
    }

    void NoSeDevuelveAlDeshacer()
    {
        Movimientos movimientos;
        QVERIFY(Cnn().transaction());
        const auto primero = Numero(movimientos, Cnn(), "Foliote", "ID");
        QCOMPARE(primero, 1);
        InsertaMovimientos(*m_db, {QStringLiteral("1|C1|2013-03-01|0|0|0|0")});
        // The rollback removes row 1 but not the step of the counter, so number 1 stays unused and
        // the next one is 2. A gap is accepted; the same number given twice is not.
        QVERIFY(Cnn().rollback());
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli")), 0);
        QCOMPARE(Ultimo(QStringLiteral("Foliote")), 1);
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"), 2);
    }

    // Another user of the host can take numbers while an import is still open.
    void ContadorNoQuedaBloqueado()
    {
        Movimientos movimientos;
        QVERIFY(Cnn().transaction());
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"), 1);
        // Connection names are global to the program, so a random one cannot replace a connection
        // that is in use.
        const QString nombre = QStringLiteral("otro_") + QUuid::createUuid().toString(QUuid::Id128);
        {
            // The block ends the life of the handle and the query before removeDatabase(), which
            // needs that no object still uses the connection.
            QSqlDatabase otro = QSqlDatabase::cloneDatabase(Cnn(), nombre);
            QVERIFY(otro.open());
            QSqlQuery q(otro);
            // If the counter row were still locked by the open transaction, the update would fail
            // after one second instead of waiting for the server's usual limit.
            QVERIFY(q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
            QVERIFY2(q.exec(QStringLiteral("UPDATE contadores SET Ultimo = Ultimo + 1 WHERE Nombre = 'Foliote'")),
                     qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(nombre);
        QVERIFY(Cnn().rollback());
        // One step from Foliar() and one from the other connection make 2; the rollback of the
        // main connection takes back neither.
        QCOMPARE(Ultimo(QStringLiteral("Foliote")), 2);
    }

    void ContadorSinLlaveUnica_data()
    {
        // Without the primary key the server accepts two rows for the same counter, so a repeated
        // name no longer raises an error that Foliar() could rely on. The two changes differ in
        // whether the search by name still has an index, which also changes what InnoDB locks.
        QTest::addColumn<QString>("cambio");
        QTest::newRow("índice simple") << QStringLiteral("ALTER TABLE contadores DROP PRIMARY KEY, ADD KEY Nombre (Nombre)");
        QTest::newRow("sin índice") << QStringLiteral("ALTER TABLE contadores DROP PRIMARY KEY");
    }
    // Two connections take the first numbers of a counter the host never used, at
    // once, round after round: the counter has one row and no number is given twice.
    void ContadorSinLlaveUnica()
    {
        QFETCH(QString, cambio);
        QVERIFY(m_db->Ejecuta(cambio));
        // With 41 as the largest ID, the two numbers of each round have to be 42 and 43.
        InsertaMovimientos(*m_db, {QStringLiteral("41|C1|2013-03-01|0|0|0|0")});
        constexpr int kVueltas = 25;
        struct Toma
        {
            // One entry per round, -1 when no number was given, so that both lists can be compared
            // by round afterwards.
            QList<int> numeros;
            QString error;
        };
        Toma tomas[2];
        // Three parties: the two threads and this one. Each round meets twice: first when the
        // counter row has been deleted and both threads may start, and again when both have their
        // number and the rows may be counted. Between the second meeting and the next first one
        // the threads only wait, so the count and the delete here do not run against them.
        std::barrier<> paso(3);
        // The threads clone by name instead of by handle: a Qt connection belongs to the thread
        // that made it, and cloning from the name is the form meant for use in another thread.
        const QString origen = m_db->NombreConexion();
        const auto toma = [&](Toma &mia) {
            const QString nombre = QStringLiteral("otra_") + QUuid::createUuid().toString(QUuid::Id128);
            {
                QSqlDatabase cnn = QSqlDatabase::cloneDatabase(origen, nombre);
                Movimientos movimientos;
                // The counter connection is opened before the rounds, so both start alike.
                if (!cnn.open() || !movimientos.Foliar(cnn, QStringLiteral("Movimiento"), QStringLiteral("edoctacli"),
                                                       QStringLiteral("Folio")))
                    mia.error = cnn.lastError().text() + movimientos.Error();
                for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
                    paso.arrive_and_wait();
                    // After an error the thread asks for no more numbers but still goes to both
                    // meetings of each round. Leaving the loop would keep the other two parties
                    // waiting at the barrier for good.
                    const auto numero = mia.error.isEmpty()
                                            ? movimientos.Foliar(cnn, QStringLiteral("Foliote"), QStringLiteral("edoctacli"),
                                                                 QStringLiteral("ID"))
                                            : std::nullopt;
                    if (!numero && mia.error.isEmpty())
                        mia.error = movimientos.Error();
                    mia.numeros << numero.value_or(-1);
                    paso.arrive_and_wait();
                }
            }
            QSqlDatabase::removeDatabase(nombre);
        };
        // std::ref gives each thread its own Toma to write in. They need no lock, because this
        // thread reads them only after the joins.
        std::thread una(toma, std::ref(tomas[0]));
        std::thread otra(toma, std::ref(tomas[1]));
        QList<qlonglong> filas;
        for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
            // No check that returns may stand between the start of the threads and the joins:
            // destroying a std::thread that was not joined ends the program. The counts are kept
            // in a list and compared later.
            m_db->Ejecuta(QStringLiteral("DELETE FROM contadores WHERE Nombre = 'Foliote'"));
            paso.arrive_and_wait();
            paso.arrive_and_wait();
            filas << m_db->Cuenta(QStringLiteral("contadores"), QStringLiteral("Nombre = 'Foliote'"));
        }
        una.join();
        otra.join();
        QVERIFY2(tomas[0].error.isEmpty(), qPrintable(tomas[0].error));
        QVERIFY2(tomas[1].error.isEmpty(), qPrintable(tomas[1].error));
        // One row in each round: two would mean that both threads found the counter missing and
        // each created it.
        QCOMPARE(filas, QList<qlonglong>(kVueltas, 1));
        for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
            // Which thread gets 42 depends on timing, so the pair is compared as a set. The same
            // number given twice would leave a set of one element and fail.
            const QSet<int> numeros{tomas[0].numeros.at(vuelta), tomas[1].numeros.at(vuelta)};
            QCOMPARE(numeros, (QSet<int>{42, 43}));
        }
        // Foliote and Movimiento, one row each. Both threads also took a number from Movimiento
        // before the rounds, and that must not have doubled its row either.
        QCOMPARE(m_db->Cuenta(QStringLiteral("contadores")), 2);
    }

    void NombresRevisados_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("tabla inexistente") << QStringLiteral("noexiste") << QStringLiteral("ID") << QStringLiteral("noexiste");
        // The column name closes a backtick quote and brings a statement of its own. It has to be
        // refused as a column that the table lacks, with none of it run; the count of cxc at the
        // end of the test looks at the table it names.
        QTest::newRow("columna inexistente") << QStringLiteral("edoctacli") << QStringLiteral("ID`; DROP TABLE cxc; --")
                                             << QStringLiteral("no tiene la columna");
    }
    void NombresRevisados()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, columna);
        QFETCH(QString, mensaje);
        Movimientos movimientos;
        QVERIFY(!movimientos.Foliar(Cnn(), QStringLiteral("Foliote"), tabla, columna));
        QVERIFY2(movimientos.Error().contains(mensaje), qPrintable(movimientos.Error()));
        // The counter has not moved: a call refused for its names uses up no number.
        QCOMPARE(Ultimo(QStringLiteral("Foliote")), 0);
        QCOMPARE(m_db->Cuenta(QStringLiteral("cxc")), 0);
    }

    void Saldos_data()
    {
        QTest::addColumn<QStringList>("filas");     // ID|Clave|Fecha|Cargo|Pago|Anterior|Actual
        QTest::addColumn<int>("movimiento");
        QTest::addColumn<QStringList>("esperadas"); // ID|Anterior|Actual, every row
        QTest::addColumn<QStringList>("saldos");    // Clave|Saldo
        QTest::newRow("primero del cliente")
            << QStringList{QStringLiteral("1|C1|2013-03-01|116|0|0|0")} << 1 << QStringList{QStringLiteral("1|0.00|116.00")}
            << QStringList{QStringLiteral("C1|116.00")};
        QTest::newRow("al final")
            << QStringList{QStringLiteral("1|C1|2013-03-01|100|0|0|100"), QStringLiteral("2|C1|2013-03-05|50|0|0|0")} << 2
            << QStringList{QStringLiteral("1|0.00|100.00"), QStringLiteral("2|100.00|150.00")}
            << QStringList{QStringLiteral("C1|150.00")};
        // Movement 3 is written last but has the earliest date. It starts from 0 and reaches 40;
        // movement 1 then goes from 40 to 140, and the payment of 30 takes movement 2 from 140 to
        // 110, which is the customer's balance.
        QTest::newRow("antes de los demás")
            << QStringList{QStringLiteral("1|C1|2013-03-10|100|0|0|100"), QStringLiteral("2|C1|2013-03-20|0|30|100|70"),
                           QStringLiteral("3|C1|2013-03-01|40|0|0|0")}
            << 3
            << QStringList{QStringLiteral("1|40.00|140.00"), QStringLiteral("2|140.00|110.00"), QStringLiteral("3|0.00|40.00")}
            << QStringList{QStringLiteral("C1|110.00")};
        // On equal dates the lower ID goes first, even if it was written later: 3 goes from 0 to
        // 20 and 5 from 20 to 30.
        QTest::newRow("misma fecha, por ID")
            << QStringList{QStringLiteral("5|C1|2013-03-01|10|0|0|10"), QStringLiteral("3|C1|2013-03-01|20|0|0|0")} << 3
            << QStringList{QStringLiteral("3|0.00|20.00"), QStringLiteral("5|20.00|30.00")}
            << QStringList{QStringLiteral("C1|30.00")};
        // Movement 1 holds 500, which its charge of 100 does not explain. Movements before the new
        // one are taken as stored, not added up again, so movement 2 starts at 500 and ends at
        // 510.
        QTest::newRow("anteriores intactos")
            << QStringList{QStringLiteral("1|C1|2013-02-01|100|0|0|500"), QStringLiteral("2|C1|2013-03-01|10|0|0|0")} << 2
            << QStringList{QStringLiteral("1|0.00|500.00"), QStringLiteral("2|500.00|510.00")}
            << QStringList{QStringLiteral("C1|510.00")};
        // The row of C2 keeps its 0.00 in spite of its charge of 100, and C2 gets no row in
        // saldoscli: the calculation stays with the customer of the movement it was given.
        QTest::newRow("otro cliente no se toca")
            << QStringList{QStringLiteral("1|C2|2013-02-01|100|0|0|0"), QStringLiteral("2|C1|2013-03-01|10|0|0|0")} << 2
            << QStringList{QStringLiteral("1|0.00|0.00"), QStringLiteral("2|0.00|10.00")}
            << QStringList{QStringLiteral("C1|10.00")};
        QTest::newRow("pago de contado")
            << QStringList{QStringLiteral("1|C1|2013-03-01|116|0|0|116"), QStringLiteral("2|C1|2013-03-01|0|116|0|0")} << 2
            << QStringList{QStringLiteral("1|0.00|116.00"), QStringLiteral("2|116.00|0.00")}
            << QStringList{QStringLiteral("C1|0.00")};
        QTest::newRow("centavos exactos")
            << QStringList{QStringLiteral("1|C1|2013-03-01|0.10|0|0|0.10"), QStringLiteral("2|C1|2013-03-02|0.20|0|0|0")} << 2
            << QStringList{QStringLiteral("1|0.00|0.10"), QStringLiteral("2|0.10|0.30")}
            << QStringList{QStringLiteral("C1|0.30")};
    }
    void Saldos()
    {
        QFETCH(QStringList, filas);
        QFETCH(int, movimiento);
        QFETCH(QStringList, esperadas);
        QFETCH(QStringList, saldos);
        for (const auto &[nombre, importes] : kImportes) {
            // The database made by init() has this same name, as has the one of the previous turn.
            // Without the reset, make_unique would build the new one while the old one still
            // exists.
            m_db.reset();
            m_db = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_movimientos_saldos"));
            QVERIFY(importes.isEmpty() || m_db->Ejecuta(importes));
            InsertaMovimientos(*m_db, filas);
            // A wrong balance put there beforehand: it has to be replaced by the calculated one,
            // not added to, and no second row for C1 may appear.
            QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO saldoscli (Clave, Saldo) VALUES ('C1', 999)")));
            Movimientos movimientos;
            QVERIFY2(movimientos.CalculaEdoCta(movimiento, Cnn(), QStringLiteral("edoctacli"), QStringLiteral("saldoscli")),
                     qPrintable(movimientos.Error()));
            QStringList leidas;
            for (const QVariantList &f : m_db->Filas(QStringLiteral("SELECT ID, SaldoAnterior, SaldoActual FROM edoctacli ORDER BY ID")))
                leidas << QStringLiteral("%1|%2|%3").arg(f[0].toString(), Texto(f[1]), Texto(f[2]));
            // The name of the column type is the message, since one data row covers all the types
            // in kImportes.
            QVERIFY2(leidas == esperadas, nombre);
            QStringList leidos;
            for (const QVariantList &f : m_db->Filas(QStringLiteral("SELECT Clave, Saldo FROM saldoscli ORDER BY Clave")))
                leidos << QStringLiteral("%1|%2").arg(f[0].toString(), Texto(f[1]));
            QVERIFY2(leidos == saldos, nombre);
        }
    }

    // A statement far longer than what is updated at once: every movement after the
    // new one gets its balance, the first ones and the last ones alike.
    void EstadoDeCuentaLargo()
    {
        constexpr int kMovimientos = 9001;
        QStringList valores;
        // IDs 2 to 9002, one hour apart and with a charge of 1 each; ID 1 is left free for the new
        // movement.
        for (int i = 1; i <= kMovimientos; ++i)
            valores << QStringLiteral("(%1, 'C1', DATE_ADD('2013-01-01', INTERVAL %1 HOUR), 1, 0, 0, 0)").arg(i + 1);
        QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO edoctacli (ID, Clave, Fecha, CantidadCargo, CantidadPago, "
                                             "SaldoAnterior, SaldoActual) VALUES ")
                              + valores.join(QLatin1Char(','))));
        // The new movement goes before all of them.
        InsertaMovimientos(*m_db, {QStringLiteral("1|C1|2012-12-31|5|0|0|0")});
        Movimientos movimientos;
        QVERIFY2(movimientos.CalculaEdoCta(1, Cnn(), QStringLiteral("edoctacli"), QStringLiteral("saldoscli")),
                 qPrintable(movimientos.Error()));
        // The new movement leaves 5, so ID 2 goes from 5 to 6, that is ID + 3 to ID + 4, and each
        // later one adds 1. The last, ID 9002, ends at 9006, which is kMovimientos + 5.
        QCOMPARE(m_db->Cuenta(QStringLiteral("edoctacli"),
                              QStringLiteral("ID > 1 AND (SaldoAnterior <> ID + 3 OR SaldoActual <> ID + 4)")),
                 0);
        QCOMPARE(Texto(m_db->Valor(QStringLiteral("SELECT Saldo FROM saldoscli WHERE Clave = 'C1'"))),
                 QStringLiteral("%1.00").arg(kMovimientos + 5));
    }

    void ListaDeMovimientos_data()
    {
        QTest::addColumn<QStringList>("pasos");      // ID|Clave|Fecha|Cargo|Pago, in the order they are written
        QTest::addColumn<QStringList>("esperado");   // ID|Anterior|Actual of every row, then Clave|Saldo
        // By date and then ID, C1 runs 6, 1, 4, 5, 2, with balances 1, 101, 121, 101 and 151.
        // Movement 6 is written last and dated first, so it shifts all the others of C1, while C2
        // keeps its own 7.
        QTest::newRow("facturas y luego remisiones de las mismas fechas")
            << QStringList{QStringLiteral("1|C1|2013-03-01|100|0"), QStringLiteral("2|C1|2013-03-10|50|0"),
                           QStringLiteral("3|C2|2013-03-05|7|0"), QStringLiteral("4|C1|2013-03-05|20|0"),
                           QStringLiteral("5|C1|2013-03-05|0|20"), QStringLiteral("6|C1|2013-02-01|1|0")}
            << QStringList{QStringLiteral("1|1.00|101.00"), QStringLiteral("2|101.00|151.00"), QStringLiteral("3|0.00|7.00"),
                           QStringLiteral("4|101.00|121.00"), QStringLiteral("5|121.00|101.00"),
                           QStringLiteral("6|0.00|1.00"), QStringLiteral("C1|151.00"), QStringLiteral("C2|7.00")};
        QTest::newRow("en orden")
            << QStringList{QStringLiteral("1|C1|2013-03-01|116|0"), QStringLiteral("2|C1|2013-03-01|0|116"),
                           QStringLiteral("3|C1|2013-03-02|0.10|0")}
            << QStringList{QStringLiteral("1|0.00|116.00"), QStringLiteral("2|116.00|0.00"), QStringLiteral("3|0.00|0.10"),
                           QStringLiteral("C1|0.10")};
        QTest::newRow("la misma clave escrita de otra forma")
            << QStringList{QStringLiteral("1|C1|2013-03-10|10|0"), QStringLiteral("2|c1|2013-03-01|5|0")}
            << QStringList{QStringLiteral("1|5.00|15.00"), QStringLiteral("2|0.00|5.00"), QStringLiteral("C1|15.00")};
        // Enough customers for their numbers to take two digits in one statement.
        QStringList pasos;
        QStringList esperado;
        QStringList saldos;
        // Each customer gets a movement of its own number on the 10th and one of 1 on the 1st. K05
        // has 205 from 0 to 1 and 105 from 1 to 6, so its balance is c + 1. The padding to two
        // digits keeps the keys in numeric order when they are sorted as text.
        for (int c = 1; c <= 30; ++c) {
            pasos << QStringLiteral("%1|K%2|2013-03-10|%2|0").arg(100 + c).arg(c, 2, 10, QLatin1Char('0'))
                  << QStringLiteral("%1|K%2|2013-03-01|1|0").arg(200 + c).arg(c, 2, 10, QLatin1Char('0'));
            saldos << QStringLiteral("K%1|%2.00").arg(c, 2, 10, QLatin1Char('0')).arg(c + 1);
        }
        // Separate loops because the rows are read back by ID: first 101 to 130, then 201 to 230,
        // and the balances of the customers at the end.
        for (int c = 1; c <= 30; ++c)
            esperado << QStringLiteral("%1|1.00|%2.00").arg(100 + c).arg(c + 1);
        for (int c = 1; c <= 30; ++c)
            esperado << QStringLiteral("%1|0.00|1.00").arg(200 + c);
        QTest::newRow("muchos clientes") << pasos << esperado + saldos;
    }
    // One calculation per movement as it is written, or one for the whole list
    // afterwards: the balances end the same.
    void ListaDeMovimientos()
    {
        QFETCH(QStringList, pasos);
        QFETCH(QStringList, esperado);
        for (const auto &[nombre, importes] : kImportes)
        for (const bool juntos : {false, true}) {
            m_db.reset();
            m_db = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_movimientos_lista_%1").arg(juntos ? 1 : 0));
            QVERIFY(importes.isEmpty() || m_db->Ejecuta(importes));
            Movimientos movimientos;
            QList<qint32> ids;
            for (const QString &paso : pasos) {
                const QStringList c = paso.split(QLatin1Char('|'));
                InsertaMovimientos(*m_db, {QStringLiteral("%1|%2|%3|%4|%5|0|0").arg(c[0], c[1], c[2], c[3], c[4])});
                // The list keeps the order of writing, which need not be the order of dates;
                // CalculaEdoCta() has to sort that out itself.
                ids << c[0].toInt();
                // Here each call sees only the movements written so far, so a later step with an
                // earlier date has to correct balances that were already calculated. With the
                // whole list, all rows are in place with zero balances before the single call.
                if (!juntos)
                    QVERIFY2(movimientos.CalculaEdoCta(ids.last(), Cnn(), QStringLiteral("edoctacli"), QStringLiteral("saldoscli")),
                             qPrintable(movimientos.Error()));
            }
            if (juntos)
                QVERIFY2(movimientos.CalculaEdoCta(ids, Cnn(), QStringLiteral("edoctacli"), QStringLiteral("saldoscli")),
                         qPrintable(movimientos.Error()));
            QStringList estado;
            for (const QVariantList &f : m_db->Filas(QStringLiteral("SELECT ID, SaldoAnterior, SaldoActual FROM edoctacli ORDER BY ID")))
                estado << QStringLiteral("%1|%2|%3").arg(f[0].toString(), Texto(f[1]), Texto(f[2]));
            // The key as the table compares it: either spelling names the customer.
            for (const QVariantList &f : m_db->Filas(QStringLiteral("SELECT UPPER(Clave), Saldo FROM saldoscli ORDER BY Clave")))
                estado << QStringLiteral("%1|%2").arg(f[0].toString(), Texto(f[1]));
            QVERIFY2(estado == esperado, qPrintable(QStringLiteral("%1, %2: %3")
                                                        .arg(QString::fromLatin1(nombre), juntos ? "juntos" : "uno por uno",
                                                             estado.join(QLatin1Char(' ')))));
        }
    }

    // A movement that is missing or has no date stops the list before anything is written.
    void ListaRevisaCadaMovimiento_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("sin fecha") << 2;
        QTest::newRow("inexistente") << 77;
    }
    void ListaRevisaCadaMovimiento()
    {
        QFETCH(int, id);
        InsertaMovimientos(*m_db, {QStringLiteral("1|C1|2013-03-01|10|0|0|0")});
        QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO edoctacli (ID, Clave, CantidadCargo) VALUES (2, 'C1', 5)")));
        Movimientos movimientos;
        // The valid movement 1 goes first in the list, so a calculation that wrote as it went
        // would already have stored its balance of 10 when it reached the bad one. The checks
        // below find no customer balance and movement 1 still at 0.00.
        QVERIFY(!movimientos.CalculaEdoCta(QList<qint32>{1, id}, Cnn(), QStringLiteral("edoctacli"), QStringLiteral("saldoscli")));
        QVERIFY2(movimientos.Error().contains(QStringLiteral("El movimiento %1 no está").arg(id)), qPrintable(movimientos.Error()));
        QCOMPARE(m_db->Cuenta(QStringLiteral("saldoscli")), 0);
        QCOMPARE(Texto(m_db->Valor(QStringLiteral("SELECT SaldoActual FROM edoctacli WHERE ID = 1"))), QStringLiteral("0.00"));
    }

    // Many numbers at once are the ones that single calls would have given.
    void VariosNumeros()
    {
        QVERIFY(m_db->Ejecuta(QStringLiteral("UPDATE contadores SET Ultimo = 4 WHERE Nombre = 'Foliote'")));
        InsertaMovimientos(*m_db, {QStringLiteral("5|C1|2013-03-01|0|0|0|0"), QStringLiteral("6|C1|2013-03-01|0|0|0|0"),
                                   QStringLiteral("9|C1|2013-03-01|0|0|0|0")});
        Movimientos movimientos;
        const auto numeros = movimientos.Foliar(Cnn(), QStringLiteral("Foliote"), QStringLiteral("edoctacli"), QStringLiteral("ID"), 3);
        QVERIFY2(numeros, qPrintable(movimientos.Error()));
        // From 4 on, 5, 6 and 9 are taken, so the three numbers are 7, 8 and 10: they need not be
        // consecutive. The counter stays at the last one given, and the next call gets 11.
        QCOMPARE(*numeros, (QList<qint32>{7, 8, 10}));
        QCOMPARE(Ultimo(QStringLiteral("Foliote")), 10);
        QCOMPARE(Numero(movimientos, Cnn(), "Foliote", "ID"), 11);
    }

    void MovimientoInexistente()
    {
        Movimientos movimientos;
        // The form for a single movement fails in the same way as the list: it returns false,
        // names the ID in its error and creates no balance row.
        QVERIFY(!movimientos.CalculaEdoCta(77, Cnn(), QStringLiteral("edoctacli"), QStringLiteral("saldoscli")));
        QVERIFY2(movimientos.Error().contains(QStringLiteral("77")), qPrintable(movimientos.Error()));
        QCOMPARE(m_db->Cuenta(QStringLiteral("saldoscli")), 0);
    }
};

QTEST_GUILESS_MAIN(PruebaMovimientos)
#include "PruebaMovimientos.moc"
