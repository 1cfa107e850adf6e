// `credenciales`: the password read from standard input, stored encrypted in the
// host's settings store, and used by the next connection; never shown anywhere.
#include "InstalacionCli.h"
#include "SoportePruebas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

// A server account of the test's own, dropped again when the object goes.
class CuentaDePrueba
{
public:
    // Accounts belong to the whole server and not to one database, so the name must not clash with
    // that of another run: "cli_" and twelve hexadecimal digits of a new UUID, 16 characters in
    // all.
    CuentaDePrueba(const BaseDePrueba &base, const QString &contrasena)
        : m_base(base)
        , m_usuario(QStringLiteral("cli_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
        // The password travels as a bound value, so the quotes and spaces of the test rows need no
        // escaping.
        base.Ejecuta(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY ?").arg(m_usuario), {contrasena});
        // The rights reach only the test's own database.
        base.Ejecuta(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(base.Nombre(), m_usuario));
    }
    ~CuentaDePrueba() { m_base.Ejecuta(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(m_usuario)); }

    QString Usuario() const { return m_usuario; }

private:
    // Only a reference is kept, and the destructor still uses it. The database must therefore be
    // declared before the account, so that it is destroyed after it.
    const BaseDePrueba &m_base;
    QString m_usuario;
};

// `credenciales --usuario` with the password on standard input: its exit code.
int GuardaCredenciales(const InstalacionCli &instalacion, const QString &usuario, const QByteArray &contrasena)
{
    // The line end is added here, so contrasena comes without one.
    return instalacion.Ejecuta({QStringLiteral("credenciales"), QStringLiteral("--usuario"), usuario}, contrasena + '\n')
        .codigo;
}

// An export that needs the connection and nothing else.
QStringList Exportar(const InstalacionCli &instalacion)
{
    return {QStringLiteral("exportar"), instalacion.Ruta(QStringLiteral("v.qrx")), QStringLiteral("--si")};
}

QByteArray Contenido(const QString &ruta)
{
    // A file that cannot be opened reads as empty, so a missing store makes the searches for "v1:"
    // fail.
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

} // namespace

// Every test builds its own installation, so no stored credentials pass from one to the next. Qt
// Test runs initTestCase once before them and each _data slot before the test of the same name.
class PruebaCredencialesLineaOrdenes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }

    void GuardaYConecta_data()
    {
        QTest::addColumn<QString>("contrasena");
        QTest::addColumn<QByteArray>("finDeLinea");
        QTest::newRow("sencilla") << QStringLiteral("Secreta9") << QByteArray("\n");
        // The outer spaces belong to the password: only the line end may be taken off, or the
        // server would refuse the login later in the test.
        QTest::newRow("espacios, comillas y acentos") << QStringLiteral(" Contraseña \"9\" ñ ") << QByteArray("\n");
        // The account's real password has no carriage return, so one left on the stored value
        // would make the export fail.
        QTest::newRow("fin de línea de Windows") << QStringLiteral("Secreta9") << QByteArray("\r\n");
        // End of input has to close the password just as a line end does.
        QTest::newRow("sin fin de línea") << QStringLiteral("Secreta9") << QByteArray();
    }

    void GuardaYConecta()
    {
        QFETCH(QString, contrasena);
        QFETCH(QByteArray, finDeLinea);
        // Declaration order matters: locals go in reverse, so the account is dropped while the
        // database object it refers to still exists.
        BaseDePrueba base(QStringLiteral("prueba_cli_credenciales"));
        CuentaDePrueba cuenta(base, contrasena);
        InstalacionCli instalacion(base.Nombre());
        const QString archivo = instalacion.Ruta(QStringLiteral("ventas.qrx"));

        const CorridaCli guardado = instalacion.Ejecuta({QStringLiteral("credenciales"), QStringLiteral("--usuario"),
                                                      cuenta.Usuario()},
                                                     contrasena.toUtf8() + finDeLinea);
        QVERIFY2(guardado.codigo == 0, qPrintable(guardado.Errores()));
        QVERIFY(QString::fromUtf8(guardado.salida).contains(instalacion.Almacen()));

        const QByteArray almacen = Contenido(instalacion.Almacen());
        // Both values must carry the "v1:" mark in the store, the user as well as the password.
        QVERIFY(almacen.contains("MySQLUsuario=v1:"));
        QVERIFY(almacen.contains("MySQLPassword=v1:"));
        // The store and both output streams are searched. The trimmed form is looked for as well,
        // since the password with outer spaces could otherwise appear without them unnoticed.
        for (const QByteArray &visto : {almacen, guardado.salida, guardado.errores}) {
            QVERIFY(!visto.contains(contrasena.toUtf8()));
            QVERIFY(!visto.contains(contrasena.trimmed().toUtf8()));
        }
        // Only the store is searched for the user's name, which an error message may show.
        QVERIFY(!almacen.contains(cuenta.Usuario().toUtf8()));

        // A new process that gets no credentials from the test, so it can connect only with what
        // the first run stored.
        const CorridaCli conectada = instalacion.Ejecuta(
            {QStringLiteral("exportar"), archivo, QStringLiteral("--si"), QStringLiteral("--json")});
        QVERIFY2(conectada.codigo == 0, qPrintable(conectada.Errores()));
        // The test puts no sales in the database: an export of nothing still ends with code 0.
        QCOMPARE(conectada.Json().value(QStringLiteral("exportadas")).toInt(), 0);
        QVERIFY(!conectada.errores.contains(contrasena.toUtf8()));
    }

    // Without --usuario the stored user stays; a wrong password fails without being shown.
    void ContrasenaEquivocada()
    {
        BaseDePrueba base(QStringLiteral("prueba_cli_credenciales_mal"));
        CuentaDePrueba cuenta(base, QStringLiteral("Correcta1"));
        InstalacionCli instalacion(base.Nombre());
        // A good pair is stored first, so that the next order has a user to keep.
        QCOMPARE(GuardaCredenciales(instalacion, cuenta.Usuario(), "Correcta1"), 0);
        // Storing succeeds even though the server would refuse this password; the error appears
        // only when an export connects.
        const CorridaCli cambio = instalacion.Ejecuta({QStringLiteral("credenciales")}, "Equivocada7\n");
        QVERIFY2(cambio.codigo == 0, qPrintable(cambio.Errores()));

        const CorridaCli fallida = instalacion.Ejecuta({QStringLiteral("exportar"), instalacion.Ruta(QStringLiteral("v.qrx")),
                                                     QStringLiteral("--si"), QStringLiteral("--json")});
        QCOMPARE(fallida.codigo, 1);
        // The account's name in the message shows that the user survived the order given without
        // --usuario.
        QVERIFY2(fallida.Errores().contains(cuenta.Usuario()), qPrintable(fallida.Errores()));
        QVERIFY(!fallida.Errores().contains(QStringLiteral("Equivocada7")));
        QVERIFY(!fallida.salida.contains("Equivocada7"));
        // With --json the failure also reaches standard output as an object with an "error"
        // member.
        QVERIFY(fallida.Json().contains(QStringLiteral("error")));
        // A failed connection must not leave an export file behind.
        QVERIFY(!QFile::exists(instalacion.Ruta(QStringLiteral("v.qrx"))));
    }

    // Stored under a key the installation no longer has: no connection is tried with
    // garbage, and `credenciales` mends it once it is told the user.
    void LlavePerdida()
    {
        BaseDePrueba base(QStringLiteral("prueba_cli_credenciales_llave"));
        CuentaDePrueba cuenta(base, QStringLiteral("Correcta1"));
        InstalacionCli instalacion(base.Nombre());
        const QStringList exportar = Exportar(instalacion);
        QCOMPARE(GuardaCredenciales(instalacion, cuenta.Usuario(), "Correcta1"), 0);
        // The store keeps its encrypted values, but nothing can read them any more.
        QVERIFY(QFile::remove(instalacion.Llave()));

        const CorridaCli sinLlave = instalacion.Ejecuta(exportar);
        QCOMPARE(sinLlave.codigo, 1);
        // The message has to name the store, the key and the order that mends them. The last
        // check, that the text about opening the database is absent, is how the test tells that no
        // connection was tried.
        QVERIFY2(sinLlave.Errores().contains(instalacion.Almacen()), qPrintable(sinLlave.Errores()));
        QVERIFY(sinLlave.Errores().contains(instalacion.Llave()));
        QVERIFY(sinLlave.Errores().contains(QStringLiteral("expimpventas-cli credenciales")));
        QVERIFY(!sinLlave.Errores().contains(QStringLiteral("No se pudo abrir la base de datos")));

        // The password alone is not enough here: the stored user cannot be read either, so there
        // is none to keep and the error asks for --usuario.
        const CorridaCli sinUsuario = instalacion.Ejecuta({QStringLiteral("credenciales")}, "Correcta1\n");
        QCOMPARE(sinUsuario.codigo, 1);
        QVERIFY2(sinUsuario.Errores().contains(QStringLiteral("--usuario")), qPrintable(sinUsuario.Errores()));

        // Given both values, the order writes them afresh, and the same export that failed above
        // now works.
        QCOMPARE(GuardaCredenciales(instalacion, cuenta.Usuario(), "Correcta1"), 0);
        const CorridaCli arreglada = instalacion.Ejecuta(exportar);
        QVERIFY2(arreglada.codigo == 0, qPrintable(arreglada.Errores()));
    }

    // Two accounts, two home folders, one host folder: what either stores, both use.
    // Values stored under one account's earlier key: the other account cannot read
    // them and is told how to mend it; once the first account has run, both can.
    void DosCuentasUnaInstalacion_data()
    {
        QTest::addColumn<bool>("llaveAnterior");
        QTest::newRow("llave de la instalación") << false;
        QTest::newRow("llave anterior de una cuenta") << true;
    }

    void DosCuentasUnaInstalacion()
    {
        QFETCH(bool, llaveAnterior);
        BaseDePrueba base(QStringLiteral("prueba_cli_dos_cuentas"));
        // One server account serves the whole test; "ana" and "beto" are only accounts on the
        // machine, switched with CambiaCuenta.
        CuentaDePrueba servidor(base, QStringLiteral("Primera1"));
        InstalacionCli instalacion(base.Nombre());
        const QStringList exportar = Exportar(instalacion);
        instalacion.CambiaCuenta(QStringLiteral("ana"));
        QCOMPARE(GuardaCredenciales(instalacion, servidor.Usuario(), "Primera1"), 0);
        CorridaCli corrida;
        if (llaveAnterior) {
            // As the earlier version left them: the key in ana's own folder.
            const QString llaveDeAna = instalacion.CarpetaConfiguracion() + QStringLiteral("/expimpventas/clave.bin");
            // rename does not create folders, so the destination needs its parent first.
            QVERIFY(QDir().mkpath(QFileInfo(llaveDeAna).absolutePath()));
            // The key is moved and not copied: with one left in the installation, beto could read
            // the values and the case would not arise.
            QVERIFY(QFile::rename(instalacion.Llave(), llaveDeAna));
            // Taken before beto's run, to compare the store's bytes with afterwards.
            const QByteArray antes = Contenido(instalacion.Almacen());
            instalacion.CambiaCuenta(QStringLiteral("beto"));
            corrida = instalacion.Ejecuta(exportar);
            QCOMPARE(corrida.codigo, 1);
            QVERIFY2(corrida.Errores().contains(instalacion.Almacen()), qPrintable(corrida.Errores()));
            QVERIFY(corrida.Errores().contains(QStringLiteral("expimpventas-cli credenciales")));
            // A run that cannot read the values must leave them alone; rewriting them would take
            // them from ana, who still holds the key.
            QCOMPARE(Contenido(instalacion.Almacen()), antes);
            instalacion.CambiaCuenta(QStringLiteral("ana"));
            corrida = instalacion.Ejecuta(exportar);
            QVERIFY2(corrida.codigo == 0, qPrintable(corrida.Errores()));
            // ana's plain export is enough to change the store: it read the values with her
            // earlier key and wrote them again, which is what lets beto connect below.
            QVERIFY(Contenido(instalacion.Almacen()) != antes);
        }
        // Both rows meet here: beto must connect with what ana stored, whether the key was the
        // installation's from the start or only since her last run.
        instalacion.CambiaCuenta(QStringLiteral("beto"));
        corrida = instalacion.Ejecuta(exportar);
        QVERIFY2(corrida.codigo == 0, qPrintable(corrida.Errores()));

        // The password changes on the server; the other account stores it.
        base.Ejecuta(QStringLiteral("ALTER USER '%1'@'%' IDENTIFIED BY 'Segunda2'").arg(servidor.Usuario()));
        // Still as beto and without --usuario: only the password is replaced, next to the user
        // that ana stored.
        QCOMPARE(instalacion.Ejecuta({QStringLiteral("credenciales")}, "Segunda2\n").codigo, 0);
        // The server no longer accepts "Primera1", so ana's success shows that she reads the
        // password beto stored.
        instalacion.CambiaCuenta(QStringLiteral("ana"));
        corrida = instalacion.Ejecuta(exportar);
        QVERIFY2(corrida.codigo == 0, qPrintable(corrida.Errores()));

        // The key is the installation's, beside the host's file; no account gets one.
        QVERIFY(QFileInfo(instalacion.Llave()).isFile());
        QVERIFY(!QFileInfo::exists(instalacion.Ruta(QStringLiteral("beto/config/expimpventas"))));
        // ana's folder exists only in the row where this test made it with mkpath, so the expected
        // value is the row's own flag.
        QCOMPARE(QFileInfo::exists(instalacion.Ruta(QStringLiteral("ana/config/expimpventas"))), llaveAnterior);
    }

    // Nothing on standard input: nothing stored, the user stays the default one.
    void SinContrasena()
    {
        // No database or server account is made, as this test gives no order but `credenciales`.
        InstalacionCli instalacion(QStringLiteral("sin_base"));
        // Ejecuta sends empty input by default and closes it, so the program meets the end of
        // input at once.
        const CorridaCli corrida = instalacion.Ejecuta({QStringLiteral("credenciales"), QStringLiteral("--usuario"),
                                                     QStringLiteral("ana")});
        QCOMPARE(corrida.codigo, 1);
        QVERIFY2(corrida.Errores().contains(QStringLiteral("No llegó la contraseña")), qPrintable(corrida.Errores()));

        // Run without --usuario to reveal what is stored: "root" in the answer means that the
        // refused order did not leave "ana" behind.
        const CorridaCli despues = instalacion.Ejecuta({QStringLiteral("credenciales"), QStringLiteral("--json")}, "x\n");
        QCOMPARE(despues.codigo, 0);
        QCOMPARE(despues.Json(), QJsonObject({{QStringLiteral("usuario"), QStringLiteral("root")}}));
    }
};

// Makes a main with a QCoreApplication, so the test needs no display. The moc file is included
// after it because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(PruebaCredencialesLineaOrdenes)
#include "PruebaCredencialesLineaOrdenes.moc"
