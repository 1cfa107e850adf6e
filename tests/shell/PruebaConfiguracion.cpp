// Start-up configuration: the INI file beside the program, the host's settings store
// with its defaults, the wrong-folder path and credentials that cannot be read.
#include "BasesDD.h"
#include "Cp1252.h"
#include "Configuracion.h"
#include "DelRegistro.h"
#include "SoportePruebas.h"
#include "Utilerias.h"
#include "libRQCM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {
// Records what the user would have been told and gives the prepared answer.
class AvisosGrabados : public AvisosConfiguracion
{
public:
    // With the default, the question about editing the INI is answered no, so Carga can build this
    // object without choosing an answer and no editor is started from there.
    explicit AvisosGrabados(bool editar = false) : m_editar(editar) {}
    void MuestraRutaIncorrecta(const QString &texto) override { mensajes << texto; }
    bool PreguntaEditarIni() override
    {
        ++preguntas;
        return m_editar;
    }
    QStringList mensajes;
    // Counted apart from the messages, so that a test can require that the question was put
    // exactly once in a start.
    int preguntas = 0;

private:
    bool m_editar;
};
} // namespace

// Two INI files take part in these tests: the program's own, at Ini(), names the host's folder,
// and the store inside that folder, at Almacen(), holds the connection. A typical test writes both
// with PreparaInstalacion, loads them through Carga, and then checks the values that reached
// BasesDD as well as what was written back. The folder is new for each test, so no test depends on
// what another one left.
class PruebaConfiguracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void LeeValorIni_data();
    void LeeValorIni();
    void LeeValorIniSinPoderEscribir_data();
    void LeeValorIniSinPoderEscribir();
    void CarpetaIncorrecta_data();
    void CarpetaIncorrecta();
    void ServidorEnBlanco_data();
    void ServidorEnBlanco();
    void Puerto_data();
    void Puerto();
    void CredencialesPorDefecto();
    void CredencialesGuardadas();
    void CredencialesQueNoSeDescifran_data();
    void CredencialesQueNoSeDescifran();
    void LlaveAnteriorDeLaCuenta();
    void IniDeWindows();
    void BaseDeDatos_data();
    void BaseDeDatos();
    void ConfiguracionAbreLaBase();

private:
    // The folder name carries a space and an ñ, so a path that is split or encoded wrongly on its
    // way to the INI functions shows up in the tests that use it.
    QString Ini() const { return m_carpeta->filePath(QStringLiteral("programa ñ/expimpventas.ini")); }
    QString Nodrix() const { return m_carpeta->filePath(QStringLiteral("Nodrix Central")); }
    QString Almacen() const { return Nodrix() + QStringLiteral("/nodrixcentral.ini"); }
    // Key file inside the host's folder, beside the store. Tests look at whether it exists: it
    // must appear once credentials are stored, and must not appear when the configured folder is
    // wrong.
    QString Llave() const { return Nodrix() + QStringLiteral("/expimpventas.llave"); }
    // Encryption under the key of the test's installation.
    Utilerias Cifrador() const;
    static void Escribe(const QString &ruta, const QByteArray &bytes);
    // A host installation whose store holds `conexion` under [Conexion].
    void PreparaInstalacion(const QByteArray &conexion);
    // Runs one complete start over the current files. A true result does not mean that `error` is
    // empty: credentials that cannot be decrypted still give true, with the explanation in
    // `error`. With `conBase` false the database name is neither read into `bases` nor written to
    // the INI.
    bool Carga(BasesDD &bases, QString *error, bool conBase = true);
    QString Almacenado(const QString &nombre) const;
    QString Abiertos() const;

    // Held by pointer so that init() can make a new folder and cleanup() can delete it between
    // tests; the object itself lives for the whole run.
    std::unique_ptr<QTemporaryDir> m_carpeta;
    // Lives as long as the test object, unlike m_carpeta, because PATH is pointed at it just once,
    // in initTestCase().
    QTemporaryDir m_abridor;
    libRQCM m_lib;
};

void PruebaConfiguracion::initTestCase()
{
    SoportePruebas::FijaRegion();
    // The desktop's opener is replaced by one that writes down what it was asked to open.
    const QString abridor = m_abridor.filePath(QStringLiteral("xdg-open"));
    // The script appends one line for each argument it receives. The doubled backslash reaches the
    // shell as \n inside the printf format, and arg() replaces %1 with the log's path while
    // leaving %s alone.
    Escribe(abridor, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n")
                         .arg(m_abridor.filePath(QStringLiteral("abiertos.txt")))
                         .toUtf8());
    // The script is written as an ordinary file, so it needs the execute bit before a search
    // through PATH can run it.
    QFile::setPermissions(abridor, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Put in front of the existing PATH, so that this xdg-open is found before one installed on
    // the machine, while other commands can still be found.
    qputenv("PATH", m_abridor.path().toLocal8Bit() + ':' + qgetenv("PATH"));
}

void PruebaConfiguracion::init()
{
    m_carpeta = std::make_unique<QTemporaryDir>();
    // The program's folder is made here because some tests start without an INI and expect it to
    // be created; with the folder missing, that write would have nowhere to go.
    QDir(m_carpeta->path()).mkpath(QStringLiteral("programa ñ"));
    QDir().mkpath(Nodrix());
    // Points the account's key at a place inside the temporary folder, so a test neither reads nor
    // creates the key of the account that runs it. The folder "cuenta" is not made here; a test
    // that needs a key there makes it.
    Utilerias::FijaRutaLlaveCuenta(m_carpeta->filePath(QStringLiteral("cuenta/clave.bin")));
    // The opener appends and its folder outlives the test, so without this removal Abiertos()
    // would return what an earlier test had opened.
    QFile::remove(m_abridor.filePath(QStringLiteral("abiertos.txt")));
}

void PruebaConfiguracion::cleanup()
{
    // The path is static state of Utilerias and outlives the test, so it is taken back before the
    // folder it points into is deleted.
    Utilerias::FijaRutaLlaveCuenta(QString());
    m_carpeta.reset();
}

void PruebaConfiguracion::Escribe(const QString &ruta, const QByteArray &bytes)
{
    // Missing parent folders are created first, so a caller can name a nested path such as
    // "Contabilidad Año/nodrix/nodrixcentral.ini" directly.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // A failed check returns from this helper only. The test is marked as failed, but its caller
    // carries on with the next statement.
    QVERIFY(SoportePruebas::EscribeBytes(ruta, bytes));
}

void PruebaConfiguracion::PreparaInstalacion(const QByteArray &conexion)
{
    Escribe(Almacen(), "[Conexion]\n" + conexion);
    // This line makes the installation reachable. Without it the program's INI would name no
    // folder, the default C:\nodrixcentral would be tried, and the load would end in the
    // wrong-folder path.
    QVERIFY(m_lib.EscribeIni(QStringLiteral("Configuración"), QStringLiteral("Ruta de Nodrix Central"), Nodrix(), Ini()));
}

bool PruebaConfiguracion::Carga(BasesDD &bases, QString *error, bool conBase)
{
    // New objects for each call, so two calls in one test behave like two separate starts: the
    // second can know only what the first left in the files and in static state.
    DelRegistro registro;
    Utilerias utilerias;
    AvisosGrabados avisos;
    const bool completa = CargaConfiguracion(m_lib, registro, bases, utilerias, Ini(), conBase, avisos, error);
    // The message goes to the test log instead of failing here, so that when the caller's check on
    // the result fails, the reason can be read beside it.
    if (!avisos.mensajes.isEmpty())
        qWarning("%s", qPrintable(avisos.mensajes.first()));
    return completa;
}

Utilerias PruebaConfiguracion::Cifrador() const
{
    // The key is shared through the file in the host's folder, not through the object. What a
    // Utilerias made here encrypts can therefore be decrypted by the separate one inside Carga,
    // and the other way round.
    Utilerias utilerias;
    utilerias.FijaCarpetaLlave(Nodrix());
    return utilerias;
}

QString PruebaConfiguracion::Almacenado(const QString &nombre) const
{
    // Gives the text as it stands in the store, so a credential comes back still encrypted. Tests
    // compare this text to tell whether a value was rewritten.
    return m_lib.LeeIni(QStringLiteral("Conexion"), nombre, Almacen());
}

QString PruebaConfiguracion::Abiertos() const
{
    QFile archivo(m_abridor.filePath(QStringLiteral("abiertos.txt")));
    // No log file means that the opener has not run, which is reported as an empty string.
    // Trimming drops the line end that the script adds, so a single opening compares equal to the
    // address alone.
    return archivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(archivo.readAll()).trimmed() : QString();
}

void PruebaConfiguracion::LeeValorIni_data()
{
    QTest::addColumn<QByteArray>("contenido");   // null: no INI file
    QTest::addColumn<QString>("devuelto");
    QTest::addColumn<QByteArray>("lineaEscrita");

    QTest::newRow("sin archivo") << QByteArray() << "C:\\nodrixcentral"
                                 << QByteArray("Ruta de Nodrix Central=C:\\nodrixcentral");
    QTest::newRow("sin la clave") << QByteArray("[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=1\n") << "C:\\nodrixcentral"
                                  << QByteArray("Ruta de Nodrix Central=C:\\nodrixcentral");
    // A key that is present without a value counts as missing: the default is returned and also
    // replaces the empty line in the file.
    QTest::newRow("clave vacía") << QByteArray("[Configuraci\xC3\xB3n]\nRuta de Nodrix Central=\n") << "C:\\nodrixcentral"
                                 << QByteArray("Ruta de Nodrix Central=C:\\nodrixcentral");
    QTest::newRow("valor presente") << QByteArray("[Configuraci\xC3\xB3n]\nRuta de Nodrix Central=/srv/nodrix\n")
                                    << "/srv/nodrix" << QByteArray("Ruta de Nodrix Central=/srv/nodrix");
}

void PruebaConfiguracion::LeeValorIni()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, devuelto);
    QFETCH(QByteArray, lineaEscrita);
    // Only the first row passes a null array, and it leaves the INI absent. An empty but non-null
    // array would create an empty file, which is a different case.
    if (!contenido.isNull())
        Escribe(Ini(), contenido);
    // The leading :: is needed: inside this class the plain name finds the test method, which
    // takes no arguments, before the program's function.
    QCOMPARE(::LeeValorIni(QStringLiteral("Configuración"), QStringLiteral("Ruta de Nodrix Central"),
                           QStringLiteral("C:\\nodrixcentral"), m_lib, Ini()),
             devuelto);
    QFile archivo(Ini());
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    // Line ends are unified first, so the check accepts either kind. The comparison is by whole
    // lines, so a key written twice on one line or with extra text after its value does not match.
    const QList<QByteArray> lineas = archivo.readAll().replace("\r\n", "\n").split('\n');
    QVERIFY(lineas.contains(QByteArray("[Configuraci\xC3\xB3n]")));
    QVERIFY(lineas.contains(lineaEscrita));
}

void PruebaConfiguracion::LeeValorIniSinPoderEscribir_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("carpeta que pasa por un archivo") << "archivo";
    QTest::newRow("el INI es una carpeta") << "carpeta";
}

void PruebaConfiguracion::LeeValorIniSinPoderEscribir()
{
    QFETCH(QString, caso);
    QString ini;
    // Two ways to make the write impossible: a plain file stands where the folder should be, or a
    // folder stands where the file should be. Neither relies on permissions, which an
    // administrator account would pass over. The call must still return the default.
    if (caso == QLatin1String("archivo")) {
        Escribe(m_carpeta->filePath(QStringLiteral("simple")), "x");
        ini = m_carpeta->filePath(QStringLiteral("simple/expimpventas.ini"));
    } else {
        ini = m_carpeta->filePath(QStringLiteral("expimpventas.ini"));
        QVERIFY(QDir().mkpath(ini));
    }
    QCOMPARE(::LeeValorIni(QStringLiteral("Configuración"), QStringLiteral("Base de datos a usar"),
                           QStringLiteral("datos1"), m_lib, ini),
             QStringLiteral("datos1"));
}

void PruebaConfiguracion::CarpetaIncorrecta_data()
{
    QTest::addColumn<bool>("conIni");     // false: first run, no INI file yet
    QTest::addColumn<bool>("editar");
    QTest::newRow("primera vez, no edita") << false << false;
    QTest::newRow("primera vez, edita") << false << true;
    QTest::newRow("carpeta sin almacén, no edita") << true << false;
    QTest::newRow("carpeta sin almacén, edita") << true << true;
}

void PruebaConfiguracion::CarpetaIncorrecta()
{
    QFETCH(bool, conIni);
    QFETCH(bool, editar);
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    if (editar)
        QSKIP("el abridor de prueba sólo sustituye a xdg-open");
#endif
    // On a first run the folder reported as wrong is the default itself, and it must also have
    // been written to the new INI, which the LeeIni check below confirms.
    QString ruta = QStringLiteral("C:\\nodrixcentral");
    if (conIni) {
        // The folder exists and even has a store by another name.
        QDir().mkpath(Nodrix());
        Escribe(Nodrix() + QStringLiteral("/otro.ini"), "[Conexion]\n");
        ruta = Nodrix();
        QVERIFY(m_lib.EscribeIni(QStringLiteral("Configuración"), QStringLiteral("Ruta de Nodrix Central"), ruta, Ini()));
    }

    BasesDD bases;
    DelRegistro registro;
    Utilerias utilerias;
    AvisosGrabados avisos(editar);
    QString error = QStringLiteral("sin tocar");
    QVERIFY(!CargaConfiguracion(m_lib, registro, bases, utilerias, Ini(), true, avisos, &error));

    // The text is compared whole, with its bare \r line breaks, the INI's path in parentheses and
    // the rejected folder at the end, so any change in wording or spacing in the program has to be
    // repeated here.
    const QString esperado = QStringLiteral("En el archivo de configuración de este programa\r\r(") + Ini()
                             + QStringLiteral(")\r\rdebe indicarse la ruta correcta de Nodrix Central.\r"
                                              "Ruta indicada e incorrecta: \r\r")
                             + ruta;
    QCOMPARE(avisos.mensajes, QStringList{esperado});
    QCOMPARE(avisos.preguntas, 1);
    QCOMPARE(m_lib.LeeIni(QStringLiteral("Configuración"), QStringLiteral("Ruta de Nodrix Central"), Ini()), ruta);

    // Nothing loaded, nothing written to any store, no key made.
    QVERIFY(bases.cRuta.isEmpty() && bases.cUsuario.isEmpty() && bases.cMiBase.isEmpty());
    // In the rows with an INI the host's folder does exist, so this shows that a missing store is
    // not created there: an existing folder is not taken for an installation.
    QVERIFY(!QFileInfo::exists(Almacen()));
    QVERIFY(!QFileInfo::exists(Llave()));
    QVERIFY(!QFileInfo::exists(Utilerias::RutaLlaveCuenta()));

    if (editar) {
        // The opener runs as a separate process and writes its log a little later, so the
        // comparison is repeated until it holds or times out.
        QTRY_COMPARE(Abiertos(), QUrl::fromLocalFile(Ini()).toString());
    } else {
        // That nothing was opened cannot be waited for, so an opener started by mistake gets 300
        // ms to write its log before the log is required to be empty.
        QTest::qWait(300);
        QCOMPARE(Abiertos(), QString());
    }
}

void PruebaConfiguracion::ServidorEnBlanco_data()
{
    QTest::addColumn<QByteArray>("conexion");
    QTest::addColumn<QString>("servidor");
    QTest::newRow("vacío") << QByteArray("MySQLServer=\nservidor=equipo-central\n") << "equipo-central";
    QTest::newRow("solo blancos") << QByteArray("MySQLServer=   \nservidor=192.168.1.20\n") << "192.168.1.20";
    QTest::newRow("sin la clave") << QByteArray("servidor=equipo-central\n") << "equipo-central";
    QTest::newRow("con valor") << QByteArray("MySQLServer=base.local\nservidor=equipo-central\n") << "base.local";
}

void PruebaConfiguracion::ServidorEnBlanco()
{
    QFETCH(QByteArray, conexion);
    QFETCH(QString, servidor);
    PreparaInstalacion(conexion);
    BasesDD bases;
    QString error;
    QVERIFY(Carga(bases, &error));
    QCOMPARE(error, QString());
    QCOMPARE(bases.cRuta, servidor);
    QCOMPARE(Almacenado(QStringLiteral("MySQLServer")), servidor);
}

void PruebaConfiguracion::Puerto_data()
{
    QTest::addColumn<QByteArray>("conexion");
    QTest::addColumn<QString>("puerto");
    QTest::newRow("vacío") << QByteArray("MySQLPuerto=\n") << "3306";
    QTest::newRow("sin la clave") << QByteArray("servidor=equipo\n") << "3306";
    // A value that is no usable port number is replaced as if it were missing: 0 and abc both end
    // as 3306, MySQL's usual port, in memory and in the store. 33061 is kept.
    QTest::newRow("cero") << QByteArray("MySQLPuerto=0\n") << "3306";
    QTest::newRow("letras") << QByteArray("MySQLPuerto=abc\n") << "3306";
    QTest::newRow("con valor") << QByteArray("MySQLPuerto=33061\n") << "33061";
}

void PruebaConfiguracion::Puerto()
{
    QFETCH(QByteArray, conexion);
    QFETCH(QString, puerto);
    PreparaInstalacion(conexion);
    BasesDD bases;
    QString error;
    QVERIFY(Carga(bases, &error));
    QCOMPARE(bases.cPuerto, puerto);
    QCOMPARE(Almacenado(QStringLiteral("MySQLPuerto")), puerto);
}

void PruebaConfiguracion::CredencialesPorDefecto()
{
    // Both credentials are blank, one empty and one made of spaces. They become root and an empty
    // password, and each is stored encrypted, even the empty one, so neither entry is blank at the
    // next start.
    PreparaInstalacion("MySQLServer=127.0.0.1\nMySQLUsuario=\nMySQLPassword=  \n");
    BasesDD bases;
    QString error;
    QVERIFY(Carga(bases, &error));
    QCOMPARE(error, QString());
    QCOMPARE(bases.cUsuario, QStringLiteral("root"));
    QCOMPARE(bases.cPassword, QString());

    const QString usuario = Almacenado(QStringLiteral("MySQLUsuario"));
    const QString contrasena = Almacenado(QStringLiteral("MySQLPassword"));
    QVERIFY(usuario.startsWith(QStringLiteral("v1:")));
    QVERIFY(contrasena.startsWith(QStringLiteral("v1:")));
    QVERIFY(!usuario.contains(QStringLiteral("root")));
    QCOMPARE(*Cifrador().DesEncripta(usuario), QStringLiteral("root"));
    QCOMPARE(*Cifrador().DesEncripta(contrasena), QString());
    QVERIFY(QFileInfo::exists(Llave()));
    QVERIFY(!QFileInfo::exists(Utilerias::RutaLlaveCuenta()));

    // A second start finds them and leaves them as they are.
    BasesDD otra;
    QVERIFY(Carga(otra, &error));
    QCOMPARE(otra.cUsuario, QStringLiteral("root"));
    // The encrypted texts themselves are compared, not just what they decrypt to, which shows that
    // the second start did not write them again.
    QCOMPARE(Almacenado(QStringLiteral("MySQLUsuario")), usuario);
    QCOMPARE(Almacenado(QStringLiteral("MySQLPassword")), contrasena);
}

void PruebaConfiguracion::CredencialesGuardadas()
{
    // Encrypting before the store exists works because init() has already made the host's folder,
    // where the key is kept. The password has an ñ and quotes, so it also shows that such
    // characters come back intact.
    Utilerias utilerias = Cifrador();
    PreparaInstalacion("MySQLServer=127.0.0.1\nMySQLPuerto=3307\nMySQLUsuario=" + utilerias.Encripta("ventas")->toLatin1()
                       + "\nMySQLPassword=" + utilerias.Encripta("Contraseña 'ñ'")->toLatin1() + "\n");
    BasesDD bases;
    QString error;
    QVERIFY(Carga(bases, &error));
    QCOMPARE(error, QString());
    QCOMPARE(bases.cRuta, QStringLiteral("127.0.0.1"));
    QCOMPARE(bases.cPuerto, QStringLiteral("3307"));
    QCOMPARE(bases.cUsuario, QStringLiteral("ventas"));
    QCOMPARE(bases.cPassword, QStringLiteral("Contraseña 'ñ'"));
}

void PruebaConfiguracion::CredencialesQueNoSeDescifran_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("forma");
    QTest::newRow("contraseña en claro") << "MySQLPassword" << "claro";
    QTest::newRow("contraseña alterada") << "MySQLPassword" << "alterada";
    QTest::newRow("contraseña de otra instalación") << "MySQLPassword" << "otra llave";
    QTest::newRow("usuario en claro") << "MySQLUsuario" << "claro";
    QTest::newRow("usuario de otra instalación") << "MySQLUsuario" << "otra llave";
}

void PruebaConfiguracion::CredencialesQueNoSeDescifran()
{
    QFETCH(QString, nombre);
    QFETCH(QString, forma);
    const QString secreto = QStringLiteral("Secreto#2013");
    QString guardado;
    if (forma == QLatin1String("claro")) {
        guardado = secreto;
    } else if (forma == QLatin1String("alterada")) {
        guardado = *Cifrador().Encripta(secreto);
        const qsizetype medio = guardado.size() / 2;
        // Swaps the middle character for one sure to differ: an A becomes B, anything else becomes
        // A. The length and the v1: mark at the start stay as they were, so the value still looks
        // encrypted and fails on its content.
        guardado[medio] = guardado.at(medio) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    } else {
        Utilerias otra;
        otra.FijaCarpetaLlave(m_carpeta->filePath(QStringLiteral("otra instalación")));
        QVERIFY(QDir().mkpath(m_carpeta->filePath(QStringLiteral("otra instalación"))));
        guardado = *otra.Encripta(secreto);
        // Makes this installation's own key exist beforehand, so the failure comes from a key that
        // does not match and not from one that is absent.
        QVERIFY(Cifrador().Encripta(QStringLiteral("la llave de esta instalación")).has_value());
    }
    // The other credential is left blank and takes its default, so the error can come only from
    // the one under test.
    const QString otro = nombre == QLatin1String("MySQLPassword") ? QStringLiteral("MySQLUsuario")
                                                                   : QStringLiteral("MySQLPassword");
    // The form of arg() with several strings replaces them in one pass, so a percent sign inside
    // the stored value would not be taken for a place marker.
    PreparaInstalacion(QStringLiteral("MySQLServer=127.0.0.1\n%1=%2\n%3=\n").arg(nombre, guardado, otro).toUtf8());

    BasesDD bases;
    QString error;
    // Credentials that cannot be read do not stop the load. It completes and the trouble is
    // reported through `error`.
    QVERIFY(Carga(bases, &error));
    QVERIFY2(error.contains(Almacen()), qPrintable(error));
    QVERIFY2(error.contains(nombre), qPrintable(error));
    // Says how to store them again.
    QVERIFY2(error.contains(QStringLiteral("expimpventas-cli credenciales")), qPrintable(error));
    // The key file must be named when the value was encrypted and the key did not fit it. For a
    // value in plain text no key is at fault, so the path is not required.
    if (forma != QLatin1String("claro"))
        QVERIFY2(error.contains(Llave()), qPrintable(error));
    // In the plain-text rows the stored value is the secret itself, so a message that quoted the
    // entry would show it.
    QVERIFY(!error.contains(secreto));
    // Never garbage credentials: what could not be read stays empty.
    if (nombre == QLatin1String("MySQLPassword"))
        QCOMPARE(bases.cPassword, QString());
    else
        QCOMPARE(bases.cUsuario, QString());
    // The unreadable value is left for the user to replace; it is not overwritten.
    QCOMPARE(Almacenado(nombre), guardado);
}

// What an account stored under its own key before is read, stored again under the
// installation's key, and from then on read without the account's key.
void PruebaConfiguracion::LlaveAnteriorDeLaCuenta()
{
    Utilerias anterior;
    // Encripta makes its key in this folder. The file is then moved to the account's path, which
    // leaves the two texts encrypted under what now is the account's key.
    anterior.FijaCarpetaLlave(m_carpeta->path());
    const QString usuario = *anterior.Encripta(QStringLiteral("ventas"));
    const QString contrasena = *anterior.Encripta(QStringLiteral("Contraseña 'ñ'"));
    // Renaming does not create folders, so the destination's folder has to be there first.
    QVERIFY(QDir().mkpath(QFileInfo(Utilerias::RutaLlaveCuenta()).absolutePath()));
    QVERIFY(QFile::rename(anterior.RutaLlave(), Utilerias::RutaLlaveCuenta()));
    PreparaInstalacion(("MySQLServer=127.0.0.1\r\nMySQLUsuario=" + usuario + "\r\nMySQLPassword=" + contrasena
                        + "\r\nservidor=equipo1\r\n")
                           .toUtf8());
    QFile::setPermissions(Almacen(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    // Read back instead of reusing the flags set above, because a file system may not keep every
    // one of them. What counts is that the load leaves the effective permissions unchanged when it
    // rewrites the store.
    const QFileDevice::Permissions permisos = QFileInfo(Almacen()).permissions();

    BasesDD bases;
    QString error;
    QVERIFY(Carga(bases, &error));
    QCOMPARE(error, QString());
    QCOMPARE(bases.cUsuario, QStringLiteral("ventas"));
    QCOMPARE(bases.cPassword, QStringLiteral("Contraseña 'ñ'"));
    for (const QString &nombre : {QStringLiteral("MySQLUsuario"), QStringLiteral("MySQLPassword")}) {
        QVERIFY(Almacenado(nombre) != usuario && Almacenado(nombre) != contrasena);
        // A new object for each credential, so the answer of DeLlaveAnterior() concerns the
        // decryption just above it and nothing carried over from the other one.
        Utilerias instalacion = Cifrador();
        QVERIFY(instalacion.DesEncripta(Almacenado(nombre)).has_value());
        QVERIFY(!instalacion.DeLlaveAnterior());
    }
    QCOMPARE(QFileInfo(Almacen()).permissions(), permisos);
    QFile almacen(Almacen());
    QVERIFY(almacen.open(QIODevice::ReadOnly));
    // The store mixes line ends: its section line ends in \n and the keys in \r\n. The keys
    // already there keep theirs, and the added port line comes last and ends in a bare \n.
    QVERIFY(almacen.readAll().contains("\r\nservidor=equipo1\r\nMySQLPuerto=3306\n"));
    almacen.close();

    // Another account, without that key, reads them now.
    Utilerias::FijaRutaLlaveCuenta(m_carpeta->filePath(QStringLiteral("otra cuenta/clave.bin")));
    BasesDD otra;
    QVERIFY(Carga(otra, &error));
    QCOMPARE(error, QString());
    QCOMPARE(otra.cUsuario, QStringLiteral("ventas"));
    QCOMPARE(otra.cPassword, QStringLiteral("Contraseña 'ñ'"));
}

// The program's INI as a Windows program leaves it: Windows-1252, CR LF, the section
// in capitals, the host folder's name with an accent. It is read as it is, and the
// missing key goes into that section in that encoding: never a second section.
void PruebaConfiguracion::IniDeWindows()
{
    const QString carpeta = m_carpeta->filePath(QStringLiteral("Contabilidad Año/nodrix"));
    Escribe(carpeta + QStringLiteral("/nodrixcentral.ini"), "[CONEXION]\r\nMySQLServer=127.0.0.1\r\n");
    QByteArray ruta;
    QVERIFY(Cp1252::Codifica(QDir::toNativeSeparators(carpeta), &ruta));
    // The file opens with a blank line, has the key in small letters and blanks around the equals
    // sign. The byte D3 is Ó in Windows-1252, so finding the section means matching an accented
    // letter in either case.
    const QByteArray antes = "\r\n[CONFIGURACI\xD3N]\r\nruta de nodrix central = " + ruta + "\r\n";
    Escribe(Ini(), antes);

    BasesDD bases;
    QString error;
    QVERIFY(Carga(bases, &error));
    QCOMPARE(error, QString());
    QCOMPARE(bases.cRuta, QStringLiteral("127.0.0.1"));
    QCOMPARE(bases.cMiBase, QStringLiteral("datos1"));
    QFile ini(Ini());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Comparing every byte proves that one line was added at the end and nothing else was
    // converted, reordered or duplicated.
    QCOMPARE(ini.readAll(), antes + "Base de datos a usar=datos1\r\n");
}

void PruebaConfiguracion::BaseDeDatos_data()
{
    QTest::addColumn<QString>("enIni");   // empty: no key
    QTest::addColumn<bool>("conBase");
    QTest::addColumn<QString>("base");
    QTest::newRow("por omisión") << "" << true << "datos1";
    QTest::newRow("la del INI") << "datos2" << true << "datos2";
    QTest::newRow("sin pedir la base") << "" << false << "previa";
}

void PruebaConfiguracion::BaseDeDatos()
{
    QFETCH(QString, enIni);
    QFETCH(bool, conBase);
    QFETCH(QString, base);
    PreparaInstalacion("MySQLServer=127.0.0.1\n");
    if (!enIni.isEmpty())
        QVERIFY(m_lib.EscribeIni(QStringLiteral("Configuración"), QStringLiteral("Base de datos a usar"), enIni, Ini()));
    BasesDD bases;
    // A value set beforehand lets the row that does not ask for the database tell "left alone"
    // from "set to empty".
    bases.cMiBase = QStringLiteral("previa");
    QString error;
    QVERIFY(Carga(bases, &error, conBase));
    QCOMPARE(bases.cMiBase, base);
    // When the database is asked for, its name ends up in the INI even if it was the default: with
    // no key, datos1 is written. Otherwise the key must still be absent.
    QCOMPARE(m_lib.LeeIni(QStringLiteral("Configuración"), QStringLiteral("Base de datos a usar"), Ini()),
             conBase ? base : QString());
}

void PruebaConfiguracion::ConfiguracionAbreLaBase()
{
    BaseDePrueba base(QStringLiteral("prueba_configuracion"));
    // A full pass against a real server. The blank MySQLServer makes the address come from
    // `servidor`, and the blank credentials become root with an empty password, so the test server
    // has to accept that login.
    PreparaInstalacion(QStringLiteral("MySQLServer=\nservidor=%1\nMySQLPuerto=%2\nMySQLUsuario=\nMySQLPassword=\n")
                           .arg(SoportePruebas::Servidor())
                           .arg(SoportePruebas::Puerto())
                           .toUtf8());
    QVERIFY(m_lib.EscribeIni(QStringLiteral("Configuración"), QStringLiteral("Base de datos a usar"), base.Nombre(), Ini()));
    BasesDD bases;
    QString error;
    QVERIFY(Carga(bases, &error));
    QCOMPARE(error, QString());
    QSqlDatabase cnn;
    QVERIFY2(bases.AbrirBdD(cnn, bases.cMiBase), qPrintable(bases.Error()));
    QCOMPARE(cnn.databaseName(), base.Nombre());
    // Closed before the end of the function, where `base`, declared first, is destroyed last.
    BasesDD::CierraBdD(cnn);
}

QTEST_GUILESS_MAIN(PruebaConfiguracion)
#include "PruebaConfiguracion.moc"
