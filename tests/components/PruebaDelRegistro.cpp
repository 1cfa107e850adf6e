// The host system's settings store: found in its folder, read, and written one line at a time.
#include "DelRegistro.h"
#include "SoportePruebas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

// Exercises finding a settings store by its folder and then reading and changing values through
// the same DelRegistro object. The search has to come first: after a search that finds nothing,
// reads give an empty string and writes return false. Each case builds its own temporary folder,
// and the later tests compare the raw bytes on disk, not just the values read back. The last test
// also checks permissions and, where it could change them, the owner and group.
class PruebaDelRegistro : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void CarpetaSinAlmacen_data();
    void CarpetaSinAlmacen();
    void EncuentraElAlmacen_data();
    void EncuentraElAlmacen();
    void LeeYGuarda();
    void ElArchivoSigueSiendoDelHost_data();
    void ElArchivoSigueSiendoDelHost();

private:
    static QFileDevice::Permissions Permisos(int modo);
    static bool DaOtroDueno(const QString &archivo);
};

void PruebaDelRegistro::CarpetaSinAlmacen_data()
{
    QTest::addColumn<QString>("relativa");   // inside a temporary folder; "*" stands for a path given whole
    QTest::addColumn<QString>("entera");
    QTest::newRow("carpeta vacía") << "vacia" << "";
    QTest::newRow("carpeta que no existe") << "no existe" << "";
    QTest::newRow("ruta vacía") << "*" << "";
    QTest::newRow("solo blancos") << "*" << "   ";
#if !defined(Q_OS_WIN)
    // Left out on Windows, where this path is valid and might name a real folder.
    QTest::newRow("ruta de Windows en otro sistema") << "*" << "C:\\nodrixcentral";
#endif
    QTest::newRow("el almacén es una carpeta") << "con carpeta" << "";
}

void PruebaDelRegistro::CarpetaSinAlmacen()
{
    QFETCH(QString, relativa);
    QFETCH(QString, entera);
    QTemporaryDir raiz;
    QDir(raiz.path()).mkpath("vacia");
    // Here the store's name belongs to a folder, so a search that only asked whether the path
    // exists would wrongly accept it. The final check uses isFile for the same reason: in this row
    // the path exists from the start.
    QDir(raiz.path()).mkpath("con carpeta/nodrixcentral.ini");
    QString ruta = relativa == QLatin1String("*") ? entera : raiz.filePath(relativa);

    DelRegistro registro;
    QCOMPARE(registro.BuscarRegistroK4T(ruta), QString());
    QCOMPARE(registro.DatosK4T("MySQLServer"), QString());
    QVERIFY(!registro.GuardaDatosK4T("MySQLServer", "127.0.0.1"));
    // Nothing is created where the store was not found.
    QVERIFY(!QFileInfo(raiz.filePath(relativa + "/nodrixcentral.ini")).isFile());
}

void PruebaDelRegistro::EncuentraElAlmacen_data()
{
    QTest::addColumn<QString>("sufijo");
    QTest::newRow("tal cual") << "";
    QTest::newRow("con separador final") << "/";
    QTest::newRow("con varios separadores y blancos") << "//  ";
}

void PruebaDelRegistro::EncuentraElAlmacen()
{
    QFETCH(QString, sufijo);
    QTemporaryDir raiz;
    const QString carpeta = raiz.filePath("Nodrix Central");
    QDir().mkpath(carpeta);
    QFile almacen(carpeta + "/nodrixcentral.ini");
    QVERIFY(almacen.open(QIODevice::WriteOnly));
    almacen.write("[Conexion]\nservidor=equipo1\n");
    almacen.close();

    // Not const, because the search also cleans the caller's path. With the suffix "//  " the call
    // receives the folder plus two separators and two blanks, and must leave exactly the folder in
    // ruta.
    QString ruta = carpeta + sufijo;
    DelRegistro registro;
    QCOMPARE(registro.BuscarRegistroK4T(ruta), QFileInfo(almacen).absoluteFilePath());
    QCOMPARE(QDir::fromNativeSeparators(ruta), carpeta);
    QCOMPARE(registro.Archivo(), QFileInfo(almacen).absoluteFilePath());
    QCOMPARE(registro.DatosK4T("servidor"), QStringLiteral("equipo1"));
    // A key that is missing from a store that was found also reads as an empty string, so an empty
    // answer alone does not tell the two cases apart.
    QCOMPARE(registro.DatosK4T("MySQLServer"), QString());
}

void PruebaDelRegistro::LeeYGuarda()
{
    QTemporaryDir raiz;
    QFile almacen(raiz.filePath("nodrixcentral.ini"));
    QVERIFY(almacen.open(QIODevice::WriteOnly));
    almacen.write("; del sistema\n[General]\nEmpresa=Ferretería del Norte\n\n[Conexion]\nservidor=equipo1\n");
    almacen.close();

    QString ruta = raiz.path();
    DelRegistro registro;
    QVERIFY(!registro.BuscarRegistroK4T(ruta).isEmpty());
    QVERIFY(registro.GuardaDatosK4T("MySQLServer", "equipo1"));
    QVERIFY(registro.GuardaDatosK4T("MySQLPuerto", "3306"));
    // The second write to the same key must replace the first: the value read back is 33061, not
    // 3306.
    QVERIFY(registro.GuardaDatosK4T("MySQLPuerto", "33061"));
    QCOMPARE(registro.DatosK4T("MySQLServer"), QStringLiteral("equipo1"));
    QCOMPARE(registro.DatosK4T("MySQLPuerto"), QStringLiteral("33061"));

    QVERIFY(almacen.open(QIODevice::ReadOnly));
    const QByteArray contenido = almacen.readAll();
    // The accented letter is spelled as its two UTF-8 bytes, which shows that the lines ahead of
    // the written section were not re-encoded.
    QVERIFY(contenido.startsWith("; del sistema\n[General]\nEmpresa=Ferreter\xC3\xAD" "a del Norte\n\n[Conexion]\n"));
    QVERIFY(contenido.contains("\nMySQLPuerto=33061\n"));
}

void PruebaDelRegistro::ElArchivoSigueSiendoDelHost_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("linea");   // what the value's line becomes
    // The file spells this key in lower case while the caller uses capitals. The existing line is
    // matched and keeps its own spelling, so only 3306 becomes 3307.
    QTest::newRow("0644, cambia el puerto") << 0644 << "MySQLPuerto" << "3307" << QByteArray("mysqlpuerto=3307\r\n");
    QTest::newRow("0664, contraseña nueva") << 0664 << "MySQLPassword" << "v1:QUJD"
                                            << QByteArray("MySQLPassword=v1:QUJD\r\n");
    // The accented letter must be written as the single byte E9, the encoding the file already
    // has, and not as two UTF-8 bytes.
    QTest::newRow("0640, servidor con acento") << 0640 << "MySQLServer" << "Almacén"
                                               << QByteArray("MySQLServer=Almac\xE9n\r\n");
}

// The host system's file, as Windows wrote it: only the value's line changes, and its
// mode, owner, line ends and encoding stay.
void PruebaDelRegistro::ElArchivoSigueSiendoDelHost()
{
    QFETCH(int, modo);
    QFETCH(QString, nombre);
    QFETCH(QString, valor);
    QFETCH(QByteArray, linea);

    // The lone high bytes are not valid UTF-8, so the file has to be taken as Windows-1252. Byte
    // 80 is the euro sign there but a control code in Latin-1, which makes the last line sensitive
    // to any conversion of the whole file.
    const QByteArray antes("; Nodrix Central 2013\r\n"
                           "[General]\r\n"
                           "Empresa=Ferreter\xED" "a del Ni\xF1o\r\n"
                           "\r\n"
                           "[CONEXION]\r\n"
                           "servidor=equipo1\r\n"
                           "MySQLServer=\r\n"
                           "mysqlpuerto=3306\r\n"
                           "MySQLPassword=\r\n"
                           "Sucursal=Centro \x80\r\n");
    QTemporaryDir raiz;
    const QString archivo = raiz.filePath("nodrixcentral.ini");
    QFile almacen(archivo);
    QVERIFY(almacen.open(QIODevice::WriteOnly));
    almacen.write(antes);
    almacen.close();
    QVERIFY(QFile::setPermissions(archivo, Permisos(modo)));
    // Remembers whether the owner really changed, since the owner and group can only be compared
    // in that case.
    const bool ajeno = DaOtroDueno(archivo);

    QString ruta = raiz.path();
    DelRegistro registro;
    QVERIFY(!registro.BuscarRegistroK4T(ruta).isEmpty());
    QVERIFY(registro.GuardaDatosK4T(nombre, valor));
    QCOMPARE(registro.DatosK4T(nombre), valor);

    QByteArray despues;
    // Builds the expected file from the old one. Splitting at the line feed leaves the carriage
    // return on each piece, so the blank line is "\r" and is kept; only the empty piece after the
    // last line feed is skipped. The line whose key matches, ignoring case, is replaced by linea,
    // which brings its own line end.
    for (const QByteArray &renglon : antes.split('\n')) {
        if (renglon.isEmpty())
            continue;
        despues += renglon.toLower().startsWith(nombre.toLower().toLatin1() + '=') ? linea : renglon + '\n';
    }
    QVERIFY(almacen.open(QIODevice::ReadOnly));
    QCOMPARE(almacen.readAll(), despues);
#if defined(Q_OS_UNIX)
    const QFileInfo info(archivo);
    // The mask holds the owner, user, group and other flags, so an extra permission fails the
    // comparison just as a lost one does.
    QCOMPARE(info.permissions() & Permisos(0777), Permisos(modo));
    if (ajeno) {
        QCOMPARE(info.ownerId(), 65534u);
        QCOMPARE(info.groupId(), 65534u);
    }
#else
    Q_UNUSED(ajeno);
#endif
}

// Another account's file, where the test may give it away (as root).
bool PruebaDelRegistro::DaOtroDueno(const QString &archivo)
{
#if defined(Q_OS_UNIX)
    // The first test short-circuits, so an ordinary account never attempts the change and gets
    // false. The encoded name is a temporary that lives until the whole expression ends, long
    // enough for the call.
    return ::geteuid() == 0 && ::chown(QFile::encodeName(archivo).constData(), 65534, 65534) == 0;
#else
    Q_UNUSED(archivo);
    return false;
#endif
}

QFileDevice::Permissions PruebaDelRegistro::Permisos(int modo)
{
    QFileDevice::Permissions permisos;
    // Ordered from the lowest bit up, so that index i matches bit i of the octal mode. For 0640,
    // bits 8, 7 and 5 are set, giving owner read, owner write and group read.
    const QFileDevice::Permission bits[9] = {QFileDevice::ExeOther,  QFileDevice::WriteOther, QFileDevice::ReadOther,
                                             QFileDevice::ExeGroup,  QFileDevice::WriteGroup, QFileDevice::ReadGroup,
                                             QFileDevice::ExeOwner,  QFileDevice::WriteOwner, QFileDevice::ReadOwner};
    for (int i = 0; i < 9; ++i)
        if (modo & (1 << i))
            permisos |= bits[i];
    // Qt reports the user's own bits as the owner's.
    if (permisos & QFileDevice::ReadOwner)
        permisos |= QFileDevice::ReadUser;
    if (permisos & QFileDevice::WriteOwner)
        permisos |= QFileDevice::WriteUser;
    if (permisos & QFileDevice::ExeOwner)
        permisos |= QFileDevice::ExeUser;
    return permisos;
}

QTEST_GUILESS_MAIN(PruebaDelRegistro)
#include "PruebaDelRegistro.moc"
