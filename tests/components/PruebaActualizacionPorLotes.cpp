// Many rows updated by key with few statements, on the test server.
#include "ActualizacionPorLotes.h"
#include "SoportePruebas.h"

#include <QTest>
#include <memory>

// Checks that a list of rows, each a key followed by its new values, is written to a table by key
// with the right row winning, and that a failure tells which row caused it. Every test gets a
// database of its own with 450 customers whose name is "sin cambio", gives a list to Actualiza,
// then reads single names back through the same database object. The lists are hundreds of rows
// long so that they spread over several statements, and some rows are left out of them to show
// that nothing else is touched.
class PruebaActualizacionPorLotes : public QObject
{
    Q_OBJECT

private:
    // Must be destroyed before the next init, because the rows of one test function all use the
    // same database name.
    std::unique_ptr<BaseDePrueba> m_db;

private Q_SLOTS:
    // Qt Test calls this before each data row, not once per function, so no row sees the updates
    // of another.
    void init()
    {
        // The name comes from the running function, in lower case: PrimeraFilaGana gives
        // prueba_lotes_primerafilagana.
        m_db = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_lotes_")
                                              + QString::fromLatin1(QTest::currentTestFunction()).toLower());
        // seq_1_to_450 is not a table of the schema: MariaDB's sequence engine makes it up, with a
        // column seq from 1 to 450.
        QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO clientes (Clave, Nombre) SELECT CONCAT('K', seq), 'sin cambio' "
                                             "FROM seq_1_to_450")));
    }
    void cleanup() { m_db.reset(); }

    // The first row of a key wins, wherever the rows of a statement end; the table
    // compares the keys (case and trailing blanks do not count).
    void PrimeraFilaGana_data()
    {
        QTest::addColumn<QStringList>("claves");      // one row each, value "v<position>"
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("intacta");         // a key no row names
        QStringList muchas;
        // Keys count from 1 and positions from 0, so K449 is at position 448 and its new value is
        // "v448".
        for (int i = 1; i <= 450; ++i)
            muchas << QStringLiteral("K%1").arg(i);
        QStringList repetida = muchas;
        // Takes the place of K301, which no row names any more; that is why K301 is the untouched
        // key of this case.
        repetida[300] = QStringLiteral("K1");
        // Equal to K1 only by the rules of the table. Looking for repeated keys by comparing the
        // strings here would miss it, and "v449" could overwrite "v0".
        repetida[449] = QStringLiteral("k1 ");
        QTest::newRow("cada clave una vez") << muchas.mid(0, 449) << QStringLiteral("K449") << QStringLiteral("v448")
                                            << QStringLiteral("K450");
        // K1 comes at positions 0, 300 and 449. The later ones are meant to fall in other
        // statements, so the winner has to be remembered from one statement to the next.
        QTest::newRow("repetida en otros tramos") << repetida << QStringLiteral("K1") << QStringLiteral("v0")
                                                  << QStringLiteral("K301");
        // Written as k2 first and K2 second, so the first row must find the stored K2 in spite of
        // the case, and then keep it.
        QTest::newRow("repetida en el mismo tramo") << QStringList{QStringLiteral("k2"), QStringLiteral("K2")}
                                                    << QStringLiteral("K2") << QStringLiteral("v0") << QStringLiteral("K3");
    }
    // Gives each key the value "v" plus its position, so the name read back tells which row won.
    void PrimeraFilaGana()
    {
        QFETCH(QStringList, claves);
        QFETCH(QString, clave);
        QFETCH(QString, nombre);
        QFETCH(QString, intacta);
        QList<QVariantList> filas;
        for (int i = 0; i < claves.size(); ++i)
            filas << QVariantList{claves[i], QStringLiteral("v%1").arg(i)};
        // The columns listed here must be in the order of the values that follow the key in each
        // row.
        ActualizacionPorLotes actualiza(m_db->Conexion(), QStringLiteral("clientes"), QStringLiteral("Clave"), {QStringLiteral("Nombre")});
        QVERIFY2(actualiza.Actualiza(filas), qPrintable(actualiza.Error()));
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Nombre FROM clientes WHERE Clave = ?"), {clave}).toString(), nombre);
        // Guards against an update that reaches too far, such as one writing null or a neighbour's
        // value to keys not in the list.
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Nombre FROM clientes WHERE Clave = ?"), {intacta}).toString(),
                 QStringLiteral("sin cambio"));
    }

    // The same with a whole-number key, which the rows are joined by.
    void PrimeraFilaGanaConClaveEntera_data()
    {
        QTest::addColumn<QList<int>>("ids");   // one row each, value "v<position>"
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("intacta");
        QList<int> muchas;
        for (int i = 1; i <= 1200; ++i)
            muchas << i;
        // Ids 901 and 1200 give way to repeats of 1, at positions 900 and 1199. Id 901 is then the
        // one checked as untouched.
        QList<int> repetida = muchas;
        repetida[900] = 1;
        repetida[1199] = 1;
        QTest::newRow("cada clave una vez") << muchas << 1199 << QStringLiteral("v1198") << 1201;
        QTest::newRow("repetida en otros tramos") << repetida << 1 << QStringLiteral("v0") << 901;
        QTest::newRow("repetida en el mismo tramo") << QList<int>{2, 2} << 2 << QStringLiteral("v0") << 3;
    }
    void PrimeraFilaGanaConClaveEntera()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, id);
        QFETCH(QString, nombre);
        QFETCH(int, intacta);
        // The table has 1300 invoices and the longest list 1200 rows, so id 1201 exists and can be
        // checked as untouched.
        QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO facturas (Id, Nombre) SELECT seq, 'sin cambio' FROM seq_1_to_1300")));
        QList<QVariantList> filas;
        for (int i = 0; i < ids.size(); ++i)
            filas << QVariantList{ids[i], QStringLiteral("v%1").arg(i)};
        ActualizacionPorLotes actualiza(m_db->Conexion(), QStringLiteral("facturas"), QStringLiteral("Id"), {QStringLiteral("Nombre")});
        QVERIFY2(actualiza.Actualiza(filas), qPrintable(actualiza.Error()));
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Nombre FROM facturas WHERE Id = ?"), {id}).toString(), nombre);
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Nombre FROM facturas WHERE Id = ?"), {intacta}).toString(),
                 QStringLiteral("sin cambio"));
    }

    // The refused row is named by its place in the list given, repeated keys included.
    void FilaRechazadaConClaveEntera()
    {
        QVERIFY(m_db->Ejecuta(QStringLiteral("INSERT INTO facturas (Id, Nombre) SELECT seq, 'sin cambio' FROM seq_1_to_400")));
        // The trigger makes the server refuse just one row, id 250, in the middle of a statement
        // that updates many.
        QVERIFY(m_db->Ejecuta(QStringLiteral("CREATE TRIGGER factura_cerrada BEFORE UPDATE ON facturas FOR EACH ROW "
                                             "IF NEW.Id = 250 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'factura cerrada'; END IF")));
        QList<QVariantList> filas;
        // The extra row goes in after id 100, at position 100, and moves the later ids one place:
        // id 101 is at 101 and id 250 at 250. Without it id 250 would be at 249, so a count that
        // skipped repeated keys would give the wrong row.
        for (int i = 1; i <= 400; ++i) {
            filas << QVariantList{i, QStringLiteral("nueva")};
            if (i == 100)
                filas << QVariantList{3, QStringLiteral("repetida")};
        }
        ActualizacionPorLotes actualiza(m_db->Conexion(), QStringLiteral("facturas"), QStringLiteral("Id"), {QStringLiteral("Nombre")});
        QVERIFY(!actualiza.Actualiza(filas));
        QCOMPARE(actualiza.FilaFallida(), 250);
        QVERIFY2(actualiza.Error().contains(QStringLiteral("factura cerrada")), qPrintable(actualiza.Error()));
    }

    // The same refusal with text keys and no repeats: K250 is the 250th row, which is position 249
    // counting from 0.
    void FilaRechazada()
    {
        QVERIFY(m_db->Ejecuta(QStringLiteral("CREATE TRIGGER cliente_cerrado BEFORE UPDATE ON clientes FOR EACH ROW "
                                             "IF NEW.Clave = 'K250' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'cliente cerrado'; END IF")));
        QList<QVariantList> filas;
        for (int i = 1; i <= 400; ++i)
            filas << QVariantList{QStringLiteral("K%1").arg(i), QStringLiteral("nuevo")};
        ActualizacionPorLotes actualiza(m_db->Conexion(), QStringLiteral("clientes"), QStringLiteral("Clave"), {QStringLiteral("Nombre")});
        QVERIFY(!actualiza.Actualiza(filas));
        QCOMPARE(actualiza.FilaFallida(), 249);
        QVERIFY2(actualiza.Error().contains(QStringLiteral("cliente cerrado")), qPrintable(actualiza.Error()));
    }

    void ColumnaInexistente()
    {
        // The name closes the backtick quoting and goes on with more SQL. It has to be compared
        // with the real columns of the table before it becomes part of a statement.
        ActualizacionPorLotes actualiza(m_db->Conexion(), QStringLiteral("clientes"), QStringLiteral("Clave"),
                                        {QStringLiteral("Nombre`=1; DROP TABLE cxc; --")});
        QVERIFY(!actualiza.Actualiza({{QStringLiteral("K1"), QStringLiteral("x")}}));
        QVERIFY2(actualiza.Error().contains(QStringLiteral("no tiene la columna")), qPrintable(actualiza.Error()));
        QCOMPARE(m_db->Cuenta(QStringLiteral("cxc")), 0);
        // All 450 names are as they were, K1 included, so the refusal came before any row was
        // written.
        QCOMPARE(m_db->Cuenta(QStringLiteral("clientes"), QStringLiteral("Nombre = 'sin cambio'")), 450);
    }
};

QTEST_GUILESS_MAIN(PruebaActualizacionPorLotes)
#include "PruebaActualizacionPorLotes.moc"
