// The hidden maintenance command: emptying the four sale tables of "datos3".
// Only this test uses that database.
#include "ProgramaDePrueba.h"

#include "MsgBoxSkn.h"
#include "SoportePruebas.h"
#include "frmInicial.h"

#include <QLabel>
#include <QtTest>
#include <memory>

namespace {
// The order matters: Cuentas() gives its numbers in this order, and the expected lists, such as 2,
// 3, 2, 3, are compared by position.
const QStringList tablas = {QStringLiteral("facturas"), QStringLiteral("facturasdetalle"), QStringLiteral("remisiones"),
                            QStringLiteral("remisionesdetalle")};
}

class PruebaMantenimiento : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BaseDePrueba> m_principal;
    std::unique_ptr<BaseDePrueba> m_datos3;

    void Llena()
    {
        for (const QString &encabezado : {QStringLiteral("facturas"), QStringLiteral("remisiones")}) {
            // Two rows per header table and three per detail table, so the counts also tell which
            // kind of table was emptied.
            QVERIFY(m_datos3->Ejecuta(QStringLiteral("INSERT INTO %1 (Factura, Serie) VALUES (1, 'A'), (2, 'A')").arg(encabezado)));
            QVERIFY(m_datos3->Ejecuta(QStringLiteral("INSERT INTO %1detalle (ID, Partida) VALUES (1, 1), (1, 2), (2, 1)").arg(encabezado)));
        }
    }

    QList<qlonglong> Cuentas() const
    {
        QList<qlonglong> cuentas;
        for (const QString &tabla : tablas)
            cuentas << m_datos3->Cuenta(tabla);
        return cuentas;
    }

private Q_SLOTS:
    void initTestCase()
    {
        SoportePruebas::FijaRegion();
        m_principal = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_mantenimiento"));
        // The name is fixed by the program, whose command addresses datos3 directly whatever
        // database it has open. The separate main database lets a test see that the program stays
        // connected to its own.
        m_datos3 = std::make_unique<BaseDePrueba>(QStringLiteral("datos3"));
    }

    void cleanupTestCase()
    {
        m_datos3.reset();
        m_principal.reset();
    }

    void Borrado_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<bool>("borra");
        QTest::newRow("Sí") << int(MsgBoxSkn::Si) << true;
        QTest::newRow("No") << int(MsgBoxSkn::No) << false;
        // Pressing Enter takes the default button, and for this question that must leave the
        // tables as they are.
        QTest::newRow("Enter es No") << 0 << false;
    }

    void Borrado()
    {
        QFETCH(int, respuesta);
        QFETCH(bool, borra);
        // The databases last for the whole class, so rows left by an earlier case, such as one
        // answered No, are cleared before filling; otherwise the counts would add up.
        for (const QString &tabla : tablas)
            QVERIFY(m_datos3->Ejecuta(QStringLiteral("TRUNCATE TABLE %1").arg(tabla)));
        Llena();
        ProgramaDePrueba programa(m_principal->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        QVERIFY(ventana.cnnBdD.isOpen());
        // The answer has to be ready before the double click, because the question is asked while
        // that click is being handled.
        MsgBoxSkn::PreparaRespuestas({respuesta});

        QTest::mouseDClick(ventana.lblMuestra, Qt::LeftButton);

        const QList<MsgBoxSkn::Registro> cajas = MsgBoxSkn::Registrados();
        QVERIFY(!cajas.isEmpty());
        QCOMPARE(cajas.first().mensaje, QStringLiteral("¿Borro to'o?"));
        QCOMPARE(cajas.first().titulo, QStringLiteral("Borrar"));
        QCOMPARE(cajas.first().botones, 36 + 256);
        QCOMPARE(Cuentas(), borra ? (QList<qlonglong>{0, 0, 0, 0}) : (QList<qlonglong>{2, 3, 2, 3}));
        QCOMPARE(cajas.size(), borra ? 2 : 1);
        if (borra) {
            QCOMPARE(cajas.at(1).mensaje, QStringLiteral("Pos ya"));
            QCOMPARE(cajas.at(1).botones, 0);
            QVERIFY(cajas.at(1).sistema);
            QCOMPARE(cajas.at(1).titulo, QCoreApplication::applicationName());
        }
        // The program's own database is not touched.
        QCOMPARE(ventana.cnnBdD.databaseName(), m_principal->Nombre());
    }

    void ParaEnElPrimerComandoQueFalla()
    {
        for (const QString &tabla : tablas)
            QVERIFY(m_datos3->Ejecuta(QStringLiteral("TRUNCATE TABLE %1").arg(tabla)));
        Llena();
        // Renaming makes the third command fail while keeping the table's rows, so they can still
        // be counted afterwards.
        QVERIFY(m_datos3->Ejecuta(QStringLiteral("RENAME TABLE remisiones TO remisiones_aparte")));
        ProgramaDePrueba programa(m_principal->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si});

        QTest::mouseDClick(ventana.lblMuestra, Qt::LeftButton);

        const QList<MsgBoxSkn::Registro> cajas = MsgBoxSkn::Registrados();
        // The name is restored before the comparisons, because a failed one leaves the test at
        // once and the table would stay renamed for the rest. Cuentas() also needs it under its
        // usual name.
        QVERIFY(m_datos3->Ejecuta(QStringLiteral("RENAME TABLE remisiones_aparte TO remisiones")));
        QCOMPARE(cajas.size(), 2);
        QVERIFY2(cajas.at(1).mensaje.contains(QStringLiteral("Truncate table datos3.remisiones")), qPrintable(cajas.at(1).mensaje));
        QVERIFY2(cajas.at(1).mensaje.contains(QStringLiteral("remisiones")) && cajas.at(1).mensaje.contains(QStringLiteral("exist")),
                 qPrintable(cajas.at(1).mensaje));
        QCOMPARE(cajas.at(1).botones, 16);
        // What ran before the failure stays done; what follows it is not run.
        QCOMPARE(Cuentas(), (QList<qlonglong>{0, 0, 2, 3}));
    }
};

QTEST_MAIN(PruebaMantenimiento)
#include "PruebaMantenimiento.moc"
