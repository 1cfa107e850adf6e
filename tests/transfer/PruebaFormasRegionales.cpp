// The regional date form fits a fixed mask and keeps the century, whatever the locale.
#include "FormasRegionales.h"

#include <QTest>

class PruebaFormasRegionales : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatoFecha_data()
    {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("texto");
        QTest::newRow("es_MX") << QLocale(QLocale::Spanish, QLocale::Mexico) << "dd/MM/yyyy" << "05/03/2026";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "MM/dd/yyyy" << "03/05/2026";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "dd.MM.yyyy" << "05.03.2026";
        QTest::newRow("C, con nombre del mes") << QLocale::c() << "dd/MM/yyyy" << "05/03/2026";
    }
    void formatoFecha()
    {
        QFETCH(QLocale, region);
        QFETCH(QString, formato);
        QFETCH(QString, texto);
        QCOMPARE(FormasRegionales::FormatoFecha(region), formato);
        const QDate fecha(2026, 3, 5);
        QCOMPARE(FormasRegionales::TextoFecha(fecha, region), texto);
        QCOMPARE(FormasRegionales::LeeFecha(texto, region), fecha);
    }
};

QTEST_GUILESS_MAIN(PruebaFormasRegionales)
#include "PruebaFormasRegionales.moc"
