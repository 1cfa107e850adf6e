// Two imports started at the same moment against one destination, as two
// processes of the command line: every sale ends up stored and posted exactly
// once, every new customer created once, and the one that loses says so or
// stores nothing; neither hangs.
#include "ArchivoVentas.h"
#include "InstalacionCli.h"
#include "SoportePruebas.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Must stay even: the two-file test puts kVentas / 2 sales in each file and expects the sum to be
// kVentas again, 200 + 200 = 400.
constexpr int kVentas = 400;
// Limit for one wait, not for a whole test: processes are waited for in turn, so each gets up to
// four minutes counted from when its own wait begins.
constexpr int kPlazoMs = 240000;

struct Final
{
    // Stays -1 when the process crashed, never started or ran out of time. The tests accept only 0
    // and 1, so such a run always fails them.
    int codigo = -1;
    QString errores;
    // Empty when standard output was not a JSON object; its missing keys then read as an empty
    // string or as 0.
    QJsonObject json;
};
} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and takes the rows of
// a test from the slot of the same name ending in _data.
class PruebaImportacionSimultanea : public QObject
{
    Q_OBJECT

private:
    // Starts both at once and waits for both.
    QList<Final> Corre(const QList<const InstalacionCli *> &instalaciones, const QStringList &archivos);
    // A failed check returns from this helper only, not from the test that called it, so the tests
    // call it as their last step.
    void CompruebaUnaVez(const BaseDePrueba &base, int ventas);

    // Shared by all the tests for sales files and installation folders; it is deleted from disk
    // together with this object.
    std::unique_ptr<QTemporaryDir> m_carpeta;

private Q_SLOTS:
    void initTestCase();
    void MismoArchivoDosVeces_data();
    void MismoArchivoDosVeces();
    void ArchivosDistintosConClientesNuevos();
    void PrimeraCorridaDeVariosProgramas();
};

void PruebaImportacionSimultanea::initTestCase()
{
    SoportePruebas::FijaRegion();
    m_carpeta = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip every test, so none of them works with paths in a folder
    // that does not exist.
    QVERIFY(m_carpeta->isValid());
}

// Entry i of one list goes with entry i of the other, so both need the same length. The results
// keep that order too, which lets a caller find the installation and file behind a given exit
// code.
QList<Final> PruebaImportacionSimultanea::Corre(const QList<const InstalacionCli *> &instalaciones,
                                                 const QStringList &archivos)
{
    // QProcess cannot be copied, so the list holds shared pointers to the processes.
    QList<std::shared_ptr<QProcess>> procesos;
    // Everything is started before anything is waited for; waiting inside this loop would run the
    // imports one after the other and there would be no race.
    for (qsizetype i = 0; i < instalaciones.size(); ++i) {
        auto proceso = std::make_shared<QProcess>();
        instalaciones.at(i)->Inicia(*proceso, {QStringLiteral("importar"), archivos.at(i), QStringLiteral("--si"),
                                               QStringLiteral("--json")});
        procesos << proceso;
    }
    QList<Final> finales;
    for (const auto &proceso : std::as_const(procesos)) {
        Final final;
        if (proceso->waitForFinished(kPlazoMs) && proceso->exitStatus() == QProcess::NormalExit)
            final.codigo = proceso->exitCode();
        else
            proceso->kill();
        // After a kill this gives the process time to really end before its output is read. For
        // one that has already ended it returns at once.
        proceso->waitForFinished(10000);
        final.errores = QString::fromUtf8(proceso->readAllStandardError());
        final.json = QJsonDocument::fromJson(proceso->readAllStandardOutput()).object();
        finales << final;
    }
    return finales;
}

void PruebaImportacionSimultanea::CompruebaUnaVez(const BaseDePrueba &base, int ventas)
{
    for (const char *tabla : {"facturas", "remisiones"}) {
        // A sale is identified by Serie and Factura together, so the same number under two series
        // is not a repetition.
        const QList<QVariantList> repetidas = base.Filas(
            QStringLiteral("SELECT Serie, Factura, COUNT(*) FROM `%1` GROUP BY Serie, Factura HAVING COUNT(*) > 1")
                .arg(QLatin1String(tabla)));
        QVERIFY2(repetidas.isEmpty(), qPrintable(QStringLiteral("ventas repetidas en %1: %2").arg(QLatin1String(tabla)).arg(repetidas.size())));
        // The detail table's name is built from the sale table's, for example facturasdetalle. A
        // sale whose lines were written twice under one ID would show up here even with a single
        // header row.
        const QList<QVariantList> partidas = base.Filas(
            QStringLiteral("SELECT ID, Partida, COUNT(*) FROM `%1detalle` GROUP BY ID, Partida HAVING COUNT(*) > 1")
                .arg(QLatin1String(tabla)));
        QVERIFY2(partidas.isEmpty(), "partidas repetidas");
    }
    // With repetitions ruled out above, the exact total also rules out missing sales: 399 or 401
    // rows both fail when 400 are expected.
    QCOMPARE(base.Cuenta(QStringLiteral("facturas")) + base.Cuenta(QStringLiteral("remisiones")), ventas);
    // One charge per sale; one payment per cash sale; each credit sale's instalments once.
    QCOMPARE(base.Cuenta(QStringLiteral("edoctacli"), QStringLiteral("CantidadCargo > 0")), ventas);
    // Cash sales are those with FormaPago 'E', counted over both tables. The number comes from
    // what was stored, so it holds for any mix of cash and credit in the files.
    const qlonglong contado = base.Valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM facturas WHERE FormaPago = 'E') + "
                                                         "(SELECT COUNT(*) FROM remisiones WHERE FormaPago = 'E')")).toLongLong();
    QCOMPARE(base.Cuenta(QStringLiteral("edoctacli"), QStringLiteral("CantidadPago > 0")), contado);
    QCOMPARE(base.Cuenta(QStringLiteral("anexopagosctes")), contado);
    QCOMPARE(base.Valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT Tipo, Numero, NumPago FROM cxc "
                                        "GROUP BY Tipo, Numero, NumPago HAVING COUNT(*) > 1) r")).toInt(),
             0);
    // Each customer once, its balance the sum of its statement.
    QCOMPARE(base.Valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT Clave FROM clientes GROUP BY Clave HAVING COUNT(*) > 1) r"))
                 .toInt(),
             0);
    // Catches a lost update: if two imports each charge 100 to a customer and both start from a
    // balance of 0, the statement adds up to 200 while the balance would say 100.
    QCOMPARE(base.Valor(QStringLiteral("SELECT COUNT(*) FROM saldoscli s WHERE s.Saldo <> (SELECT SUM(CantidadCargo - "
                                        "CantidadPago) FROM edoctacli e WHERE e.Clave = s.Clave)")).toInt(),
             0);
    // Folios are never shared by two sales.
    QCOMPARE(base.Valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT Folio FROM edoctacli WHERE CantidadCargo > 0 "
                                        "GROUP BY Folio HAVING COUNT(*) > 1) r")).toInt(),
             0);
}

void PruebaImportacionSimultanea::MismoArchivoDosVeces_data()
{
    // True when both processes run from the same installation folder, false when each has its own
    // and they share only the database and the sales file.
    QTest::addColumn<bool>("mismaCarpeta");
    QTest::addColumn<int>("vuelta");
    // Several rounds: the race is won by a different one each time.
    for (int vuelta = 1; vuelta <= 3; ++vuelta) {
        // The round is part of the row's name and later of the database's name, so the six rows
        // neither share a label nor see each other's sales.
        QTest::newRow(qPrintable(QStringLiteral("dos instalaciones, vuelta %1").arg(vuelta))) << false << vuelta;
        QTest::newRow(qPrintable(QStringLiteral("una instalación, vuelta %1").arg(vuelta))) << true << vuelta;
    }
}

void PruebaImportacionSimultanea::MismoArchivoDosVeces()
{
    QFETCH(bool, mismaCarpeta);
    QFETCH(int, vuelta);
    // Round 1 gives a name ending in _1d for two installations and _1m for one. The process id
    // keeps apart two runs of this program on the same server.
    const BaseDePrueba base(QStringLiteral("fiab_simultanea_%1_%2%3")
                                .arg(QCoreApplication::applicationPid())
                                .arg(vuelta)
                                .arg(mismaCarpeta ? 'm' : 'd'));
    const QString archivo = m_carpeta->filePath(QStringLiteral("ventas.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(archivo, ArchivoVentas(base.Conexion()).Ventas(ArchivoVentas::Numeradas(kVentas, 1)).Bytes()));

    InstalacionCli a(base.Nombre(), SoportePruebas::Puerto(), m_carpeta->filePath(QStringLiteral("a")));
    InstalacionCli b(base.Nombre(), SoportePruebas::Puerto(), m_carpeta->filePath(QStringLiteral("b")));
    // With one installation the same object is passed twice, and b is built but not used.
    const QList<Final> finales = Corre({&a, mismaCarpeta ? &a : &b}, {archivo, archivo});

    int ganadoras = 0;
    qint64 importadas = 0;
    for (const Final &final : finales) {
        // A run that hung or crashed arrives here as -1 and fails, so losing the race is accepted
        // only as an orderly exit with code 1.
        QVERIFY2(final.codigo == 0 || final.codigo == 1,
                 qPrintable(QStringLiteral("código %1 (sin terminar a tiempo: -1): %2").arg(final.codigo).arg(final.errores)));
        if (final.codigo == 0) {
            ++ganadoras;
            importadas += final.json.value(QStringLiteral("importadas")).toInteger();
        } else {
            // The loser names what stood in its way and that nothing of it stayed.
            QVERIFY2(final.errores.contains(QStringLiteral("Otra importación")) || final.errores.contains(QStringLiteral("otra importación")),
                     qPrintable(final.errores));
            QVERIFY2(!final.json.value(QStringLiteral("error")).toString().isEmpty(), "sin error en el JSON");
        }
    }
    qInfo("códigos de salida %d y %d; importadas en total %lld", finales.at(0).codigo, finales.at(1).codigo,
          qlonglong(importadas));
    // Both may win, if the second starts late enough to find the sales already stored. The sum
    // decides then: 400 + 0 passes, while 400 + 400 = 800 means the file went in twice.
    QVERIFY(ganadoras >= 1);
    QCOMPARE(importadas, kVentas);
    CompruebaUnaVez(base, kVentas);
}

void PruebaImportacionSimultanea::ArchivosDistintosConClientesNuevos()
{
    // Different sales, the same customers, none of them in the destination yet.
    const BaseDePrueba base(QStringLiteral("fiab_simultanea_%1_clientes").arg(QCoreApplication::applicationPid()));
    ArchivoVentas generador(base.Conexion());
    const QString uno = m_carpeta->filePath(QStringLiteral("uno.qrx"));
    const QString dos = m_carpeta->filePath(QStringLiteral("dos.qrx"));
    // Both files hold 200 sales numbered from 1; only the last argument, U or D, tells the two
    // sets apart. Each is built on a temporary copy of the generator, not on the generator itself.
    QVERIFY(SoportePruebas::EscribeBytes(uno, ArchivoVentas(generador).Ventas(ArchivoVentas::Numeradas(kVentas / 2, 1, QStringLiteral("U"))).Bytes()));
    QVERIFY(SoportePruebas::EscribeBytes(dos, ArchivoVentas(generador).Ventas(ArchivoVentas::Numeradas(kVentas / 2, 1, QStringLiteral("D"))).Bytes()));

    InstalacionCli a(base.Nombre(), SoportePruebas::Puerto(), m_carpeta->filePath(QStringLiteral("c")));
    InstalacionCli b(base.Nombre(), SoportePruebas::Puerto(), m_carpeta->filePath(QStringLiteral("d")));
    const QList<Final> finales = Corre({&a, &b}, {uno, dos});

    qint64 importadas = 0;
    for (const Final &final : finales) {
        // Both may lose here, since each loser gets another try below.
        QVERIFY2(final.codigo == 0 || final.codigo == 1, qPrintable(final.errores));
        if (final.codigo == 0)
            importadas += final.json.value(QStringLiteral("importadas")).toInteger();
    }
    qInfo("códigos de salida %d y %d", finales.at(0).codigo, finales.at(1).codigo);
    // A loser may be told to try again; then it does, alone.
    for (qsizetype i = 0; i < finales.size(); ++i) {
        // Corre returns only after waiting for both processes, so the retry has no rival. The
        // index picks the same installation and file as the first time.
        if (finales.at(i).codigo != 0) {
            const CorridaCli otra = (i == 0 ? a : b).Ejecuta({QStringLiteral("importar"), i == 0 ? uno : dos,
                                                              QStringLiteral("--si"), QStringLiteral("--json")});
            QVERIFY2(otra.codigo == 0, otra.errores.constData());
            // Losers added nothing in the first count, so a winner's 200 plus a retry's 200 makes
            // 400.
            importadas += QJsonDocument::fromJson(otra.salida).object().value(QStringLiteral("importadas")).toInteger();
        }
    }
    QCOMPARE(importadas, kVentas);
    CompruebaUnaVez(base, kVentas);
}

void PruebaImportacionSimultanea::PrimeraCorridaDeVariosProgramas()
{
    // The first runs of one installation, all at once: each writes the missing
    // defaults into the store and may make the encryption key. None may read a
    // half-written store, lose what another wrote, or leave values that the key
    // on disk cannot decrypt.
    const BaseDePrueba base(QStringLiteral("fiab_simultanea_%1_inicio").arg(QCoreApplication::applicationPid()));
    constexpr int kProgramas = 8;
    for (int vuelta = 1; vuelta <= 4; ++vuelta) {
        // Built inside the loop, so each round goes through its constructor again before the eight
        // programs start together.
        InstalacionCli instalacion(base.Nombre(), SoportePruebas::Puerto(), m_carpeta->filePath(QStringLiteral("inicio")));
        QList<std::shared_ptr<QProcess>> procesos;
        for (int i = 0; i < kProgramas; ++i) {
            auto proceso = std::make_shared<QProcess>();
            // Each program exports to a file of its own, inicio-0.qrx to inicio-7.qrx, so within a
            // round they compete for the installation's store and not for the output.
            instalacion.Inicia(*proceso, {QStringLiteral("exportar"), m_carpeta->filePath(QStringLiteral("inicio-%1.qrx").arg(i)),
                                          QStringLiteral("--si")});
            procesos << proceso;
        }
        QStringList fallas;
        // Failures are gathered before checking, so the message shows every program that failed.
        // One that failed without printing still adds an empty entry and is not overlooked.
        for (const auto &proceso : std::as_const(procesos)) {
            if (!proceso->waitForFinished(kPlazoMs) || proceso->exitCode() != 0)
                fallas << QString::fromUtf8(proceso->readAllStandardError());
        }
        QVERIFY2(fallas.isEmpty(), qPrintable(QStringLiteral("vuelta %1: %2").arg(vuelta).arg(fallas.join(QLatin1Char('\n')))));
        // A ninth run, alone, has to work with the store just as the eight left it; damage that
        // none of them noticed while racing would surface here.
        const CorridaCli despues = instalacion.Ejecuta({QStringLiteral("exportar"), m_carpeta->filePath(QStringLiteral("inicio.qrx")),
                                                        QStringLiteral("--si")});
        QVERIFY2(despues.codigo == 0, despues.errores.constData());
        QFile almacen(instalacion.Almacen());
        QVERIFY(almacen.open(QIODevice::ReadOnly));
        const QByteArray texto = almacen.readAll();
        // Looks for the settings in the raw bytes of the store, so a value overwritten or dropped
        // by a concurrent writer is noticed even if the export succeeded.
        QVERIFY2(texto.contains("MySQLPuerto=" + QByteArray::number(SoportePruebas::Puerto())), texto.constData());
        QVERIFY2(texto.contains("MySQLServer=127.0.0.1"), texto.constData());
    }
}

// Creates a QCoreApplication and no GUI, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(PruebaImportacionSimultanea)
#include "PruebaImportacionSimultanea.moc"
