// Faults in the middle of work, on a server of this test's own: the server killed
// during a large import, the server stopped before an export, export targets that
// cannot be written, and the working copy left behind by a killed run.
#include "ArchivoVentas.h"
#include "HuellaBase.h"
#include "InstalacionCli.h"
#include "ServidorPrivado.h"
#include "SoportePruebas.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {
const QString base = QStringLiteral("fallas_destino");
const QString origen = QStringLiteral("fallas_origen");
constexpr int kVentasGrandes = 1500;
// The server refreshes its list of open transactions only when it was not read
// for a tenth of a second: polling faster keeps reading the same old list.
constexpr int kPausaSondeo = 150;

QString Texto(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

// Rows the import's open transaction has written so far, seen from another connection.
qlonglong FilasEnCurso(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT COALESCE(MAX(trx_rows_modified), 0) FROM information_schema.INNODB_TRX")) && q.next())
        return q.value(0).toLongLong();
    return -1;
}

// Whether some transaction waits for a lock: the import reached the one the test holds.
bool HayEspera(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT'"))
        && q.next() && q.value(0).toInt() > 0;
}

// A lock held by a connection of the test's own, so that a fault comes at a known
// point of the import however fast it runs: it waits there until the fault.
class Bloqueo
{
public:
    Bloqueo(const ServidorPrivado &servidor, const QString &base, const QString &lectura)
    {
        QSqlDatabase db = servidor.Abre(kNombre, base);
        // Gap locks, which hold back inserts into a range, exist only at this level.
        m_listo = QSqlQuery(db).exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"))
            && db.transaction() && QSqlQuery(db).exec(lectura);
    }
    ~Bloqueo()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kNombre, false);
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(kNombre);
    }
    bool Listo() const { return m_listo; }

private:
    static inline const QString kNombre = QStringLiteral("fallas_bloqueo");
    bool m_listo = false;
};

// Waits until the import started in `importacion` waits for the lock; false when it
// ended first or took too long.
bool EsperaAlBloqueo(QProcess &importacion, const QSqlDatabase &db)
{
    const QDeadlineTimer plazo(120000);
    // Waiting on the process also reads its output, so it never stalls on a full pipe.
    while (!plazo.hasExpired() && !importacion.waitForFinished(kPausaSondeo)) {
        if (HayEspera(db))
            return true;
    }
    return false;
}

bool Monta(const QStringList &argumentos)
{
    QProcess mount;
    mount.start(QStringLiteral("mount"), argumentos);
    return mount.waitForFinished(20000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
}

void Desmonta(const QString &carpeta)
{
    QProcess::execute(QStringLiteral("umount"), {carpeta});
}
} // namespace

class PruebaFallasServidor : public QObject
{
    Q_OBJECT

private:
    QString Ruta(const QString &nombre) const { return m_carpeta + QLatin1Char('/') + nombre; }
    QSqlDatabase Destino() const { return QSqlDatabase::database(QStringLiteral("fallas_destino")); }
    void ReabreDestino();
    void ExportacionSinArchivo(const QString &destino, const QString &motivo);

    QString m_carpeta;
    std::unique_ptr<ServidorPrivado> m_servidor;
    std::unique_ptr<InstalacionCli> m_cli;
    std::unique_ptr<InstalacionCli> m_cliOrigen;
    QString m_grande;   // a file of kVentasGrandes sales

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void ServidorMuertoEnMedioDeImportacion_data();
    void ServidorMuertoEnMedioDeImportacion();
    void ProgramaMuertoDejaSuCopia();
    void ServidorDetenidoAntesDeExportar();
    void DestinoDeExportacionInvalido_data();
    void DestinoDeExportacionInvalido();
    void DiscoLlenoOSoloLectura_data();
    void DiscoLlenoOSoloLectura();
};

void PruebaFallasServidor::initTestCase()
{
    SoportePruebas::FijaRegion();
    m_carpeta = QStringLiteral(EXPIMP_CARPETA_PRUEBAS "/fallas");
    {
        // A run that crashed may have left its server running on the old data:
        // going out of scope stops it.
        const ServidorPrivado anterior(Ruta(QStringLiteral("servidor")));
    }
    QDir(m_carpeta).removeRecursively();
    QVERIFY(QDir().mkpath(m_carpeta));
    m_servidor = std::make_unique<ServidorPrivado>(Ruta(QStringLiteral("servidor")));
    QString error;
    QVERIFY2(m_servidor->Inicia(&error), qPrintable(error));

    for (const QString &nombre : {base, origen}) {
        {
            QSqlDatabase admin = m_servidor->Abre(QStringLiteral("fallas_admin"));
            QVERIFY(QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(nombre)));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fallas_admin"));
        QSqlDatabase db = m_servidor->Abre(nombre, nombre);
        QVERIFY2(SoportePruebas::CargaScript(db, QStringLiteral(EXPIMP_SQL_DIR "/esquema.sql"), &error), qPrintable(error));
    }

    ArchivoVentas archivo(Destino());
    m_grande = Ruta(QStringLiteral("grande.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(m_grande, ArchivoVentas(archivo).Ventas(ArchivoVentas::Numeradas(kVentasGrandes, 1)).Bytes()));

    m_cli = std::make_unique<InstalacionCli>(base, m_servidor->Puerto(), Ruta(QStringLiteral("cli")));
    m_cliOrigen = std::make_unique<InstalacionCli>(origen, m_servidor->Puerto(), Ruta(QStringLiteral("cli-origen")));
    // The source holds a few sales, imported from a file, for the exports.
    const QString pocas = Ruta(QStringLiteral("pocas.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(pocas, ArchivoVentas(archivo).Ventas(ArchivoVentas::Numeradas(40, 9001, QStringLiteral("X"))).Bytes()));
    const CorridaCli carga = m_cliOrigen->Ejecuta({QStringLiteral("importar"), pocas, QStringLiteral("--si")});
    QVERIFY2(carga.codigo == 0, carga.errores.constData());
}

void PruebaFallasServidor::cleanupTestCase()
{
    for (const QString &nombre : {base, origen}) {
        QSqlDatabase::database(nombre, false).close();
        QSqlDatabase::removeDatabase(nombre);
    }
    if (m_servidor)
        m_servidor->Detiene(nullptr);
}

void PruebaFallasServidor::init()
{
    // A test that failed half way may have left the server down.
    if (!m_servidor->Vivo()) {
        QString error;
        QVERIFY2(m_servidor->Inicia(&error), qPrintable(error));
        ReabreDestino();
    }
}

void PruebaFallasServidor::ReabreDestino()
{
    for (const QString &nombre : {base, origen}) {
        QSqlDatabase::database(nombre, false).close();
        QSqlDatabase::removeDatabase(nombre);
        m_servidor->Abre(nombre, nombre);
    }
}

void PruebaFallasServidor::ServidorMuertoEnMedioDeImportacion_data()
{
    // Where the import is held until the server dies, and the rows its transaction
    // has written by then at least: the invoices stored, on the first delivery note
    // (the file holds invoices first); or every sale stored, on the first counter
    // the posting takes.
    QTest::addColumn<QString>("bloqueo");
    QTest::addColumn<qlonglong>("filasAntesDeMorir");
    QTest::newRow("al guardar las ventas") << QStringLiteral("SELECT * FROM remisiones FOR UPDATE")
                                           << qlonglong(kVentasGrandes / 2);
    QTest::newRow("al contabilizarlas") << QStringLiteral("SELECT * FROM contadores WHERE Nombre = 'Foliote' FOR UPDATE")
                                        << qlonglong(kVentasGrandes * 3);
}

void PruebaFallasServidor::ServidorMuertoEnMedioDeImportacion()
{
    QFETCH(QString, bloqueo);
    QFETCH(qlonglong, filasAntesDeMorir);
    const HuellaBase antes = HuellaBase::Toma(Destino(), {QStringLiteral("contadores")});
    QVERIFY(antes.Error().isEmpty());

    auto detenida = std::make_unique<Bloqueo>(*m_servidor, base, bloqueo);
    QVERIFY(detenida->Listo());
    QProcess importacion;
    m_cli->Inicia(importacion, {QStringLiteral("importar"), m_grande, QStringLiteral("--si"), QStringLiteral("--json")});
    QVERIFY(importacion.waitForStarted());
    QVERIFY2(EsperaAlBloqueo(importacion, Destino()),
             qPrintable(QStringLiteral("la importación no llegó al bloqueo: ") + Texto(importacion.readAllStandardError())));
    const qlonglong filas = FilasEnCurso(Destino());
    QVERIFY2(filas >= filasAntesDeMorir, qPrintable(QStringLiteral("filas escritas: %1").arg(filas)));
    QString error;
    QVERIFY2(m_servidor->Mata(&error), qPrintable(error));
    detenida.reset();

    QVERIFY2(importacion.waitForFinished(120000), "la importación no terminó al perder el servidor");
    QCOMPARE(importacion.exitStatus(), QProcess::NormalExit);
    const QString errores = Texto(importacion.readAllStandardError());
    // The reason comes last, after whatever the database driver printed.
    QVERIFY2(importacion.exitCode() == 1, qPrintable(errores.right(800)));
    QVERIFY2(errores.contains(QStringLiteral("No se importó ninguna venta")), qPrintable(errores.right(800)));
    QVERIFY2(errores.contains(QStringLiteral("se perdió la conexión con el servidor"), Qt::CaseInsensitive), qPrintable(errores.right(800)));
    const QJsonObject json = QJsonDocument::fromJson(importacion.readAllStandardOutput()).object();
    QVERIFY(!json.value(QStringLiteral("error")).toString().isEmpty());
    QVERIFY2(!QFileInfo::exists(m_cli->CarpetaPrograma() + QStringLiteral("/Temporal131008.txt")),
             "la copia de trabajo quedó en la carpeta del programa");

    // After the restart the server has rolled the import back: not one row of it.
    QVERIFY2(m_servidor->Inicia(&error), qPrintable(error));
    ReabreDestino();
    VERIFICA_SIN_CAMBIOS(antes, HuellaBase::Toma(Destino(), {QStringLiteral("contadores")}));

    // The same file then goes in whole.
    const CorridaCli otra = m_cli->Ejecuta({QStringLiteral("importar"), m_grande, QStringLiteral("--si"), QStringLiteral("--json")});
    QVERIFY2(otra.codigo == 0, otra.errores.constData());
    const QJsonObject resumen = QJsonDocument::fromJson(otra.salida).object();
    QCOMPARE(resumen.value(QStringLiteral("importadas")).toInt(), kVentasGrandes);
    QSqlQuery q(Destino());
    QVERIFY(q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM facturas) + (SELECT COUNT(*) FROM remisiones), "
                                  "(SELECT COUNT(*) FROM edoctacli WHERE CantidadCargo > 0)")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), kVentasGrandes);
    QCOMPARE(q.value(1).toInt(), kVentasGrandes);

    // Leave the destination empty again for the next faults.
    for (const char *tabla : {"facturas", "facturasdetalle", "remisiones", "remisionesdetalle", "clientes", "edoctacli",
                              "cxc", "anexopagosctes", "saldoscli"})
        QVERIFY(q.exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(tabla))));
}

void PruebaFallasServidor::ProgramaMuertoDejaSuCopia()
{
    // A run killed in its middle leaves its working copy (and its lock) behind:
    // the next run replaces the copy, imports everything once and removes it.
    const HuellaBase antes = HuellaBase::Toma(Destino(), {QStringLiteral("contadores")});
    const QString copia = m_cli->CarpetaPrograma() + QStringLiteral("/Temporal131008.txt");
    {
        // Held while storing, on the first delivery note.
        const Bloqueo detenida(*m_servidor, base, QStringLiteral("SELECT * FROM remisiones FOR UPDATE"));
        QVERIFY(detenida.Listo());
        QProcess importacion;
        m_cli->Inicia(importacion, {QStringLiteral("importar"), m_grande, QStringLiteral("--si")});
        QVERIFY(importacion.waitForStarted());
        QVERIFY2(EsperaAlBloqueo(importacion, Destino()),
                 qPrintable(QStringLiteral("la importación no llegó al bloqueo: ") + Texto(importacion.readAllStandardError())));
        importacion.kill();
        QVERIFY(importacion.waitForFinished(30000));
    }
    // Records are read while the copy exists; the kill came while they were stored.
    const bool quedoCopia = QFileInfo::exists(copia);

    // Whatever the dead run left, a stale copy with other contents is there now.
    QFile vieja(copia);
    QVERIFY(vieja.open(QIODevice::WriteOnly | QIODevice::Truncate));
    vieja.write(QByteArray(1 << 20, 'Z'));
    vieja.close();
    QVERIFY(QFile::setPermissions(copia, QFileDevice::ReadOwner));

    const CorridaCli otra = m_cli->Ejecuta({QStringLiteral("importar"), m_grande, QStringLiteral("--si"), QStringLiteral("--json")});
    QVERIFY2(otra.codigo == 0, otra.errores.constData());
    QCOMPARE(QJsonDocument::fromJson(otra.salida).object().value(QStringLiteral("importadas")).toInt(), kVentasGrandes);
    QVERIFY2(!QFileInfo::exists(copia), "la copia vieja sigue en la carpeta del programa");
    const HuellaBase despues = HuellaBase::Toma(Destino(), {QStringLiteral("contadores")});
    QCOMPARE(despues.Filas(QStringLiteral("facturas")) + despues.Filas(QStringLiteral("remisiones")),
             antes.Filas(QStringLiteral("facturas")) + antes.Filas(QStringLiteral("remisiones")) + kVentasGrandes);
    if (!quedoCopia)
        qInfo("La corrida muerta no dejó copia: se probó solo con la copia vieja puesta a mano.");
}

void PruebaFallasServidor::ServidorDetenidoAntesDeExportar()
{
    QString error;
    QVERIFY2(m_servidor->Detiene(&error), qPrintable(error));
    auto reinicia = qScopeGuard([&] {
        QVERIFY2(m_servidor->Inicia(&error), qPrintable(error));
        ReabreDestino();
    });
    const QString destino = Ruta(QStringLiteral("sin-servidor.qrx"));
    const CorridaCli corrida = m_cliOrigen->Ejecuta({QStringLiteral("exportar"), destino, QStringLiteral("--si"), QStringLiteral("--json")}, {}, 120000);
    QVERIFY(corrida.termino);
    QVERIFY2(corrida.codigo == 1, corrida.errores.constData());
    const QString errores = Texto(corrida.errores);
    QVERIFY2(errores.contains(QStringLiteral("No se pudo abrir la base de datos")), qPrintable(errores));
    QVERIFY2(errores.contains(QString::number(m_servidor->Puerto())), qPrintable(errores));
    QVERIFY(!QFileInfo::exists(destino));
    QVERIFY(!QDir(m_carpeta).entryList({QStringLiteral("sin-servidor*")}, QDir::AllEntries | QDir::Hidden).size());
}

void PruebaFallasServidor::ExportacionSinArchivo(const QString &destino, const QString &motivo)
{
    const QFileInfo antes(destino);
    const bool eraCarpeta = antes.isDir();
    const CorridaCli corrida = m_cliOrigen->Ejecuta({QStringLiteral("exportar"), destino, QStringLiteral("--si"), QStringLiteral("--json")});
    QVERIFY(corrida.termino);
    QVERIFY2(corrida.codigo == 1, qPrintable(QStringLiteral("código %1: %2").arg(corrida.codigo).arg(Texto(corrida.errores))));
    const QString errores = Texto(corrida.errores);
    QVERIFY2(errores.contains(motivo, Qt::CaseInsensitive), qPrintable(errores));
    QVERIFY2(errores.contains(QFileInfo(destino).fileName()), qPrintable(errores));
    QVERIFY(!QJsonDocument::fromJson(corrida.salida).object().value(QStringLiteral("error")).toString().isEmpty());
    if (eraCarpeta)
        QVERIFY(QFileInfo(destino).isDir() && QDir(destino).isEmpty());
    else
        QVERIFY(!QFileInfo::exists(destino));
    // Nor a half-written file beside it.
    const QFileInfo carpeta(QFileInfo(destino).absolutePath());
    if (carpeta.isDir())
        QCOMPARE(QDir(carpeta.absoluteFilePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void PruebaFallasServidor::DestinoDeExportacionInvalido_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("carpeta");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("carpeta que no existe") << QStringLiteral("no/existe/ventas.qrx") << false
                                           << QStringLiteral("No se pudo crear el archivo");
    QTest::newRow("una carpeta como archivo") << QStringLiteral("destino/es-carpeta.qrx") << true
                                              << QStringLiteral("No se pudo crear el archivo");
}

void PruebaFallasServidor::DestinoDeExportacionInvalido()
{
    QFETCH(QString, nombre);
    QFETCH(bool, carpeta);
    QFETCH(QString, motivo);
    const QString destino = Ruta(nombre);
    if (carpeta)
        QVERIFY(QDir().mkpath(destino));
    ExportacionSinArchivo(destino, motivo);
}

void PruebaFallasServidor::DiscoLlenoOSoloLectura_data()
{
    QTest::addColumn<QString>("opciones");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("disco lleno") << QStringLiteral("size=16k") << QStringLiteral("No se pudo");
    QTest::newRow("solo lectura") << QStringLiteral("ro,size=1m") << QStringLiteral("No se pudo crear el archivo");
}

void PruebaFallasServidor::DiscoLlenoOSoloLectura()
{
    QFETCH(QString, opciones);
    QFETCH(QString, motivo);
    const QString carpeta = Ruta(QStringLiteral("montaje"));
    QVERIFY(QDir().mkpath(carpeta));
    if (!Monta({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), opciones, QStringLiteral("tmpfs"), carpeta}))
        QSKIP("No se puede montar un tmpfs aquí (hace falta ser administrador): el disco lleno y la carpeta de solo "
              "lectura no se prueban.");
    auto desmonta = qScopeGuard([&] { Desmonta(carpeta); });
    ExportacionSinArchivo(carpeta + QStringLiteral("/ventas.qrx"), motivo);
}

QTEST_GUILESS_MAIN(PruebaFallasServidor)
#include "PruebaFallasServidor.moc"
