// Many rows stored with few commands: a row the server refuses is left out alone,
// the others are stored as a multi-row statement would store them, and a table that
// numbers its rows keeps numbering them without gaps.
#include "EsquemaTabla.h"
#include "InsercionFilas.h"
#include "SoportePruebas.h"

#include <QHash>
#include <QSqlQuery>
#include <QTest>

#include <memory>

class PruebaInsercionFilas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SoportePruebas::FijaRegion();
        m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_insercion_filas"), false);
        QVERIFY(m_base->Ejecuta(QStringLiteral(
            "CREATE TABLE sin_clave (n INT NOT NULL, texto VARCHAR(20) NOT NULL, UNIQUE KEY (n))")));
        QVERIFY(m_base->Ejecuta(QStringLiteral(
            "CREATE TABLE con_clave (Id INT AUTO_INCREMENT PRIMARY KEY, n INT NOT NULL, texto VARCHAR(20))")));
        // As wide as a sale header: its short statements take fewer rows than its long ones.
        QStringList extras;
        for (int c = 1; c <= kColumnasExtra; ++c)
            extras << QStringLiteral("c%1 INT").arg(c);
        QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TABLE ancha_con_clave (Id INT AUTO_INCREMENT PRIMARY KEY, "
                                               "n INT NOT NULL, texto VARCHAR(20), %1)")
                                    .arg(extras.join(QStringLiteral(", ")))));
        QVERIFY(LimitesServidor::Lee(m_base->Conexion(), &m_limites, &m_error));
    }

    void init()
    {
        QVERIFY(m_base->Ejecuta(QStringLiteral("DELETE FROM sin_clave")));
    }

    // Row `repetida` takes the number of row 10, row `nula` has no text; the others are
    // stored, more than one statement's worth of them. Without strict mode a multi-row
    // statement stores a null of a NOT NULL column as its type's empty value, and a
    // one-row statement refuses it.
    void UnaFilaMalaSola_data()
    {
        QTest::addColumn<QString>("modo");   // the session's sql_mode
        QTest::addColumn<int>("repetida");
        QTest::addColumn<int>("nula");
        QTest::addColumn<QString>("motivoNula");   // empty: stored with an empty text
        QTest::newRow("número repetido") << QStringLiteral("STRICT_TRANS_TABLES") << 300 << -1 << QString();
        QTest::newRow("texto nulo en modo estricto") << QStringLiteral("STRICT_TRANS_TABLES") << -1 << 420
                                                     << QStringLiteral("cannot be null");
        QTest::newRow("texto nulo sin modo estricto, en la sentencia de otras filas")
            << QStringLiteral("NO_ENGINE_SUBSTITUTION") << -1 << 420 << QString();
        // The statement that holds row 300 fails, and row 310 with it: its rows go one by
        // one, and alone the null is refused.
        QTest::newRow("ambas sin modo estricto") << QStringLiteral("NO_ENGINE_SUBSTITUTION") << 300 << 310
                                                 << QStringLiteral("cannot be null");
    }
    void UnaFilaMalaSola()
    {
        QFETCH(QString, modo);
        QFETCH(int, repetida);
        QFETCH(int, nula);
        QFETCH(QString, motivoNula);
        QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION sql_mode = ?"), {modo}));
        const int cuantas = 700;
        QList<QVariantList> filas;
        for (int f = 0; f < cuantas; ++f)
            filas << QVariantList{f == repetida ? 10 : f, f == nula ? QVariant() : QVariant(QStringLiteral("fila %1").arg(f))};
        QStringList rechazos;
        const bool hecha = Inserta(QStringLiteral("sin_clave"), {QStringLiteral("n"), QStringLiteral("texto")}, filas,
                                   nullptr, &rechazos);
        QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION sql_mode = DEFAULT")));
        QVERIFY2(hecha, qPrintable(m_error));

        int rechazadas = 0;
        for (int f = 0; f < cuantas; ++f) {
            const bool rechazada = f == repetida || (f == nula && !motivoNula.isEmpty());
            QCOMPARE(!rechazos.at(f).isEmpty(), rechazada);
            rechazadas += rechazada;
        }
        if (repetida >= 0)
            QVERIFY2(rechazos.at(repetida).contains(QStringLiteral("Duplicate")), qPrintable(rechazos.at(repetida)));
        if (nula >= 0 && !motivoNula.isEmpty())
            QVERIFY2(rechazos.at(nula).contains(motivoNula), qPrintable(rechazos.at(nula)));
        QCOMPARE(m_base->Cuenta(QStringLiteral("sin_clave")), cuantas - rechazadas);
        QCOMPARE(m_base->Valor(QStringLiteral("SELECT texto FROM sin_clave WHERE n = 10")).toString(), QStringLiteral("fila 10"));
        if (nula >= 0 && motivoNula.isEmpty())
            QCOMPARE(m_base->Valor(QStringLiteral("SELECT texto FROM sin_clave WHERE n = ?"), {nula}).toString(), QString());
    }

    // The keys given back are the ones the rows got, and the next row gets the next one.
    void NumeracionSinHuecos()
    {
        const int cuantas = 700;
        QList<QVariantList> filas;
        for (int f = 0; f < cuantas; ++f)
            filas << QVariantList{f, QStringLiteral("fila %1").arg(f)};
        const QStringList columnas{QStringLiteral("n"), QStringLiteral("texto")};
        QList<qint64> ids;
        QStringList rechazos;
        QVERIFY2(Inserta(QStringLiteral("con_clave"), columnas, filas, nullptr, &rechazos), qPrintable(m_error));
        QVERIFY2(Inserta(QStringLiteral("con_clave"), columnas, {QVariantList{cuantas, QStringLiteral("otra")}}, &ids,
                         &rechazos),
                 qPrintable(m_error));
        QCOMPARE(ids.value(0), qint64(cuantas + 1));
        QCOMPARE(m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM con_clave WHERE Id = n + 1")).toInt(), cuantas + 1);
    }

    // One table's rows over many calls, first in short statements and then in long
    // ones: each row gets back the key it was stored with, also next to a refused row.
    void ClavesDeCadaLlamada_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<int>("extra");
        QTest::newRow("estrecha, largas desde el principio") << QStringLiteral("con_clave") << 0;
        QTest::newRow("ancha, cortas y luego largas") << QStringLiteral("ancha_con_clave") << kColumnasExtra;
    }

    void ClavesDeCadaLlamada()
    {
        QFETCH(QString, tabla);
        QFETCH(int, extra);
        QVERIFY(m_base->Ejecuta(QStringLiteral("DELETE FROM %1").arg(tabla)));
        QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES'")));
        const auto esquema = EsquemaTabla::De(m_base->Conexion(), tabla, &m_error);
        QVERIFY2(esquema, qPrintable(m_error));
        QList<const ColumnaTabla *> columnas{esquema->Busca(QStringLiteral("n")), esquema->Busca(QStringLiteral("texto"))};
        for (int c = 1; c <= extra; ++c)
            columnas << esquema->Busca(QStringLiteral("c%1").arg(c));
        InsercionFilas insercion(m_base->Conexion(), tabla, m_limites);
        const int porLlamada = 300;
        const int rechazada = 5 * porLlamada + 7;   // in the last call, with long statements
        QHash<int, qint64> claves;
        for (int llamada = 0; llamada < 6; ++llamada) {
            QList<QVariantList> filas;
            for (int f = 0; f < porLlamada; ++f) {
                const int n = llamada * porLlamada + f;
                QVariantList fila{n, n == rechazada ? QStringLiteral("un texto de más de veinte letras") : QString::number(n)};
                for (int c = 1; c <= extra; ++c)
                    fila << n + c;
                filas << fila;
            }
            QList<const QVariantList *> punteros;
            for (const QVariantList &fila : filas)
                punteros << &fila;
            QList<qint64> ids;
            QStringList rechazos;
            QVERIFY2(insercion.Inserta(columnas, punteros, &ids, &rechazos), qPrintable(insercion.Error()));
            for (int f = 0; f < porLlamada; ++f) {
                const int n = llamada * porLlamada + f;
                QCOMPARE(rechazos.at(f).isEmpty(), n != rechazada);
                if (n != rechazada)
                    claves.insert(n, ids.at(f));
            }
        }
        QVERIFY(m_base->Ejecuta(QStringLiteral("SET SESSION sql_mode = DEFAULT")));
        QSqlQuery guardadas(m_base->Conexion());
        QVERIFY(guardadas.exec(QStringLiteral("SELECT n, Id, %1 FROM %2")
                                   .arg(extra ? QStringLiteral("c%1").arg(extra) : QStringLiteral("n"), tabla)));
        int cuantas = 0;
        while (guardadas.next()) {
            ++cuantas;
            const int n = guardadas.value(0).toInt();
            QCOMPARE(claves.value(n), guardadas.value(1).toLongLong());
            QCOMPARE(guardadas.value(2).toInt(), n + extra);
        }
        QCOMPARE(cuantas, 6 * porLlamada - 1);
    }

    // A statement prepared ahead is the one the first call takes: the call prepares one
    // statement less, for rows with keys (many-row statements) and rows in one command.
    void AnticipadaEsLaDeLaLlamada_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<bool>("conClaves");
        QTest::newRow("con claves") << QStringLiteral("ancha_con_clave") << true;
        QTest::newRow("en un comando") << QStringLiteral("sin_clave") << false;
    }

    void AnticipadaEsLaDeLaLlamada()
    {
        QFETCH(QString, tabla);
        QFETCH(bool, conClaves);
        const auto esquema = EsquemaTabla::De(m_base->Conexion(), tabla, &m_error);
        QVERIFY2(esquema, qPrintable(m_error));
        const QList<const ColumnaTabla *> columnas{esquema->Busca(QStringLiteral("n")), esquema->Busca(QStringLiteral("texto"))};
        QList<QVariantList> filas;
        // More than one statement takes.
        for (int n = 0; n < 300; ++n)
            filas << QVariantList{n, QString::number(n)};
        QList<const QVariantList *> punteros;
        for (const QVariantList &fila : filas)
            punteros << &fila;
        QList<qint64> preparadas;
        for (const bool anticipada : {false, true}) {
            QVERIFY(m_base->Ejecuta(QStringLiteral("DELETE FROM %1").arg(tabla)));
            InsercionFilas insercion(m_base->Conexion(), tabla, m_limites);
            if (anticipada)
                insercion.Anticipa(columnas, conClaves);
            const qint64 antes = Preparadas();
            QList<qint64> ids;
            QStringList rechazos;
            QVERIFY2(insercion.Inserta(columnas, punteros, conClaves ? &ids : nullptr, &rechazos), qPrintable(insercion.Error()));
            preparadas << Preparadas() - antes;
            QCOMPARE(m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla)).toInt(), 300);
            QCOMPARE(m_base->Valor(QStringLiteral("SELECT SUM(n) FROM %1 WHERE texto = n").arg(tabla)).toInt(), 44850);
        }
        QVERIFY2(preparadas.at(0) >= 1, "sin anticipar, la llamada prepara su sentencia");
        QCOMPARE(preparadas.at(1), preparadas.at(0) - 1);
    }

    // A table's first call with too few rows to fill its long statement twice takes a
    // shorter statement it runs several times: the long one would be prepared, at the
    // price of several runs, to run once. The keys still come in the rows' order.
    void LlamadaCortaNoPreparaLaLarga_data()
    {
        QTest::addColumn<int>("filas");
        QTest::addColumn<int>("maximo");   // statements prepared at most
        QTest::newRow("230 filas: 32, 4 y 2 (no 128, 64, 32, 4 y 2)") << 230 << 3;
        QTest::newRow("3 filas: una a una") << 3 << 1;
    }

    void LlamadaCortaNoPreparaLaLarga()
    {
        QFETCH(int, filas);
        QFETCH(int, maximo);
        QVERIFY(m_base->Ejecuta(QStringLiteral("DELETE FROM con_clave")));
        const auto esquema = EsquemaTabla::De(m_base->Conexion(), QStringLiteral("con_clave"), &m_error);
        QVERIFY2(esquema, qPrintable(m_error));
        const QList<const ColumnaTabla *> columnas{esquema->Busca(QStringLiteral("n")), esquema->Busca(QStringLiteral("texto"))};
        QList<QVariantList> valores;
        QList<const QVariantList *> punteros;
        for (int n = 0; n < filas; ++n)
            valores << QVariantList{n, QString::number(n)};
        for (const QVariantList &fila : valores)
            punteros << &fila;
        InsercionFilas insercion(m_base->Conexion(), QStringLiteral("con_clave"), m_limites);
        const qint64 antes = Preparadas();
        QList<qint64> ids;
        QStringList rechazos;
        QVERIFY2(insercion.Inserta(columnas, punteros, &ids, &rechazos), qPrintable(insercion.Error()));
        const qint64 preparadas = Preparadas() - antes - 1;   // the count's own query is one
        QVERIFY2(preparadas <= maximo, qPrintable(QString::number(preparadas)));
        QCOMPARE(ids.size(), filas);
        for (int n = 1; n < filas; ++n)
            QCOMPARE(ids.at(n), ids.at(0) + n);
        QCOMPARE(m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM con_clave WHERE Id = %1 + n").arg(ids.at(0))).toInt(), filas);
    }

    void cleanupTestCase() { m_base.reset(); }

private:
    static constexpr int kColumnasExtra = 38;

    qint64 Preparadas() const
    {
        return m_base->Filas(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'")).value(0).value(1).toLongLong();
    }

    bool Inserta(const QString &tabla, const QStringList &nombres, const QList<QVariantList> &filas, QList<qint64> *ids,
                 QStringList *rechazos)
    {
        const auto esquema = EsquemaTabla::De(m_base->Conexion(), tabla, &m_error);
        if (!esquema)
            return false;
        QList<const ColumnaTabla *> columnas;
        for (const QString &nombre : nombres)
            columnas << esquema->Busca(nombre);
        QList<const QVariantList *> punteros;
        for (const QVariantList &fila : filas)
            punteros << &fila;
        InsercionFilas insercion(m_base->Conexion(), tabla, m_limites);
        const bool hecha = insercion.Inserta(columnas, punteros, ids, rechazos);
        m_error = insercion.Error();
        return hecha;
    }

    std::unique_ptr<BaseDePrueba> m_base;
    LimitesServidor m_limites;
    QString m_error;
};

QTEST_GUILESS_MAIN(PruebaInsercionFilas)
#include "PruebaInsercionFilas.moc"
