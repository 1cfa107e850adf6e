// The text form of database values, and that it reads back as the same value.
#include "FormasRegionales.h"
#include "SoportePruebas.h"
#include "ValorTexto.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTime>

#include <cmath>

// Checks two conversions to text: TextoDeValor, which takes a value, its column type and
// optionally a locale, and TextoDeMomentoGuardado, which takes a date or time already held as
// stored text. Literal tables pin the exact output, and round trips read it back through QLocale
// or FormasRegionales. Qt Test runs initTestCase first, then each test, once per row where a slot
// of the same name ending in _data supplies rows. Calls without a locale expect day-first dates,
// 24-hour times and a decimal point.
class PruebaValorTexto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void Texto_data();
    void Texto();
    void RealesVuelvenAlMismoValor_data();
    void RealesVuelvenAlMismoValor();
    void FechasVuelvenAlMismoValor();
    void SeparadorDecimalRegional();
    void BytesSinFormaDeTexto();
    void MomentoGuardado_data();
    void MomentoGuardado();
    void HoraConLaFormaDeLaFechaYHora();
};

// The value and the column type are given separately because they can differ: the string "16.50"
// becomes "16.5" in a double column, while a string column keeps every character.
void PruebaValorTexto::Texto_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QMetaType>("tipo");
    QTest::addColumn<QString>("texto");

    const QMetaType decimal = QMetaType::fromType<double>();
    const QMetaType cadena = QMetaType::fromType<QString>();
    // A QVariant built from a bare type is null yet still typed. It must convert successfully to
    // empty text, not be refused.
    QTest::newRow("nulo") << QVariant(decimal) << decimal << "";
    QTest::newRow("fecha nula") << QVariant(QMetaType::fromType<QDate>()) << QMetaType::fromType<QDate>() << "";
    QTest::newRow("texto tal cual") << QVariant(" 16.50 ") << cadena << " 16.50 ";
    QTest::newRow("texto de números en columna de texto") << QVariant("0016.50") << cadena << "0016.50";
    QTest::newRow("entero") << QVariant(1523) << QMetaType::fromType<int>() << "1523";
    // This is -(2^53 + 1), which a double cannot hold: a detour through double would end in 992.
    QTest::newRow("entero negativo largo") << QVariant(qlonglong(-9007199254740993)) << QMetaType::fromType<qlonglong>()
                                           << "-9007199254740993";
    QTest::newRow("sin signo") << QVariant(qulonglong(18446744073709551615ull)) << QMetaType::fromType<qulonglong>()
                               << "18446744073709551615";
    QTest::newRow("lógico") << QVariant(true) << QMetaType::fromType<bool>() << "1";
    // Decimals arriving as strings lose the trailing zeros of the fraction, and the point too when
    // nothing follows it. Zeros of the whole part stay, so "1000.00" gives "1000".
    QTest::newRow("decimal entero") << QVariant("1000.00") << decimal << "1000";
    QTest::newRow("decimal con fracción") << QVariant("16.50") << decimal << "16.5";
    QTest::newRow("decimal negativo") << QVariant("-0.050") << decimal << "-0.05";
    QTest::newRow("decimal cero negativo") << QVariant("-0.00") << decimal << "0";
    // Nineteen significant digits are more than a double keeps, so this string must never be
    // parsed into one on the way.
    QTest::newRow("decimal exacto") << QVariant("12345678901234567.89") << decimal << "12345678901234567.89";
    QTest::newRow("doble entero") << QVariant(300.0) << decimal << "300";
    QTest::newRow("doble grande sin exponente") << QVariant(1e20) << decimal << "100000000000000000000";
    QTest::newRow("doble pequeño sin exponente") << QVariant(1.5e-7) << decimal << "0.00000015";
    // The sum is not the double nearest 0.3, so shortening it to "0.3" would read back as another
    // value.
    QTest::newRow("doble sin redondeo") << QVariant(0.1 + 0.2) << decimal << "0.30000000000000004";
    // Widened to double, 0.1f is about 0.100000001490116, so the digits must be chosen at float
    // precision.
    QTest::newRow("flotante") << QVariant(0.1f) << QMetaType::fromType<float>() << "0.1";
    QTest::newRow("fecha") << QVariant(QDate(2013, 10, 8)) << QMetaType::fromType<QDate>() << "08/10/2013";
    QTest::newRow("año de cuatro cifras") << QVariant(QDate(1999, 1, 2)) << QMetaType::fromType<QDate>() << "02/01/1999";
    // A time of exactly midnight is left out, so the text is the same as that of a plain date.
    QTest::newRow("medianoche") << QVariant(QDateTime(QDate(2013, 10, 8), QTime(0, 0)))
                                << QMetaType::fromType<QDateTime>() << "08/10/2013";
    QTest::newRow("fecha y hora") << QVariant(QDateTime(QDate(2013, 10, 8), QTime(23, 59, 1)))
                                  << QMetaType::fromType<QDateTime>() << "08/10/2013 23:59:01";
    QTest::newRow("hora") << QVariant(QTime(0, 0, 5)) << QMetaType::fromType<QTime>() << "00:00:05";
}

void PruebaValorTexto::Texto()
{
    QFETCH(QVariant, valor);
    QFETCH(QMetaType, tipo);
    QFETCH(QString, texto);
    // Starting from junk proves that the output is replaced, even when the expected text is empty.
    QString escrito = "basura";
    QVERIFY(TextoDeValor(valor, tipo, &escrito));
    QCOMPARE(escrito, texto);
}

void PruebaValorTexto::RealesVuelvenAlMismoValor_data()
{
    QTest::addColumn<double>("valor");
    QTest::newRow("tercio") << 1.0 / 3.0;
    QTest::newRow("negativo") << -1234567.125;
    QTest::newRow("máximo") << 1.7976931348623157e308;
    QTest::newRow("subnormal mínimo") << 4.9406564584124654e-324;
    QTest::newRow("pi") << M_PI;
}

void PruebaValorTexto::RealesVuelvenAlMismoValor()
{
    QFETCH(double, valor);
    QString texto;
    QVERIFY(TextoDeValor(valor, QMetaType::fromType<double>(), &texto));
    // Checked before reading back, because QLocale also accepts exponents and the round trip alone
    // would not notice one.
    QVERIFY2(!texto.contains('e') && !texto.contains(','), qPrintable(texto));
    bool ok = false;
    QCOMPARE(QLocale().toDouble(texto, &ok), valor);
    QVERIFY(ok);
}

// The moment has no milliseconds because the text stops at seconds. Day 31 cannot pass for a
// month, so swapped fields would show.
void PruebaValorTexto::FechasVuelvenAlMismoValor()
{
    const QDateTime momento(QDate(1987, 12, 31), QTime(18, 30, 45));
    QString texto;
    QVERIFY(TextoDeValor(momento, QMetaType::fromType<QDateTime>(), &texto));
    QCOMPARE(FormasRegionales::LeeFechaHora(texto), momento);
    QVERIFY(TextoDeValor(momento.date(), QMetaType::fromType<QDate>(), &texto));
    QCOMPARE(FormasRegionales::LeeFecha(texto), momento.date());
    QVERIFY(TextoDeValor(momento.time(), QMetaType::fromType<QTime>(), &texto));
    QCOMPARE(FormasRegionales::LeeHora(texto), momento.time());
}

// A decimal comma where the region has one, and never a thousands separator.
void PruebaValorTexto::SeparadorDecimalRegional()
{
    const QLocale espana(QLocale::Spanish, QLocale::Spain);
    const QMetaType decimal = QMetaType::fromType<double>();
    QString texto;
    // The incoming string uses a point whatever the locale; only the output takes the comma.
    QVERIFY(TextoDeValor("1234567.50", decimal, &texto, espana));
    QCOMPARE(texto, QString("1234567,5"));
    QVERIFY(TextoDeValor(-1234567.25, decimal, &texto, espana));
    QCOMPARE(texto, QString("-1234567,25"));
    QVERIFY(TextoDeValor(1234567, QMetaType::fromType<int>(), &texto, espana));
    QCOMPARE(texto, QString("1234567"));
}

void PruebaValorTexto::BytesSinFormaDeTexto()
{
    const QMetaType bytes = QMetaType::fromType<QByteArray>();
    QString texto = "basura";
    // The explicit length keeps the bytes from the embedded zero onwards. Refusal must also clear
    // the earlier text.
    QVERIFY(!TextoDeValor(QByteArray("\x89PNG\x00\x01", 6), bytes, &texto));
    QVERIFY(texto.isEmpty());
    // A null picture loses nothing: it travels as the empty text.
    QVERIFY(TextoDeValor(QVariant(bytes), bytes, &texto));
    QVERIFY(texto.isEmpty());
}

// An empty expected text also means that the conversion must return false.
void PruebaValorTexto::MomentoGuardado_data()
{
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("texto");
    QTest::newRow("fecha") << "2013-04-07" << "07/04/2013";
    QTest::newRow("medianoche") << "2013-04-07 00:00:00" << "07/04/2013";
    // Clocks in central Mexico jumped from 02:00 to 03:00 that night, so a local QDateTime could
    // shift this hour.
    QTest::newRow("fecha y hora") << "2013-04-07 02:30:00" << "07/04/2013 02:30:00";
    QTest::newRow("fracción de segundo") << "2013-04-07 14:05:09.250000" << "07/04/2013 14:05:09";
    QTest::newRow("hora") << "09:05:07" << "09:05:07";
    QTest::newRow("fecha cero") << "0000-00-00" << "";
    QTest::newRow("fecha y hora cero") << "0000-00-00 00:00:00" << "";
    QTest::newRow("mes cero") << "2013-00-10" << "";
    QTest::newRow("31 de febrero") << "2013-02-31" << "";
    // One invalid part rejects the whole value: the valid date is not kept on its own.
    QTest::newRow("hora 24") << "2013-02-28 24:00:00" << "";
    QTest::newRow("más de un día") << "100:00:00" << "";
    QTest::newRow("hora negativa") << "-01:00:00" << "";
    // The fraction never reaches the output, but it must still consist of digits.
    QTest::newRow("fracción que no es de cifras") << "09:05:07.x" << "";
    QTest::newRow("vacío") << "" << "";
}

// As stored, field by field: whatever the local clock does at that hour.
void PruebaValorTexto::MomentoGuardado()
{
    QFETCH(QString, guardado);
    QFETCH(QString, texto);
    QString escrito = "basura";
    QCOMPARE(TextoDeMomentoGuardado(guardado, &escrito), !texto.isEmpty());
    QCOMPARE(escrito, texto);
}

// Under a 12-hour region, a time column and the time part of a date and time in one form.
void PruebaValorTexto::HoraConLaFormaDeLaFechaYHora()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QString fechaHora;
    QString hora;
    QVERIFY(TextoDeMomentoGuardado(u"2013-04-07 14:05:09", &fechaHora, us));
    QVERIFY(TextoDeMomentoGuardado(u"14:05:09", &hora, us));
    // Without this check, a 24-hour form on both sides would satisfy the next comparison.
    QVERIFY2(hora.contains(QLatin1String("PM")), qPrintable(hora));
    // The expectation is built from the converted time, so the spacing before PM is not fixed
    // here.
    QCOMPARE(fechaHora, FormasRegionales::TextoFecha(QDate(2013, 4, 7), us) + QLatin1Char(' ') + hora);
    QCOMPARE(FormasRegionales::LeeHora(hora, us), QTime(14, 5, 9));
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PruebaValorTexto)
#include "PruebaValorTexto.moc"
