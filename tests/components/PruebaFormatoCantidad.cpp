// Amounts laid out by the grids' display format, with the regional separators.
#include "FormatoCantidad.h"
#include "SoportePruebas.h"

#include <QTest>

// Feeds a table of amounts and display formats, all as text, to FormateaCantidad and compares the
// resulting text. The expected strings use a comma for grouping and a point for decimals, so the
// region is set once before any row runs.
class PruebaFormatoCantidad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void Formatea_data();
    void Formatea();
};

void PruebaFormatoCantidad::Formatea_data()
{
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("esperado");

    const QString pesos = QStringLiteral("##,###,##0.00");
    QTest::newRow("millones") << "1234567.5" << pesos << "1,234,567.50";
    QTest::newRow("sin fracción") << "100" << pesos << "100.00";
    QTest::newRow("cero") << "0.00" << pesos << "0.00";
    QTest::newRow("solo fracción") << "0.05" << pesos << "0.05";
    QTest::newRow("redondea hacia arriba") << "0.005" << pesos << "0.01";
    QTest::newRow("redondea hacia abajo") << "2.3449" << pesos << "2.34";
    // The carry runs through every digit, adding a seventh whole digit and with it a second
    // separator.
    QTest::newRow("el redondeo crece un dígito") << "999999.995" << pesos << "1,000,000.00";
    QTest::newRow("sin entero, el redondeo lo crea") << ".996" << pesos << "1.00";
    QTest::newRow("negativo") << "-1234.5" << pesos << "-1,234.50";
    // The sign goes once the rounded result is zero.
    QTest::newRow("negativo que redondea a cero") << "-0.004" << pesos << "0.00";
    QTest::newRow("ceros a la izquierda") << "000012.30" << pesos << "12.30";
    // Twenty digits are more than a double can hold, so the amount must not pass through one.
    QTest::newRow("más de quince dígitos") << "123456789012345678.25" << pesos << "123,456,789,012,345,678.25";
    // Empty text stays empty instead of becoming zero, and text that is not a number comes back
    // unchanged.
    QTest::newRow("nulo") << "" << pesos << "";
    QTest::newRow("no es número") << "12a" << pesos << "12a";
    QTest::newRow("sin agrupar") << "1234.5" << "0.0" << "1234.5";
    QTest::newRow("sin decimales") << "1234.5" << "#,##0" << "1,235";
    // With no 0 before the point, a zero whole part is left out.
    QTest::newRow("sin entero obligatorio") << "0.5" << "#.00" << ".50";
}

void PruebaFormatoCantidad::Formatea()
{
    QFETCH(QString, cantidad);
    QFETCH(QString, formato);
    QFETCH(QString, esperado);
    QCOMPARE(FormateaCantidad(cantidad, formato), esperado);
}

QTEST_GUILESS_MAIN(PruebaFormatoCantidad)
#include "PruebaFormatoCantidad.moc"
