// Exact decimal amounts: reading database values, sums, and the text of the total.
#include "CantidadExacta.h"

#include <QTest>

// Checks a decimal amount that is read from a database value, added without rounding and written
// back as text or as a double. Reading and adding both give an optional, which is empty when the
// value is not a number or needs more than 18 digits, so the tests look at that before they use
// the result. The text is always in its shortest form, which lets one string stand for each
// amount. No state is shared between the tests and no server is needed.
class PruebaCantidadExacta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Where the second column is false the third is not looked at, so it is left empty.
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
        // A double is read through its short decimal form: the stored binary value is slightly
        // more than 0.1, and its full expansion would be far too long.
        QTest::newRow("double") << QVariant(0.1) << true << QStringLiteral("0.1");
        QTest::newRow("exponente") << QVariant(QStringLiteral("1.5e3")) << true << QStringLiteral("1500");
        // Null is refused, not read as zero, so a missing amount cannot slip into a total.
        QTest::newRow("nulo") << QVariant() << false << QString();
        QTest::newRow("texto") << QVariant(QStringLiteral("doce")) << false << QString();
        // Nineteen digits, one more than an amount can hold.
        QTest::newRow("demasiados dígitos") << QVariant(QStringLiteral("1234567890123456789")) << false << QString();
        QTest::newRow("blancos") << QVariant(QStringLiteral("  7.50 ")) << true << QStringLiteral("7.5");
        QTest::newRow("signo más") << QVariant(QStringLiteral("+3")) << true << QStringLiteral("3");
        QTest::newRow("sin enteros") << QVariant(QStringLiteral("-.5")) << true << QStringLiteral("-0.5");
        QTest::newRow("sin decimales") << QVariant(QStringLiteral("5.")) << true << QStringLiteral("5");
        QTest::newRow("ceros a los lados") << QVariant(QStringLiteral("000120.4500")) << true << QStringLiteral("120.45");
        // Zero has no sign: "-0.00" and "0.00" must give the same text.
        QTest::newRow("cero negativo") << QVariant(QStringLiteral("-0.00")) << true << QStringLiteral("0");
        QTest::newRow("exponente negativo") << QVariant(QStringLiteral("2.5E-1")) << true << QStringLiteral("0.25");
        QTest::newRow("exponente con signo") << QVariant(QStringLiteral("1.20e+2")) << true << QStringLiteral("120");
        // The limit counts the digits after the exponent is applied: a 1 and 17 zeros make 18,
        // while 1e18 in the next row makes 19.
        QTest::newRow("dieciocho cifras por exponente") << QVariant(QStringLiteral("1e17")) << true
                                                        << QStringLiteral("100000000000000000");
        QTest::newRow("diecinueve cifras por exponente") << QVariant(QStringLiteral("1e18")) << false << QString();
        // Zero stays zero under any exponent that can be read, so this one passes although 1e9999
        // would be far too large. An exponent of five digits is refused in a later row.
        QTest::newRow("cero con exponente grande") << QVariant(QStringLiteral("0e9999")) << true << QStringLiteral("0");
        // The last decimal place that can be held; one more zero before the 1, as in the next row,
        // is refused and not rounded to zero.
        QTest::newRow("dieciocho decimales") << QVariant(QStringLiteral("0.000000000000000001")) << true
                                             << QStringLiteral("0.000000000000000001");
        QTest::newRow("diecinueve decimales") << QVariant(QStringLiteral("0.0000000000000000001")) << false << QString();
        QTest::newRow("exponente sin cifras") << QVariant(QStringLiteral("1e")) << false << QString();
        QTest::newRow("exponente de cinco cifras") << QVariant(QStringLiteral("1e10000")) << false << QString();
        QTest::newRow("dos puntos") << QVariant(QStringLiteral("1.2.3")) << false << QString();
        QTest::newRow("solo el signo") << QVariant(QStringLiteral("-")) << false << QString();
        QTest::newRow("solo el punto") << QVariant(QStringLiteral(".")) << false << QString();
        QTest::newRow("vacío") << QVariant(QStringLiteral("")) << false << QString();
        // These are digits to Unicode, and QChar::isDigit accepts them, so reading has to compare
        // with '0' to '9'.
        QTest::newRow("cifras arábigo-índicas") << QVariant(QStringLiteral("\u0661\u0662")) << false << QString();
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

    // The sums mix scales and signs: 1.005 and 2.5 have to be brought to thousandths, 1005 + 2500
    // = 3505, before they can be added.
    void Suma_data()
    {
        QTest::addColumn<QStringList>("sumandos");
        QTest::addColumn<QString>("total");
        QTest::newRow("factura") << QStringList{QStringLiteral("100.00"), QStringLiteral("16.00"), QStringLiteral("0.00")}
                                 << QStringLiteral("116");
        // The same sum in doubles gives 0.30000000000000004.
        QTest::newRow("sin error de double")
            << QStringList{QStringLiteral("0.10"), QStringLiteral("0.20")} << QStringLiteral("0.3");
        QTest::newRow("escalas distintas")
            << QStringList{QStringLiteral("1.005"), QStringLiteral("2.5")} << QStringLiteral("3.505");
        QTest::newRow("con negativos") << QStringList{QStringLiteral("10"), QStringLiteral("-10.01")}
                                       << QStringLiteral("-0.01");
    }
    // Adds one by one from a default amount, which has to be zero. Both optionals are opened
    // without a check, so a row here must hold readable amounts whose sum fits.
    void Suma()
    {
        QFETCH(QStringList, sumandos);
        QFETCH(QString, total);
        CantidadExacta suma;
        for (const QString &sumando : sumandos)
            suma = *suma.Suma(*CantidadExacta::De(sumando));
        QCOMPARE(suma.Texto(), total);
    }

    // The limit is 18 digits, not the size of a 64-bit integer: twice this number is
    // 1999999999999999998, which a 64-bit integer holds but which has 19 digits.
    void DesbordeSeRechaza()
    {
        const auto grande = CantidadExacta::De(QStringLiteral("999999999999999999"));
        QVERIFY(grande);
        QVERIFY(!grande->Suma(*grande));
        // Each amount fits, but tenths are needed for both: 15 + 999999999999999990 =
        // 1000000000000000005 has 19 digits. The sum is refused, not rounded.
        QVERIFY(!CantidadExacta::De(QStringLiteral("1.5"))->Suma(*CantidadExacta::De(QStringLiteral("99999999999999999"))));
    }

    // As a double, an amount is its text read as a number, to the last bit.
    void ComoDouble_data()
    {
        QTest::addColumn<QString>("valor");
        // Includes values whose digits do not fit in the 53 bits of a double, such as
        // 9007199254740993, which is 2^53 + 1. Turning the digits into a double and then dividing
        // by a power of ten would round twice there and could miss by one bit.
        for (const char *valor : {"116", "0.1", "0.3", "-0.25", "1234567890.12", "-98765.4321", "0.000000000000000001",
                                  "9007199254740993", "999999999999999999", "-123456789012345.678"})
            QTest::newRow(valor) << QString::fromLatin1(valor);
    }
    void ComoDouble()
    {
        QFETCH(QString, valor);
        const CantidadExacta cantidad = *CantidadExacta::De(valor);
        const double esperado = cantidad.Texto().toDouble();
        // Compared with == because QCOMPARE allows a small difference between doubles. Seventeen
        // digits in the message are enough to tell any two doubles apart.
        QVERIFY2(cantidad.ADouble() == esperado, qPrintable(QString::number(cantidad.ADouble(), 'g', 17)));
    }

    // With 15 digits the integers come first: 13 of them leave room for two decimals, so .456
    // becomes .46.
    void CifrasSignificativas_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("cabe") << QStringLiteral("123456789012.34") << QStringLiteral("123456789012.34");
        QTest::newRow("redondea decimales") << QStringLiteral("1234567890123.456") << QStringLiteral("1234567890123.46");
        // Sixteen digits cut to fifteen leave one decimal; .99 rounds up to the next unit, the
        // carry runs through all the nines, and the number gains a digit.
        QTest::newRow("redondea hacia arriba") << QStringLiteral("99999999999999.99") << QStringLiteral("100000000000000");
        // An exact half below zero: .455 becomes .46, away from zero.
        QTest::newRow("negativo") << QStringLiteral("-1234567890123.455") << QStringLiteral("-1234567890123.46");
        // More than 15 integer digits: the last two, 67, are rounded and replaced by zeros, so the
        // size of the number is kept.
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
