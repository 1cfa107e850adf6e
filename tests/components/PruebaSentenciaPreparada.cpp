// Statements bound through the client library: every kind of value the import binds
// comes back from the server as it went in, and the server's refusals keep their codes.
#include "ConexionPrueba.h"
#include "EsperaServidor.h"
#include "FallasServidor.h"
#include "ManejadorMysql.h"
#include "SentenciaPreparada.h"
#include "SoportePruebas.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTime>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Sends values through prepared statements and reads them back through the shared test connection,
// so a fault in binding shows as a stored value that differs. A statement goes through Prepara,
// then Asigna for its markers by zero-based index, then Ejecuta, or Envia with Termina;
// ReservaFilas comes before Asigna when EjecutaFilas is to send many rows. Qt Test runs the slots
// in the order they stand, and they share one database, so rows in valores stay for later slots
// while other tests make tables of their own. Further tests cut connections, run threads and check
// which failures count as fatal.
class PruebaSentenciaPreparada : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SoportePruebas::FijaRegion();
        m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_sentencia_preparada"), false);
        // The columns all accept NULL apart from the key, so a test can insert a single column and
        // leave the rest out. A UNIQUE column takes many NULLs, so rows without clave do not
        // collide with each other. REAL and DECIMAL are reserved words in SQL, hence the trailing
        // underscores.
        QVERIFY(m_base->Ejecuta(QStringLiteral(
            "CREATE TABLE valores (id INT AUTO_INCREMENT PRIMARY KEY, entero BIGINT, sinsigno BIGINT UNSIGNED, "
            "real_ DOUBLE, decimal_ DECIMAL(14,4), fecha DATE, hora TIME, momento DATETIME, texto TEXT, "
            "bytes BLOB, clave VARCHAR(10) UNIQUE)")));
    }

    void ValoresDeIdaYVuelta_data()
    {
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QVariant>("valor");
        // The expected value is kept apart from the bound one because its type also chooses the
        // type the value read is converted to before the comparison.
        QTest::addColumn<QVariant>("esperado");
        QTest::newRow("nulo") << "texto" << QVariant() << QVariant();
        // This is -(2^53 + 1), which a double cannot hold: a trip through floating point would
        // give back -9007199254740992.
        QTest::newRow("entero negativo") << "entero" << QVariant(qlonglong(-9007199254740993LL))
                                         << QVariant(qlonglong(-9007199254740993LL));
        QTest::newRow("int") << "entero" << QVariant(int(-7)) << QVariant(qlonglong(-7));
        // The largest 64-bit unsigned value, 2^64 - 1; sent or read as signed it would turn into
        // -1.
        QTest::newRow("sin signo grande") << "sinsigno" << QVariant(qulonglong(18446744073709551615ULL))
                                          << QVariant(qulonglong(18446744073709551615ULL));
        QTest::newRow("real") << "real_" << QVariant(0.1) << QVariant(0.1);
        // Ten digits before the point and four after fill DECIMAL(14,4) exactly, so the text must
        // return with no digit rounded or added.
        QTest::newRow("decimal como texto") << "decimal_" << QVariant(QStringLiteral("-1234567890.1235"))
                                            << QVariant(QStringLiteral("-1234567890.1235"));
        QTest::newRow("fecha") << "fecha" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
        QTest::newRow("hora") << "hora" << QVariant(QTime(23, 59, 58)) << QVariant(QTime(23, 59, 58));
        QTest::newRow("fecha y hora") << "momento" << QVariant(QDateTime(QDate(2023, 1, 2), QTime(19, 59, 34)))
                                      << QVariant(QDateTime(QDate(2023, 1, 2), QTime(19, 59, 34)));
        // The last character takes four bytes in UTF-8 and a surrogate pair in a QString, so it
        // fails wherever a three-byte character set is used on the way.
        QTest::newRow("acentos y fuera del plano básico")
            << "texto" << QVariant(QStringLiteral("Ñandú «½» \U0001F600 fin")) << QVariant(QStringLiteral("Ñandú «½» \U0001F600 fin"));
        QTest::newRow("texto vacío") << "texto" << QVariant(QString(QLatin1String(""))) << QVariant(QString(QLatin1String("")));
        // The length is given because the constructor would otherwise stop at the zero byte. The
        // byte 0xff never occurs in valid UTF-8, so the value survives only if it travels as bytes
        // and not as text.
        QTest::newRow("bytes con ceros") << "bytes" << QVariant(QByteArray("a\0b\xff", 4)) << QVariant(QByteArray("a\0b\xff", 4));
    }
    void ValoresDeIdaYVuelta()
    {
        QFETCH(QString, columna);
        QFETCH(QVariant, valor);
        QFETCH(QVariant, esperado);
        SentenciaPreparada sentencia(m_base->Conexion());
        // A marker can stand for a value but not for a column name, so the name is put into the
        // text and only the value is bound.
        QVERIFY2(sentencia.Prepara(QStringLiteral("INSERT INTO valores (%1) VALUES (?)").arg(columna)),
                 qPrintable(sentencia.Error().text()));
        QCOMPARE(sentencia.Marcas(), 1);
        sentencia.Asigna(0, valor);
        QVERIFY2(sentencia.Ejecuta(), qPrintable(sentencia.Error().text()));
        // The id of the new row picks it out from those the other data rows left in the same
        // table.
        const qint64 id = sentencia.UltimoId();
        QVERIFY(id > 0);
        // The decimal is cast to text by the server, so the check sees its exact digits and does
        // not depend on the type the driver would give a DECIMAL.
        const QVariant leido = m_base->Valor(QStringLiteral("SELECT %1 FROM valores WHERE id = ?")
                                                      .arg(columna == QLatin1String("decimal_") ? QStringLiteral("CAST(decimal_ AS CHAR)") : columna), {id});
        // Nullness is compared first: a null expected value carries no type to convert to, so the
        // test ends there once both sides agree.
        QCOMPARE(leido.isNull(), esperado.isNull());
        if (esperado.isNull())
            return;
        QVariant comparable = leido;
        // The driver may return another type than the one bound, so the value read is brought to
        // the expected type; a conversion that fails ends the test here.
        QVERIFY(comparable.convert(esperado.metaType()));
        QCOMPARE(comparable, esperado);
    }

    // Many rows in one statement, texts of every length, the statement run again with
    // new values: each value lands in its own row.
    void VariasFilasYNuevaEjecucion()
    {
        SentenciaPreparada sentencia(m_base->Conexion());
        QVERIFY(sentencia.Prepara(QStringLiteral("INSERT INTO valores (texto, entero) VALUES (?,?),(?,?),(?,?)")));
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            for (int f = 0; f < 3; ++f) {
                // Row f owns markers 2f and 2f + 1. Text lengths run from 0 (f = 0, first round)
                // to 2001 (f = 2, second round), so the second run needs different lengths from
                // the first at every text marker.
                sentencia.Asigna(2 * f, QString(QLatin1Char('a' + f)).repeated(f * 1000 + vuelta));
                // The number encodes where the row came from: 0, 1, 2 in the first round and 100,
                // 101, 102 in the second.
                sentencia.Asigna(2 * f + 1, 100 * vuelta + f);
            }
            QVERIFY2(sentencia.Ejecuta(), qPrintable(sentencia.Error().text()));
        }
        // The range leaves out what earlier tests stored in the table: their negative numbers, and
        // their NULLs, for which the condition is not true.
        const QList<QVariantList> filas = m_base->Filas(QStringLiteral(
            "SELECT entero, CHAR_LENGTH(texto), LEFT(texto, 1) FROM valores WHERE entero >= 0 AND entero < 200 ORDER BY entero"));
        QCOMPARE(filas.size(), 6);
        for (const QVariantList &fila : filas) {
            // Undoes the encoding: 102 gives round 1 and f = 2, so its text must have 2001
            // characters and start with 'c'.
            const int vuelta = fila.at(0).toInt() / 100;
            const int f = fila.at(0).toInt() % 100;
            QCOMPARE(fila.at(1).toInt(), f * 1000 + vuelta);
            // The row with number 0 has an empty text and therefore no first letter to compare.
            if (fila.at(1).toInt() > 0)
                QCOMPARE(fila.at(2).toString(), QString(QLatin1Char('a' + f)));
        }
    }

    // Several rows in one command: every kind of value, nulls between them, lands in
    // its own row; a refused row leaves none stored; a column with values of two kinds
    // is not sent at all. The statement takes one row again afterwards.
    void FilasEnUnBloque()
    {
        if (!SentenciaPreparada::AdmiteFilas(m_base->Conexion()))
            QSKIP("El servidor no ejecuta varias filas en una orden.");
        QVERIFY(m_base->Ejecuta(QStringLiteral(
            "CREATE TABLE bloque (n INT PRIMARY KEY, entero BIGINT, sinsigno BIGINT UNSIGNED, real_ DOUBLE, "
            "fecha DATE, hora TIME, momento DATETIME, texto TEXT, bytes BLOB)")));
        SentenciaPreparada sentencia(m_base->Conexion());
        QVERIFY(sentencia.Prepara(QStringLiteral(
            "INSERT INTO bloque (n, entero, sinsigno, real_, fecha, hora, momento, texto, bytes) VALUES (?,?,?,?,?,?,?,?,?)")));
        const QVariantList muestra{QVariant(qlonglong(-9007199254740993LL)), QVariant(qulonglong(18446744073709551615ULL)),
                                   QVariant(0.1), QVariant(QDate(2024, 2, 29)), QVariant(QTime(23, 59, 58)),
                                   QVariant(QDateTime(QDate(2023, 1, 2), QTime(19, 59, 34))),
                                   QVariant(QStringLiteral("Ñandú «½» \U0001F600")), QVariant(QByteArray("a\0b\xff", 4))};
        const auto fila = [&](int n) {
            // Row n leaves out value n % 9 (a null in its place), row 0 none.
            QVariantList valores{n};
            // Column 0 is n itself, so sample c sits in column c + 1. Row 5 has its null at c = 4,
            // the time; rows 9 and 18, like row 0, have none.
            for (int c = 0; c < muestra.size(); ++c)
                valores << (n % 9 == c + 1 ? QVariant() : muestra.at(c));
            return valores;
        };
        const auto asigna = [&](const QList<QVariantList> &filas) {
            // Room for the rows is reserved before their values are given. The marker index then
            // runs on from row to row, nine per row: the n of the third row goes to index 18.
            sentencia.ReservaFilas(filas.size());
            int marca = 0;
            for (const QVariantList &valores : filas) {
                for (const QVariant &valor : valores)
                    sentencia.Asigna(marca++, valor);
            }
        };
        QList<QVariantList> filas;
        // Twenty rows put a null in each column but n at least twice, with values of one kind in
        // the rows around it.
        for (int n = 0; n < 20; ++n)
            filas << fila(n);
        bool uniforme = false;
        asigna(filas);
        QVERIFY2(sentencia.EjecutaFilas(&uniforme), qPrintable(sentencia.Error().text()));
        // The flag tells whether each column held a single kind of value. Nulls do not count as
        // another kind, or this block would not have been sent.
        QVERIFY(uniforme);
        const QList<QVariantList> leidas = m_base->Filas(QStringLiteral(
            "SELECT n, entero, sinsigno, real_, fecha, hora, momento, texto, bytes FROM bloque ORDER BY n"));
        QCOMPARE(leidas.size(), filas.size());
        for (qsizetype f = 0; f < leidas.size(); ++f) {
            for (qsizetype c = 0; c < filas.at(f).size(); ++c) {
                const QVariant &esperado = filas.at(f).at(c);
                QVariant leido = leidas.at(f).at(c);
                QCOMPARE(leido.isNull(), esperado.isNull());
                if (!esperado.isNull()) {
                    QVERIFY(leido.convert(esperado.metaType()));
                    QCOMPARE(leido, esperado);
                }
            }
        }

        // Row 5 again: the server refuses it, and rows 21 and 22 around it stay out too.
        asigna({fila(21), fila(5), fila(22)});
        QVERIFY(!sentencia.EjecutaFilas(&uniforme));
        // The flag stays true because the rows were fit to send and it was the server that refused
        // them; this is how a caller tells this case from the mixed column below.
        QVERIFY(uniforme);
        // 1062 is the server's code for a duplicate key.
        QCOMPARE(sentencia.Error().nativeErrorCode(), QStringLiteral("1062"));
        // Still 20 rows: row 21, which comes before the duplicate, must not remain either.
        QCOMPARE(m_base->Cuenta(QStringLiteral("bloque")), filas.size());

        QVariantList otraClase = fila(23);
        // Index 7 is texto, since n takes index 0. Rows 23 and 24 have their nulls in hora and
        // momento, so both hold a value in this column and the two kinds really meet.
        otraClase[7] = 7;   // a number where the other row has a text
        asigna({fila(24), otraClase});
        QVERIFY(!sentencia.EjecutaFilas(&uniforme));
        // False here means the run failed before sending, because of the values and not because of
        // an answer from the server.
        QVERIFY(!uniforme);
        QCOMPARE(m_base->Cuenta(QStringLiteral("bloque")), filas.size());

        const QVariantList sola = fila(25);
        // No ReservaFilas this time: markers 0 to 8 and a plain Ejecuta must work again after
        // blocks that were refused. Key 25 has not been used before.
        for (int c = 0; c < sola.size(); ++c)
            sentencia.Asigna(c, sola.at(c));
        QVERIFY2(sentencia.Ejecuta(), qPrintable(sentencia.Error().text()));
        QCOMPARE(m_base->Cuenta(QStringLiteral("bloque")), filas.size() + 1);
    }

    // Statements of one thread share the room their values wait in: a long one run
    // before leaves nothing in a short one's values, a multi-row one between two
    // commands of many rows leaves those rows whole.
    void SentenciasQueSeTurnan()
    {
        if (!SentenciaPreparada::AdmiteFilas(m_base->Conexion()))
            QSKIP("El servidor no ejecuta varias filas en una orden.");
        QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TABLE turnos (n INT PRIMARY KEY, texto TEXT, entero BIGINT)")));
        SentenciaPreparada larga(m_base->Conexion());
        SentenciaPreparada corta(m_base->Conexion());
        SentenciaPreparada filas(m_base->Conexion());
        // Fifty groups of three markers make 150 values in one statement, far more than the three
        // of the short one.
        QStringList marcas(50, QStringLiteral("(?,?,?)"));
        QVERIFY(larga.Prepara(QStringLiteral("INSERT INTO turnos (n, texto, entero) VALUES ") + marcas.join(QLatin1Char(','))));
        QVERIFY(corta.Prepara(QStringLiteral("INSERT INTO turnos (n, texto, entero) VALUES (?,?,?)")));
        QVERIFY(filas.Prepara(QStringLiteral("INSERT INTO turnos (n, texto, entero) VALUES (?,?,?)")));
        // The counter is shared by all the statements, so keys never repeat: each round takes 50 +
        // 1 + 7 = 58 of them, and 116 rows are expected at the end.
        int n = 0;
        QHash<int, std::pair<QString, QVariant>> esperadas;
        const auto asigna = [&](SentenciaPreparada &sentencia, int primera, int cuantas, bool nulos) {
            for (int f = 0; f < cuantas; ++f) {
                const int fila = n++;
                // Row 27 gets 327 times the letter 'b', so a text that lands in the wrong row
                // differs in letter or length. With nulos the text is one letter and the number is
                // null, which would show anything left over from a longer value.
                const QString texto = QString(QLatin1Char('a' + fila % 26)).repeated(nulos ? 1 : 300 + fila);
                const QVariant entero = nulos ? QVariant() : QVariant(qlonglong(fila) * 1000);
                sentencia.Asigna(primera + 3 * f, fila);
                sentencia.Asigna(primera + 3 * f + 1, texto);
                sentencia.Asigna(primera + 3 * f + 2, entero);
                esperadas.insert(fila, {texto, entero});
            }
        };
        bool uniforme = false;
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            asigna(larga, 0, 50, false);
            QVERIFY2(larga.Ejecuta(), qPrintable(larga.Error().text()));
            // The short statement runs right after the long one, with a null and a single letter
            // where the long one had a number and hundreds of characters.
            asigna(corta, 0, 1, true);
            QVERIFY2(corta.Ejecuta(), qPrintable(corta.Error().text()));
            filas.ReservaFilas(7);
            // The block carries full values in the first round and a column of nothing but nulls
            // in the second.
            asigna(filas, 0, 7, vuelta == 1);
            QVERIFY2(filas.EjecutaFilas(&uniforme), qPrintable(filas.Error().text()));
        }
        const QList<QVariantList> leidas = m_base->Filas(QStringLiteral("SELECT n, texto, entero FROM turnos ORDER BY n"));
        QCOMPARE(leidas.size(), esperadas.size());
        for (const QVariantList &fila : leidas) {
            // value() returns a copy; binding it to a const reference keeps that copy alive until
            // the end of the loop body.
            const auto &[texto, entero] = esperadas.value(fila.at(0).toInt());
            QCOMPARE(fila.at(1).toString(), texto);
            QCOMPARE(fila.at(2).isNull(), entero.isNull());
            if (!entero.isNull())
                QCOMPARE(fila.at(2).toLongLong(), entero.toLongLong());
        }
    }

    // Values given to a second statement before the first one ran drop the first
    // one's: it refuses to run, stores nothing, and runs again once given its values.
    void ValoresDeOtraSentencia()
    {
        QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TABLE cruce (n INT PRIMARY KEY, texto TEXT)")));
        SentenciaPreparada primera(m_base->Conexion());
        SentenciaPreparada segunda(m_base->Conexion());
        QVERIFY(primera.Prepara(QStringLiteral("INSERT INTO cruce (n, texto) VALUES (?,?)")));
        QVERIFY(segunda.Prepara(QStringLiteral("INSERT INTO cruce (n, texto) VALUES (?,?)")));
        primera.Asigna(0, 1);
        primera.Asigna(1, QStringLiteral("uno"));
        segunda.Asigna(0, 2);
        segunda.Asigna(1, QStringLiteral("dos"));
        // Giving values to segunda took the room from primera, so it must fail and not send the
        // values of the other statement.
        QVERIFY(!primera.Ejecuta());
        // The type matters as well as the failure: this is an error in how the statements are
        // used, not a lost connection.
        QCOMPARE(primera.Error().type(), QSqlError::StatementError);
        QVERIFY(primera.Error().databaseText().contains(QStringLiteral("otra sentencia")));
        QVERIFY(segunda.Ejecuta());
        QVERIFY(!segunda.Ejecuta());   // its values were used up by the run
        // The same key is used as in the refused run. Had that run stored anything, this one would
        // fail as a duplicate.
        primera.Asigna(0, 1);
        primera.Asigna(1, QStringLiteral("uno"));
        QVERIFY2(primera.Ejecuta(), qPrintable(primera.Error().text()));
        QCOMPARE(m_base->Filas(QStringLiteral("SELECT n, texto FROM cruce ORDER BY n")),
                 (QList<QVariantList>{{1, QStringLiteral("uno")}, {2, QStringLiteral("dos")}}));
    }

    // Each thread has a room of its own: statements of two threads, each on its own
    // connection, run side by side without taking each other's values.
    void DosHilos()
    {
        QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TABLE hilos (hilo INT, n INT, texto TEXT, PRIMARY KEY (hilo, n))")));
        constexpr int kVueltas = 200;
        // Each thread writes only its own element, and the test reads them after both threads have
        // ended, so no lock is needed.
        std::array<QString, 2> errores;
        std::vector<std::unique_ptr<QThread>> hilos;
        for (int h = 0; h < 2; ++h) {
            hilos.emplace_back(QThread::create([this, h, &errores] {
                const QString nombre = QStringLiteral("hilo%1").arg(h);
                {
                    // Qt allows a connection to be used only from the thread that created it, so
                    // each thread clones the shared one by name. The inner block destroys the
                    // statement and the handle before removeDatabase, which needs the connection
                    // to be out of use.
                    QSqlDatabase cnn = QSqlDatabase::cloneDatabase(m_base->NombreConexion(), nombre);
                    if (!cnn.open()) {
                        errores[h] = cnn.lastError().text();
                        return;
                    }
                    SentenciaPreparada sentencia(cnn);
                    if (!sentencia.Prepara(QStringLiteral("INSERT INTO hilos (hilo, n, texto) VALUES (?,?,?),(?,?,?)"))) {
                        errores[h] = sentencia.Error().text();
                        return;
                    }
                    for (int v = 0; v < kVueltas && errores[h].isEmpty(); ++v) {
                        for (int f = 0; f < 2; ++f) {
                            sentencia.Asigna(3 * f, h);
                            // With 200 rounds of two rows, n runs from 0 to 399 without repeating
                            // within a thread.
                            sentencia.Asigna(3 * f + 1, 2 * v + f);
                            // Giving up the processor halfway through a row makes it likelier that
                            // the other thread assigns its values in between, which is when a
                            // shared room would mix them.
                            QThread::yieldCurrentThread();
                            sentencia.Asigna(3 * f + 2, QStringLiteral("h%1-%2").arg(h).arg(2 * v + f));
                        }
                        if (!sentencia.Ejecuta())
                            errores[h] = sentencia.Error().text();
                    }
                }
                QSqlDatabase::removeDatabase(nombre);
            }));
            hilos.back()->start();
        }
        for (const auto &hilo : hilos)
            QVERIFY(hilo->wait(60000));
        QVERIFY2(errores[0].isEmpty(), qPrintable(errores[0]));
        QVERIFY2(errores[1].isEmpty(), qPrintable(errores[1]));
        // The text repeats the thread and number of its row, so a value taken from the other
        // thread breaks the match. Two threads, 200 rounds and two rows each give 800.
        QCOMPARE(m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM hilos WHERE texto = CONCAT('h', hilo, '-', n)")).toInt(),
                 4 * kVueltas);
    }

    // The code of a refusal decides whether the import can go on.
    void RechazoConSuCodigo()
    {
        SentenciaPreparada sentencia(m_base->Conexion());
        QVERIFY(sentencia.Prepara(QStringLiteral("INSERT INTO valores (clave) VALUES (?)")));
        sentencia.Asigna(0, QStringLiteral("única"));
        QVERIFY(sentencia.Ejecuta());
        sentencia.Asigna(0, QStringLiteral("única"));
        QVERIFY(!sentencia.Ejecuta());
        QCOMPARE(sentencia.Error().nativeErrorCode(), QStringLiteral("1062"));
        // The message quotes the refused value, so its accented letter must come through intact
        // too.
        QVERIFY(sentencia.Error().databaseText().contains(QStringLiteral("única")));
        // A duplicate concerns one row only and leaves the connection usable, so it must not count
        // as fatal.
        QVERIFY(!EsFallaFatal(sentencia.Error(), m_base->Conexion()));

        SentenciaPreparada mala(m_base->Conexion());
        // 1146 is the code for a table that does not exist. The server finds this while preparing,
        // so the error is there before any value is given.
        QVERIFY(!mala.Prepara(QStringLiteral("INSERT INTO no_existe (x) VALUES (?)")));
        QCOMPARE(mala.Error().nativeErrorCode(), QStringLiteral("1146"));
    }

    // A connection the server dropped is told as such, not as a refused row.
    void ConexionPerdida()
    {
        // A connection of its own is sacrificed here, because the shared one has to send the KILL
        // and serve the tests that follow.
        QSqlDatabase cnn = QSqlDatabase::cloneDatabase(m_base->NombreConexion(), QStringLiteral("perdida"));
        QVERIFY(cnn.open());
        {
            SentenciaPreparada sentencia(cnn);
            QVERIFY(sentencia.Prepara(QStringLiteral("INSERT INTO valores (texto) VALUES (?)")));
            QSqlQuery propia(cnn);
            // The query runs on the same connection as the statement, so the id it returns names
            // the session to kill.
            QVERIFY(propia.exec(QStringLiteral("SELECT CONNECTION_ID()")) && propia.next());
            QVERIFY(m_base->Ejecuta(QStringLiteral("KILL %1").arg(propia.value(0).toLongLong())));
            sentencia.Asigna(0, QStringLiteral("x"));
            QVERIFY(!sentencia.Ejecuta());
            QVERIFY(EsFallaFatal(sentencia.Error(), cnn));
        }
        cnn.close();
        // The statement and query went with the block above; this assignment lets go of the last
        // handle, since removeDatabase warns if the connection is still in use.
        cnn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("perdida"));
    }

    // A command the server answers after the short awake wait is still waited for,
    // the connection then serves Qt's own queries, and one dropped while its command
    // waits says so instead of waiting on: the program's own statements, and Qt's
    // queries on a connection whose library waits the same way.
    void RespuestaTardia_data()
    {
        QTest::addColumn<bool>("propia");
        QTest::newRow("sentencia propia") << true;
        QTest::newRow("consulta de Qt") << false;
    }

    void RespuestaTardia()
    {
        QFETCH(bool, propia);
        // Passes the id of the thread's connection to the test; 0 means that it is not ready to be
        // cut.
        std::atomic<qlonglong> conexion{0};
        QString error;
        bool cortada = false;
        std::unique_ptr<QThread> hilo(QThread::create([&] {
            const QString nombre = QStringLiteral("tardia");
            {
                QSqlDatabase cnn = QSqlDatabase::cloneDatabase(m_base->NombreConexion(), nombre);
                // The statement and the query are built while the connection is still closed; both
                // are first used after open().
                SentenciaPreparada sentencia(cnn);
                QSqlQuery consulta(cnn);
                // Runs DO SLEEP(segundos) the way the row says; false with *falla set.
                const auto duerme = [&](double segundos, QSqlError *falla) {
                    if (propia) {
                        sentencia.Asigna(0, segundos);
                        const bool hecha = sentencia.Ejecuta();
                        *falla = sentencia.Error();
                        return hecha;
                    }
                    const bool hecha = consulta.exec(QStringLiteral("DO SLEEP(%1)").arg(segundos));
                    *falla = consulta.lastError();
                    return hecha;
                };
                QElapsedTimer reloj;
                QSqlError falla;
                // Each step of the chain runs only if those before it succeeded. The comma
                // expressions set the waiting mode and start the clock just before the short
                // sleep, which must last at least its 50 ms: a quicker return would mean the
                // answer was not waited for.
                if (!cnn.open() || !sentencia.Prepara(QStringLiteral("DO SLEEP(?)")))
                    error = QStringLiteral("no se preparó: ") + cnn.lastError().text() + sentencia.Error().text();
                else if (DespiertaAlEsperar(ManejadorMysql(cnn)), reloj.start(), !duerme(0.05, &falla) || reloj.elapsed() < 50)
                    error = QStringLiteral("la espera corta falló: ") + falla.text();
                else if (!consulta.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !consulta.next())
                    error = QStringLiteral("la consulta de Qt falló: ") + consulta.lastError().text();
                else {
                    // The id is published last, once the short wait and an ordinary query have
                    // worked, because the test cuts the connection as soon as it sees it.
                    conexion = consulta.value(0).toLongLong();
                    // True only if the long sleep failed and the failure is recognised as a lost
                    // connection; a sleep that ends normally leaves it false.
                    cortada = !duerme(60, &falla) && EsFallaFatal(falla, cnn);
                }
            }
            QSqlDatabase::removeDatabase(nombre);
        }));
        hilo->start();
        // Also stops when the thread ends early, so a failed preparation is reported at once by
        // the next check and not after the whole timeout.
        QTRY_VERIFY2_WITH_TIMEOUT(conexion != 0 || hilo->isFinished(), qPrintable(error), 20000);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The id is known before the long sleep is sent; the pause gives that command time to
        // reach the server, so that the KILL meets it waiting.
        QThread::msleep(200);
        QVERIFY(m_base->Ejecuta(QStringLiteral("KILL %1").arg(conexion.load())));
        // The limit is well below the 60 seconds of the sleep, so the thread can end in time only
        // if it notices the cut.
        QVERIFY(hilo->wait(20000));
        QVERIFY(cortada);
    }

    // The program's connections wait that way from the start.
    void ConexionesQueEsperanDespiertas()
    {
        if (QThread::idealThreadCount() < 2)
            QSKIP("Con un solo procesador la espera duerme desde el principio.");
        QSqlDatabase cnn = AbreConexion(*m_base);
        int (*espera)(my_socket, my_bool, int) = nullptr;
        QVERIFY(cnn.isOpen());
        // The client library returns 0 when it knows the option and writes the installed wait
        // function into the pointer; one still null would mean that none was set.
        QCOMPARE(mysql_get_optionv(ManejadorMysql(cnn), MARIADB_OPT_IO_WAIT, &espera), 0);
        QVERIFY(espera != nullptr);
        BasesDD::CierraBdD(cnn);
    }

    // A statement sent keeps the values it went with while the server runs it, though
    // the thread gives it (and the room all its statements share) the next values
    // meanwhile; those go with its next run.
    void EnviadaConservaSusValores()
    {
        // The final check compares the whole table, so the rows of earlier tests have to go.
        QVERIFY(m_base->Ejecuta(QStringLiteral("DELETE FROM valores")));
        SentenciaPreparada sentencia(m_base->Conexion());
        // The sleep in the derived table keeps the server busy for at least 50 ms before the row
        // is inserted, which leaves time to change the values meanwhile.
        QVERIFY2(sentencia.Prepara(QStringLiteral("INSERT INTO valores (entero, texto) SELECT ?, ? FROM (SELECT SLEEP(0.05)) x")),
                 qPrintable(sentencia.Error().text()));
        sentencia.Asigna(0, 1);
        sentencia.Asigna(1, QStringLiteral("primera, la que se envió"));
        QElapsedTimer reloj;
        reloj.start();
        // Only sends the command; its result is collected by Termina. The clock started just
        // before, so a time under 50 ms shows that the call did not wait for the answer.
        sentencia.Envia();
        // With one processor the statement runs whole as it is sent.
        if (QThread::idealThreadCount() > 1)
            QVERIFY(reloj.elapsed() < 50);
        // Given while the first run is still pending: they must not reach the row being inserted,
        // and they must still be there for the Ejecuta after Termina.
        sentencia.Asigna(0, 2);
        sentencia.Asigna(1, QStringLiteral("segunda"));
        QVERIFY2(sentencia.Termina(), qPrintable(sentencia.Error().text()));
        // Together with the earlier check this shows that the wait took place in Termina and
        // covered the whole run.
        QVERIFY(reloj.elapsed() >= 50);
        QVERIFY2(sentencia.Ejecuta(), qPrintable(sentencia.Error().text()));
        // The automatic key gives the order of the runs, so swapped or repeated values show up in
        // the comparison.
        const QList<QVariantList> filas = m_base->Filas(QStringLiteral("SELECT entero, texto FROM valores ORDER BY id"));
        QCOMPARE(filas, (QList<QVariantList>{{1, QStringLiteral("primera, la que se envió")}, {2, QStringLiteral("segunda")}}));
    }

    void SinConexion()
    {
        // A default QSqlDatabase is invalid and has no driver, so Prepara has to report a
        // connection error without reaching for a client handle.
        SentenciaPreparada sentencia{QSqlDatabase()};
        QVERIFY(!sentencia.Prepara(QStringLiteral("SELECT 1")));
        QCOMPARE(sentencia.Error().type(), QSqlError::ConnectionError);
    }

    void cleanupTestCase() { m_base.reset(); }

private:
    // Made in initTestCase and released in cleanupTestCase, so one database serves all the tests
    // and what they store outlives each of them.
    std::unique_ptr<BaseDePrueba> m_base;
};

// The runner needs no graphical application. The moc file is included below because the class with
// Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(PruebaSentenciaPreparada)
#include "PruebaSentenciaPreparada.moc"
