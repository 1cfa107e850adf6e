// Many rows updated by key with few statements, on the test server.
#include "ActualizacionPorLotes.h"
#include "SoportePruebas.h"

#include <QTest>
#include <memory>

class PruebaActualizacionPorLotes : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BaseDePrueba> m_db;

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_lotes_")
                                              + QString::fromLatin1(QTest::currentTestFunction()).toLower());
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
        for (int i = 1; i <= 450; ++i)
            muchas << QStringLiteral("K%1").arg(i);
        QStringList repetida = muchas;
        repetida[300] = QStringLiteral("K1");
        repetida[449] = QStringLiteral("k1 ");
        QTest::newRow("cada clave una vez") << muchas.mid(0, 449) << QStringLiteral("K449") << QStringLiteral("v448")
                                            << QStringLiteral("K450");
        QTest::newRow("repetida en otros tramos") << repetida << QStringLiteral("K1") << QStringLiteral("v0")
                                                  << QStringLiteral("K301");
        QTest::newRow("repetida en el mismo tramo") << QStringList{QStringLiteral("k2"), QStringLiteral("K2")}
                                                    << QStringLiteral("K2") << QStringLiteral("v0") << QStringLiteral("K3");
    }
    void PrimeraFilaGana()
    {
        QFETCH(QStringList, claves);
        QFETCH(QString, clave);
        QFETCH(QString, nombre);
        QFETCH(QString, intacta);
        QList<QVariantList> filas;
        for (int i = 0; i < claves.size(); ++i)
            filas << QVariantList{claves[i], QStringLiteral("v%1").arg(i)};
        ActualizacionPorLotes actualiza(m_db->Conexion(), QStringLiteral("clientes"), QStringLiteral("Clave"), {QStringLiteral("Nombre")});
        QVERIFY2(actualiza.Actualiza(filas), qPrintable(actualiza.Error()));
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Nombre FROM clientes WHERE Clave = ?"), {clave}).toString(), nombre);
        QCOMPARE(m_db->Valor(QStringLiteral("SELECT Nombre FROM clientes WHERE Clave = ?"), {intacta}).toString(),
                 QStringLiteral("sin cambio"));
    }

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
        ActualizacionPorLotes actualiza(m_db->Conexion(), QStringLiteral("clientes"), QStringLiteral("Clave"),
                                        {QStringLiteral("Nombre`=1; DROP TABLE cxc; --")});
        QVERIFY(!actualiza.Actualiza({{QStringLiteral("K1"), QStringLiteral("x")}}));
        QVERIFY2(actualiza.Error().contains(QStringLiteral("no tiene la columna")), qPrintable(actualiza.Error()));
        QCOMPARE(m_db->Cuenta(QStringLiteral("cxc")), 0);
        QCOMPARE(m_db->Cuenta(QStringLiteral("clientes"), QStringLiteral("Nombre = 'sin cambio'")), 450);
    }
};

QTEST_GUILESS_MAIN(PruebaActualizacionPorLotes)
#include "PruebaActualizacionPorLotes.moc"
