// Exact decimal amounts: reading database values, sums, and the text of the total.
#include "CantidadExacta.h"

#include <QTest>

class PruebaCantidadExacta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void Lectura_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("texto");
        QTest::newRow("decimal con ceros") << QVariant(QStringLiteral("116.00")) << true << QStringLiteral("116");
        QTest::newRow("medio") << QVariant(QStringLiteral("16.50")) << true << QStringLiteral("16.5");
        QTest::newRow("negativo menor que uno") << QVariant(QStringLiteral("-0.25")) << true << QStringLiteral("-0.25");
        QTest::newRow("cero") << QVariant(QStringLiteral("0.00")) << true << QStringLiteral("0");
        QTest::newRow("entero") << QVariant(42) << true << QStringLiteral("42");
        QTest::newRow("double") << QVariant(0.1) << true << QStringLiteral("0.1");
        QTest::newRow("exponente") << QVariant(QStringLiteral("1.5e3")) << true << QStringLiteral("1500");
        QTest::newRow("nulo") << QVariant() << false << QString();
        QTest::newRow("texto") << QVariant(QStringLiteral("doce")) << false << QString();
        QTest::newRow("demasiados dígitos") << QVariant(QStringLiteral("1234567890123456789")) << false << QString();
    }
    void Lectura()
    {
        QFETCH(QVariant, valor);
        QFETCH(bool, valida);
        QFETCH(QString, texto);
        const auto cantidad = CantidadExacta::De(valor);
        QCOMPARE(cantidad.has_value(), valida);
        if (cantidad)
            QCOMPARE(cantidad->Texto(), texto);
    }

    void Suma_data()
    {
        QTest::addColumn<QStringList>("sumandos");
        QTest::addColumn<QString>("total");
        QTest::newRow("factura") << QStringList{QStringLiteral("100.00"), QStringLiteral("16.00"), QStringLiteral("0.00")}
                                 << QStringLiteral("116");
        QTest::newRow("sin error de double")
            << QStringList{QStringLiteral("0.10"), QStringLiteral("0.20")} << QStringLiteral("0.3");
        QTest::newRow("escalas distintas")
            << QStringList{QStringLiteral("1.005"), QStringLiteral("2.5")} << QStringLiteral("3.505");
        QTest::newRow("con negativos") << QStringList{QStringLiteral("10"), QStringLiteral("-10.01")}
                                       << QStringLiteral("-0.01");
    }
    void Suma()
    {
        QFETCH(QStringList, sumandos);
        QFETCH(QString, total);
        CantidadExacta suma;
        for (const QString &sumando : sumandos)
            suma = *suma.Suma(*CantidadExacta::De(sumando));
        QCOMPARE(suma.Texto(), total);
    }

    void DesbordeSeRechaza()
    {
        const auto grande = CantidadExacta::De(QStringLiteral("999999999999999999"));
        QVERIFY(grande);
        QVERIFY(!grande->Suma(*grande));
        QVERIFY(!CantidadExacta::De(QStringLiteral("1.5"))->Suma(*CantidadExacta::De(QStringLiteral("99999999999999999"))));
    }

    void CifrasSignificativas_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("cabe") << QStringLiteral("123456789012.34") << QStringLiteral("123456789012.34");
        QTest::newRow("redondea decimales") << QStringLiteral("1234567890123.456") << QStringLiteral("1234567890123.46");
        QTest::newRow("redondea hacia arriba") << QStringLiteral("99999999999999.99") << QStringLiteral("100000000000000");
        QTest::newRow("negativo") << QStringLiteral("-1234567890123.455") << QStringLiteral("-1234567890123.46");
        QTest::newRow("enteros de más") << QStringLiteral("12345678901234567") << QStringLiteral("12345678901234600");
    }
    void CifrasSignificativas()
    {
        QFETCH(QString, valor);
        QFETCH(QString, texto);
        QCOMPARE(CantidadExacta::De(valor)->Texto(15), texto);
    }
};

QTEST_GUILESS_MAIN(PruebaCantidadExacta)
#include "PruebaCantidadExacta.moc"
