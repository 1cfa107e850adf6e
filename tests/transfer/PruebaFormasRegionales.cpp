// The regional date form fits a fixed mask and keeps the century, whatever the locale.
#include "FormasRegionales.h"

#include <QTest>

// QtTest runs each _data function first and then its namesake once per row, so the column names
// and types declared there must match the QFETCH calls. Locales are passed in explicitly, which
// keeps the results independent of the machine's settings. Expected values are literals, except in
// LecturaComoElAnalizadorDeQt, where Qt's parser works them out during the run.
class PruebaFormasRegionales : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 5 March has a one-digit day and month that differ, so a lost leading zero or a swapped order
    // shows in the text.
    void FormatoFecha_data()
    {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("texto");
        QTest::newRow("es_MX") << QLocale(QLocale::Spanish, QLocale::Mexico) << "dd/MM/yyyy" << "05/03/2026";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "MM/dd/yyyy" << "03/05/2026";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "dd.MM.yyyy" << "05.03.2026";
        // The C locale's short date spells the month as a name, yet the expected form is all
        // digits.
        QTest::newRow("C, con nombre del mes") << QLocale::c() << "dd/MM/yyyy" << "05/03/2026";
    }
    void FormatoFecha()
    {
        QFETCH(QLocale, region);
        QFETCH(QString, formato);
        QFETCH(QString, texto);
        QCOMPARE(FormasRegionales::FormatoFecha(region), formato);
        const QDate fecha(2026, 3, 5);
        QCOMPARE(FormasRegionales::TextoFecha(fecha, region), texto);
        // Reading back closes the circle: "03/05/2026" under en_US must give 5 March again, not 3
        // May.
        QCOMPARE(FormasRegionales::LeeFecha(texto, region), fecha);
    }

    // Reading must give what Qt's own parser gives for the same form, whether the
    // text is in the program's fixed form or not.
    void LecturaComoElAnalizadorDeQt_data()
    {
        // No column holds an expected result. Every year here has four digits, because for
        // two-digit years the reader departs from Qt on purpose; AnioDeDosCifras covers those.
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("texto");
        const QLocale mx(QLocale::Spanish, QLocale::Mexico);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("mx fecha") << mx << "05/03/2026";
        QTest::newRow("mx fecha y hora") << mx << "05/03/2026 19:59:34";
        QTest::newRow("mx hora") << mx << "19:59:34";
        QTest::newRow("mx un dígito") << mx << "5/3/2026";
        QTest::newRow("mx 31 de febrero") << mx << "31/02/2026";
        QTest::newRow("mx hora 24") << mx << "05/03/2026 24:00:00";
        QTest::newRow("mx minuto 60") << mx << "19:60:00";
        QTest::newRow("mx sobra texto") << mx << "05/03/2026x";
        QTest::newRow("mx sin segundos") << mx << "05/03/2026 19:59";
        QTest::newRow("mx año cero") << mx << "05/03/0000";
        // Only the text given to Qt is trimmed by the test, so this row requires the readers to
        // drop the outer blanks themselves.
        QTest::newRow("mx blancos") << mx << "  05/03/2026 19:59:34 ";
        QTest::newRow("mx otro separador") << mx << "05-03-2026";
        QTest::newRow("mx vacío") << mx << "";
        QTest::newRow("us fecha") << us << "03/05/2026";
        QTest::newRow("us hora de 12") << us << "7:59:34 PM";
        QTest::newRow("us fecha y hora de 12") << us << "03/05/2026 7:59:34 PM";
        QTest::newRow("us mes 13") << us << "13/05/2026";
        QTest::newRow("de fecha y hora") << de << "05.03.2026 19:59:34";
        QTest::newRow("C fecha y hora") << QLocale::c() << "05/03/2026 07:08:09";
    }
    void LecturaComoElAnalizadorDeQt()
    {
        QFETCH(QLocale, region);
        QFETCH(QString, texto);
        const QString limpio = texto.trimmed();
        // Tries the program's fixed form first and the locale's own short form second; the result
        // stays invalid when neither fits.
        const auto fechaQt = [&](const QString &t) {
            const QDate fecha = region.toDate(t, FormasRegionales::FormatoFecha(region));
            return fecha.isValid() ? fecha : region.toDate(t, QLocale::ShortFormat);
        };
        QTime horaQt = region.toTime(limpio, FormasRegionales::FormatoHora(region));
        if (!horaQt.isValid())
            horaQt = region.toTime(limpio, QLocale::ShortFormat);
        // A bare date does not fit the date and time form, so it falls back to midnight:
        // "05/03/2026" is expected as 5 March 2026 00:00.
        QDateTime momentoQt = region.toDateTime(limpio, FormasRegionales::FormatoFechaHora(region));
        if (!momentoQt.isValid() && fechaQt(limpio).isValid())
            momentoQt = QDateTime(fechaQt(limpio), QTime(0, 0));

        // Invalid values compare equal, so for impossible input such as "31/02/2026" these checks
        // require the reader to refuse it too.
        QCOMPARE(FormasRegionales::LeeFecha(texto, region), fechaQt(limpio));
        QCOMPARE(FormasRegionales::LeeHora(texto, region), horaQt);
        QCOMPARE(FormasRegionales::LeeFechaHora(texto, region), momentoQt);
    }

    // Files of older installations write the short form's two-digit year: it is read
    // in 1930-2029, as Windows reads it, not in Qt's 1900-1999.
    void AnioDeDosCifras_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDateTime>("momento");
        QTest::newRow("13") << "01/03/13" << QDateTime(QDate(2013, 3, 1), QTime(0, 0));
        QTest::newRow("29, último del siglo nuevo") << "31/12/29" << QDateTime(QDate(2029, 12, 31), QTime(0, 0));
        QTest::newRow("30, primero del siglo viejo") << "01/01/30" << QDateTime(QDate(1930, 1, 1), QTime(0, 0));
        QTest::newRow("99") << "15/06/99" << QDateTime(QDate(1999, 6, 15), QTime(0, 0));
        QTest::newRow("con hora") << "01/03/13 09:05:00" << QDateTime(QDate(2013, 3, 1), QTime(9, 5));
        // 1900 had no 29 February, 2000 had.
        QTest::newRow("29 de febrero de 2000") << "29/02/00" << QDateTime(QDate(2000, 2, 29), QTime(0, 0));
        // Parsing the year as 1900 and adding a century afterwards would fail here, since the day
        // is already lost before the shift.
        QTest::newRow("29 de febrero de 2000, con hora") << "29/02/00 23:59:59"
                                                         << QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59));
        QTest::newRow("29 de febrero de 2024") << "29/02/24" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        // An empty QDateTime marks text that must be refused: 2001 is not a leap year, so the day
        // must not roll over to 1 March.
        QTest::newRow("29 de febrero de 2001, que no existe") << "29/02/01" << QDateTime();
        QTest::newRow("29 de febrero de 1930, que no existe") << "29/02/30" << QDateTime();
        QTest::newRow("30 de febrero") << "30/02/00" << QDateTime();
    }
    void AnioDeDosCifras()
    {
        QFETCH(QString, texto);
        QFETCH(QDateTime, momento);
        const QLocale mx(QLocale::Spanish, QLocale::Mexico);
        QCOMPARE(FormasRegionales::LeeFechaHora(texto, mx), momento);
        // LeeFecha is checked only where the text is a date alone, which in these rows means a
        // midnight result; "01/03/13 09:05:00" is left to LeeFechaHora. Refused text must fail in
        // both readers.
        if (!momento.isValid())
            QVERIFY(!FormasRegionales::LeeFecha(texto, mx).isValid());
        else if (momento.time() == QTime(0, 0))
            QCOMPARE(FormasRegionales::LeeFecha(texto, mx), momento.date());
    }

    void LecturaDeLasFormasDelArchivo()
    {
        const QLocale mx(QLocale::Spanish, QLocale::Mexico);
        // Day comes first in es_MX, so "02/01/2023" is 2 January, not 1 February.
        QCOMPARE(FormasRegionales::LeeFechaHora(QStringLiteral("02/01/2023 19:59:34"), mx),
                 QDateTime(QDate(2023, 1, 2), QTime(19, 59, 34)));
        QCOMPARE(FormasRegionales::LeeFechaHora(QStringLiteral("02/01/2023"), mx), QDateTime(QDate(2023, 1, 2), QTime(0, 0)));
        QCOMPARE(FormasRegionales::LeeHora(QStringLiteral("00:00:01"), mx), QTime(0, 0, 1));
        // The same day is refused in 2023 and accepted in 2024, a leap year.
        QVERIFY(!FormasRegionales::LeeFecha(QStringLiteral("29/02/2023"), mx).isValid());
        QCOMPARE(FormasRegionales::LeeFecha(QStringLiteral("29/02/2024"), mx), QDate(2024, 2, 29));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PruebaFormasRegionales)
#include "PruebaFormasRegionales.moc"
