// Numbers and dates in the regional forms, and the keyboard rules of the entry boxes.
#include "SoportePruebas.h"
#include "libRQCM.h"

#include <QDate>
#include <QLocale>
#include <QTest>

// Checks, without a window, how libRQCM reads numbers, writes dates and answers keys. A method
// ending in _data() fills a table, and the method of the same name runs once per row and fetches
// the columns by their text names, so both have to change together. The expected values hold for
// the region set in initTestCase(); the one test that switches it sets it back. Registering Accion
// as a metatype lets it be a column of those tables.
Q_DECLARE_METATYPE(libRQCM::Accion)

class PruebaLibRQCM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the tests: the decimal sign and the date form follow the default QLocale, so the
    // expected values below hold only after this call.
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void RqVal_data();
    void RqVal();
    void RqValSigueLaRegion();
    void FechaSQL_data();
    void FechaSQL();
    void MascaraYFormatoDeFecha();
    void Enter_data();
    void Enter();
    void Teclas_data();
    void Teclas();
};

void PruebaLibRQCM::RqVal_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("numero");
    QTest::newRow("vacío") << "" << 0.0;
    QTest::newRow("solo blancos") << "   " << 0.0;
    // Reading stops at the first character that cannot continue the number and keeps what it has:
    // 12abc gives 12, and abc, with nothing read, gives 0 instead of an error.
    QTest::newRow("número y letras") << "12abc" << 12.0;
    QTest::newRow("blanco inicial y decimales") << " 3.5" << 3.5;
    QTest::newRow("negativo") << "-2" << -2.0;
    QTest::newRow("ceros a la izquierda") << "00123" << 123.0;
    QTest::newRow("letras") << "abc" << 0.0;
    QTest::newRow("signo más") << "+7" << 7.0;
    QTest::newRow("solo decimales") << ".25" << 0.25;
    // The comma stops the reading here, so 1,5 gives 1; under Spain's region RqValSigueLaRegion()
    // gets 1.5 from the same text.
    QTest::newRow("coma no es decimal en es_MX") << "1,5" << 1.0;
    QTest::newRow("unidad después") << "3306 puerto" << 3306.0;
    QTest::newRow("signo solo") << "-" << 0.0;
}

void PruebaLibRQCM::RqVal()
{
    QFETCH(QString, texto);
    QFETCH(double, numero);
    QCOMPARE(libRQCM::rqVal(texto), numero);
}

void PruebaLibRQCM::RqValSigueLaRegion()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    const double conComa = libRQCM::rqVal("1,5");
    const double conPunto = libRQCM::rqVal("1.5");
    // The region goes back before the comparisons, because a QCOMPARE that fails returns at once
    // and would leave Spain's region set for the tests that follow.
    SoportePruebas::FijaRegion();
    QCOMPARE(conComa, 1.5);
    QCOMPARE(conPunto, 1.0);
}

void PruebaLibRQCM::FechaSQL_data()
{
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<QString>("texto");
    QTest::newRow("octubre") << QDate(2013, 10, 8) << "2013-10-08";
    QTest::newRow("enero") << QDate(1999, 1, 2) << "1999-01-02";
    QTest::newRow("bisiesto") << QDate(2024, 2, 29) << "2024-02-29";
}

void PruebaLibRQCM::FechaSQL()
{
    QFETCH(QDate, fecha);
    QFETCH(QString, texto);
    QCOMPARE(libRQCM::FechaSQL(fecha), texto);
}

void PruebaLibRQCM::MascaraYFormatoDeFecha()
{
    QCOMPARE(libRQCM::FormatoFecha(), QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(libRQCM::MascaraFecha(), QStringLiteral("99/99/9999;_"));

    // Today, written in the box's own form, fits the mask and reads back as today.
    const QDate hoy = QDate::currentDate();
    const QString texto = QLocale().toString(hoy, libRQCM::FormatoFecha());
    // The part of the mask before the semicolon, 99/99/9999, has ten places, as many as a date
    // such as 02/01/1999; the rest only names the blank character.
    QCOMPARE(texto.size(), libRQCM::MascaraFecha().section(QLatin1Char(';'), 0, 0).size());
    QCOMPARE(QLocale().toDate(texto, libRQCM::FormatoFecha()), hoy);
    // The regional short form itself has a two-digit year; the box keeps all four.
    QVERIFY(!QLocale().dateFormat(QLocale::ShortFormat).contains(QStringLiteral("yyyy")));
    QCOMPARE(QLocale().toString(QDate(1999, 1, 2), libRQCM::FormatoFecha()), QStringLiteral("02/01/1999"));
}

void PruebaLibRQCM::Enter_data()
{
    QTest::addColumn<QChar>("tecleado");
    QTest::addColumn<QString>("filtro");
    // What is left of the typed character: a null QChar means the key was swallowed, as Enter and
    // the characters the filter refuses are.
    QTest::addColumn<QChar>("queda");
    QTest::addColumn<libRQCM::Accion>("accion");

    const auto ninguna = libRQCM::Accion::Ninguna;
    QTest::newRow("Enter pasa al siguiente") << QChar('\r') << "" << QChar() << libRQCM::Accion::Siguiente;
    QTest::newRow("Enter con filtro") << QChar('\r') << "9" << QChar() << libRQCM::Accion::Siguiente;
    QTest::newRow("dígito con filtro 9") << QChar('7') << "9" << QChar('7') << ninguna;
    QTest::newRow("letra con filtro 9") << QChar('a') << "9" << QChar() << ninguna;
    QTest::newRow("punto con filtro 9") << QChar('.') << "9" << QChar() << ninguna;
    QTest::newRow("retroceso con filtro 9") << QChar('\b') << "9" << QChar('\b') << ninguna;
    QTest::newRow("minúscula con filtro !") << QChar('a') << "!" << QChar('A') << ninguna;
    QTest::newRow("eñe con filtro !") << QChar(u'ñ') << "!" << QChar(u'Ñ') << ninguna;
    QTest::newRow("dígito con filtro !") << QChar('5') << "!" << QChar('5') << ninguna;
    QTest::newRow("sin filtro") << QChar('a') << "" << QChar('a') << ninguna;
}

void PruebaLibRQCM::Enter()
{
    QFETCH(QChar, tecleado);
    QFETCH(QString, filtro);
    QFETCH(QChar, queda);
    QFETCH(libRQCM::Accion, accion);
    // Enter() changes the character in place, so it works on a copy and both results, the action
    // and the character, are compared.
    QChar caracter = tecleado;
    QCOMPARE(libRQCM::Enter(caracter, filtro), accion);
    QCOMPARE(caracter, queda);
}

void PruebaLibRQCM::Teclas_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("queda");
    QTest::addColumn<libRQCM::Accion>("accion");
    // A code of 0 means the key was used up to move between boxes; keys without an action keep
    // their code.
    QTest::newRow("arriba") << int(Qt::Key_Up) << 0 << libRQCM::Accion::Anterior;
    QTest::newRow("abajo") << int(Qt::Key_Down) << 0 << libRQCM::Accion::Siguiente;
    QTest::newRow("izquierda") << int(Qt::Key_Left) << int(Qt::Key_Left) << libRQCM::Accion::Ninguna;
    QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::Key_F1) << libRQCM::Accion::Ninguna;
}

void PruebaLibRQCM::Teclas()
{
    QFETCH(int, tecla);
    QFETCH(int, queda);
    QFETCH(libRQCM::Accion, accion);
    int codigo = tecla;
    QCOMPARE(libRQCM::Teclas(codigo), accion);
    QCOMPARE(codigo, queda);
}

QTEST_GUILESS_MAIN(PruebaLibRQCM)
#include "PruebaLibRQCM.moc"
