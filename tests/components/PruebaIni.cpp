// The INI file as the user sees it on disk: names kept exactly, UTF-8 or the
// Windows-1252 of Windows programs, names without regard to case, and only the
// written line changes, in place.
#include "SoportePruebas.h"
#include "libRQCM.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

// Writes and reads INI files through libRQCM and compares the bytes left on disk. Most tests
// follow one path: put known bytes in a temporary folder, call EscribeIni, compare the whole file,
// then read the value back with LeeIni. The tables cover new files, files edited by hand, and
// Windows-1252 files. The remaining tests cover refused writes, repeated sections, a file held
// open elsewhere and several writers at once.
class PruebaIni : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void EscritoYLeidoComoUtf8_data();
    void EscritoYLeidoComoUtf8();
    void LeeArchivosEscritosAMano_data();
    void LeeArchivosEscritosAMano();
    void ConservaElRestoDelArchivo_data();
    void ConservaElRestoDelArchivo();
    void ValorDeVariasLineasNoSeEscribe();
    void Windows1252_data();
    void Windows1252();
    void ValorQueNoCabeEnLaCodificacion();
    void SeccionRepetida();
    void EscritoEnSuSitio();
    void EscritoresALaVez();
    void ArchivoQueNoSePuedeEscribir_data();
    void ArchivoQueNoSePuedeEscribir();

private:
    static QByteArray IniDeWindows();
    static QByteArray Contenido(const QString &ruta);
};

// A file that cannot be opened gives empty bytes, the same as an empty file. The callers expect
// some content, so a missing file still fails their checks.
QByteArray PruebaIni::Contenido(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

void PruebaIni::EscritoYLeidoComoUtf8_data()
{
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("lineaSeccion");
    QTest::addColumn<QByteArray>("lineaClave");

    QTest::newRow("ruta") << "Configuración" << "Ruta de Nodrix Central" << "/srv/Año 2013/nodrixcentral"
                          << QByteArray("[Configuraci\xC3\xB3n]")
                          << QByteArray("Ruta de Nodrix Central=/srv/A\xC3\xB1o 2013/nodrixcentral");
    QTest::newRow("última opción") << "Configuración" << "Ultima opción" << "1"
                                   << QByteArray("[Configuraci\xC3\xB3n]") << QByteArray("Ultima opci\xC3\xB3n=1");
    QTest::newRow("base") << "Configuración" << "Base de datos a usar" << "datos1"
                          << QByteArray("[Configuraci\xC3\xB3n]") << QByteArray("Base de datos a usar=datos1");
    // The path must reach the file with its single backslash. Neither writing nor reading may
    // treat backslash and "n" as an escape, or the value would turn into a line break.
    QTest::newRow("ruta de Windows") << "Configuración" << "Ruta de Nodrix Central" << "C:\\nodrixcentral"
                                     << QByteArray("[Configuraci\xC3\xB3n]")
                                     << QByteArray("Ruta de Nodrix Central=C:\\nodrixcentral");
    QTest::newRow("ventana") << "frmDescripcion" << "Linea" << "1200" << QByteArray("[frmDescripcion]")
                             << QByteArray("Linea=1200");
}

void PruebaIni::EscritoYLeidoComoUtf8()
{
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(QByteArray, lineaSeccion);
    QFETCH(QByteArray, lineaClave);

    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("expimpventas.ini");
    const libRQCM lib;
    // The folder is still empty here, so this call has to create the file as well as the section
    // and the key.
    QVERIFY(lib.EscribeIni(seccion, clave, valor, ini));
    QCOMPARE(lib.LeeIni(seccion, clave, ini), valor);

    // A new file has the system's line ends.
    const QList<QByteArray> lineas = Contenido(ini).replace("\r\n", "\n").split('\n');
    // Whole lines are compared, so added blanks, quotes or escaped accents would fail, which a
    // search for a substring might miss.
    QVERIFY2(lineas.contains(lineaSeccion), Contenido(ini).constData());
    QVERIFY2(lineas.contains(lineaClave), Contenido(ini).constData());
}

void PruebaIni::LeeArchivosEscritosAMano_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado");

    // The first key has blanks on both sides of the equals sign and one more before the carriage
    // return. All of them must be trimmed from the value that is read.
    const QByteArray comun("[Configuraci\xC3\xB3n]\r\nRuta de Nodrix Central = C:\\nodrixcentral \r\n"
                           "Ultima opci\xC3\xB3n=1\r\n");
    QTest::newRow("fin de línea de Windows y blancos") << comun << "Configuración" << "Ruta de Nodrix Central"
                                                       << "C:\\nodrixcentral";
    // The byte order mark sits right before the first bracket. Unless it is skipped, the first
    // line is not recognised as a section and its keys are not found.
    QTest::newRow("marca de orden de bytes") << QByteArray("\xEF\xBB\xBF") + comun << "Configuración"
                                             << "Ultima opción" << "1";
    QTest::newRow("clave en otras mayúsculas") << comun << "Configuración" << "ULTIMA opción" << "1";
    QTest::newRow("sección que falta") << comun << "frmDescripcion" << "Linea" << "";
    QTest::newRow("clave que falta") << comun << "Configuración" << "Base de datos a usar" << "";
    // The key's name and a value are on the line, but the leading semicolon makes it a comment, so
    // the key counts as missing.
    QTest::newRow("comentario no es valor") << QByteArray("[Configuraci\xC3\xB3n]\n; Ultima opci\xC3\xB3n=1\n")
                                            << "Configuración" << "Ultima opción" << "";
}

void PruebaIni::LeeArchivosEscritosAMano()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, esperado);

    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("a mano.ini");
    QVERIFY(SoportePruebas::EscribeBytes(ini, contenido));
    QCOMPARE(libRQCM().LeeIni(seccion, clave, ini), esperado);
    // A missing file reads like a missing key: an empty string.
    QCOMPARE(libRQCM().LeeIni(seccion, clave, carpeta.filePath("no existe.ini")), QString());
}

void PruebaIni::ConservaElRestoDelArchivo_data()
{
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("despues");

    // Holds lines that a parse-and-rewrite approach could easily lose: a byte order mark,
    // comments, blank lines, a value with its own equals sign and a line with none.
    const QByteArray archivo("\xEF\xBB\xBF; Programa de ventas\r\n"
                             "\r\n"
                             "[Otra]\r\n"
                             "clave=valor con = signo\r\n"
                             "SinIgual\r\n"
                             "\r\n"
                             "[Configuraci\xC3\xB3n]\r\n"
                             "; la carpeta del sistema\r\n"
                             "Ruta de Nodrix Central = C:\\nodrixcentral\r\n"
                             "Ultima opci\xC3\xB3n=0\r\n"
                             "\r\n"
                             "; comentario al final\r\n");
    QByteArray cambiado = archivo;
    cambiado.replace("Ultima opci\xC3\xB3n=0", "Ultima opci\xC3\xB3n=1");
    QTest::newRow("cambia una clave") << archivo << "Configuración" << "Ultima opción" << "1" << cambiado;

    cambiado = archivo;
    // The blanks around the equals sign belong to the line, not to the value, so they stay when
    // the value is replaced.
    cambiado.replace("Ruta de Nodrix Central = C:\\nodrixcentral", "Ruta de Nodrix Central = /srv/nodrix");
    QTest::newRow("conserva los blancos de la clave") << archivo << "Configuración" << "Ruta de Nodrix Central"
                                                      << "/srv/nodrix" << cambiado;

    QTest::newRow("mismo valor, mismo archivo") << archivo << "Configuración" << "Ultima opción" << "0" << archivo;

    cambiado = archivo;
    // A new key goes right after the last key of its section, ahead of the blank line and the
    // closing comment, even though both still belong to that section.
    cambiado.replace("Ultima opci\xC3\xB3n=0\r\n", "Ultima opci\xC3\xB3n=0\r\nBase de datos a usar=datos2\r\n");
    QTest::newRow("clave nueva al final de su sección") << archivo << "Configuración" << "Base de datos a usar"
                                                         << "datos2" << cambiado;

    // A new section is set off by a blank line and uses the CR LF line ends already in the file.
    QTest::newRow("sección nueva al final") << archivo << "frmDescripcion" << "Alto" << "4000"
                                            << archivo + "\r\n[frmDescripcion]\r\nAlto=4000\r\n";

    // Changing an existing line does not add the missing final line break.
    QTest::newRow("sin salto de línea al final") << QByteArray("[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=0")
                                                 << "Configuración" << "Ultima opción" << "1"
                                                 << QByteArray("[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=1");

    // Here the last line has to be ended first, or the result would be "Alto=4000Ancho=5000". The
    // added line gets a line feed too, matching the rest of the file.
    QTest::newRow("clave en una sección sin salto final") << QByteArray("[frmDescripcion]\nAlto=4000")
                                                          << "frmDescripcion" << "Ancho" << "5000"
                                                          << QByteArray("[frmDescripcion]\nAlto=4000\nAncho=5000\n");
}

void PruebaIni::ConservaElRestoDelArchivo()
{
    QFETCH(QByteArray, antes);
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(QByteArray, despues);

    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("expimpventas.ini");
    QVERIFY(SoportePruebas::EscribeBytes(ini, antes));
    QVERIFY(libRQCM().EscribeIni(seccion, clave, valor, ini));
    QCOMPARE(Contenido(ini), despues);
    QCOMPARE(libRQCM().LeeIni(seccion, clave, ini), valor);
}

void PruebaIni::ValorDeVariasLineasNoSeEscribe()
{
    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("expimpventas.ini");
    const QByteArray antes("[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=0\n");
    QVERIFY(SoportePruebas::EscribeBytes(ini, antes));
    // Written as it stands, this value would become three lines and add a section of its own. The
    // write is refused as a whole, not cut at the first line break.
    QVERIFY(!libRQCM().EscribeIni("Configuración", "Ultima opción", "1\n[Inyectada]\nclave=x", ini));
    QCOMPARE(Contenido(ini), antes);
}

// As Windows programs write it: Windows-1252, CR LF, names in other capitals.
QByteArray PruebaIni::IniDeWindows()
{
    // Byte D3 followed by "N" is not valid UTF-8, which marks the file as Windows-1252. Finding
    // this section as "Configuración" also takes case folding beyond ASCII, since the capital Ó is
    // D3 and the small ó is F3.
    return QByteArray("[CONFIGURACI\xD3N]\r\n"
                      "ruta de nodrix central=C:\\Nodrix Central A\xF1o\r\n"
                      "BASE DE DATOS A USAR = datos2\r\n"
                      "\r\n"
                      "[frmdescripcion]\r\n"
                      "Linea=1200\r\n");
}

void PruebaIni::Windows1252_data()
{
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("leido");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("despues");

    QByteArray despues = IniDeWindows();
    // Only the value changes: the key keeps its capitals and blanks, and the new é is stored as
    // the single byte E9.
    despues.replace("datos2", "datos\xE9");
    QTest::newRow("cambia una clave en otras mayúsculas")
        << "Configuración" << "Base de datos a usar" << "datos2" << "datosé" << despues;
    despues = IniDeWindows();
    // If the section were not matched despite its capitals, the key would land in a second section
    // at the end of the file. The key's own ó is encoded as F3 as well.
    despues.replace("datos2\r\n", "datos2\r\nUltima opci\xF3n=1\r\n");
    QTest::newRow("clave nueva en su sección, no una sección nueva")
        << "Configuración" << "Ultima opción" << "" << "1" << despues;
    despues = IniDeWindows();
    despues.replace("Linea=1200", "Linea=900");
    QTest::newRow("otra sección en minúsculas") << "frmDescripcion" << "LINEA" << "1200" << "900" << despues;
    QTest::newRow("el mismo valor") << "configuración" << "Ruta de Nodrix Central" << "C:\\Nodrix Central Año"
                                    << "C:\\Nodrix Central Año" << IniDeWindows();
}

void PruebaIni::Windows1252()
{
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, leido);
    QFETCH(QString, valor);
    QFETCH(QByteArray, despues);

    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("expimpventas.ini");
    QVERIFY(SoportePruebas::EscribeBytes(ini, IniDeWindows()));
    const libRQCM lib;
    // Read before the write, while the file still has its first content. For the key that does not
    // exist yet, the expected value is empty.
    QCOMPARE(lib.LeeIni(seccion, clave, ini), leido);
    QVERIFY(lib.EscribeIni(seccion, clave, valor, ini));
    QCOMPARE(Contenido(ini), despues);
    QCOMPARE(lib.LeeIni(seccion, clave, ini), valor);
}

void PruebaIni::ValorQueNoCabeEnLaCodificacion()
{
    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("expimpventas.ini");
    const QByteArray antes("[Configuraci\xF3n]\r\nRuta de Nodrix Central=C:\\nodrix\r\n");
    QVERIFY(SoportePruebas::EscribeBytes(ini, antes));
    // Windows-1252 has no codes for these two characters. The write must fail and leave the file
    // alone, neither storing substitutes nor turning the file into UTF-8.
    QVERIFY(!libRQCM().EscribeIni("Configuración", "Ruta de Nodrix Central", "C:\\\u6587\u4EF6", ini));
    QCOMPARE(Contenido(ini), antes);
}

// Like Windows: the first section of a name is the one read and written.
void PruebaIni::SeccionRepetida()
{
    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("expimpventas.ini");
    // The second section differs from the first only in its capital letter, so it counts as the
    // same name. It alone holds "Ultima opción", which is why that key reads as empty below.
    const QByteArray antes("[Configuraci\xC3\xB3n]\nRuta de Nodrix Central=/srv/nodrix\n\n"
                           "[configuraci\xC3\xB3n]\nRuta de Nodrix Central=C:\\nodrixcentral\nUltima opci\xC3\xB3n=1\n");
    QVERIFY(SoportePruebas::EscribeBytes(ini, antes));
    const libRQCM lib;
    QCOMPARE(lib.LeeIni("Configuración", "Ruta de Nodrix Central", ini), QStringLiteral("/srv/nodrix"));
    QCOMPARE(lib.LeeIni("Configuración", "Ultima opción", ini), QString());
    QVERIFY(lib.EscribeIni("Configuración", "Ultima opción", "0", ini));
    QByteArray despues = antes;
    // The pair of line feeds occurs only after the first section's path, so this puts the expected
    // line in the first section. The second one keeps its value 1.
    despues.replace("nodrix\n\n", "nodrix\nUltima opci\xC3\xB3n=0\n\n");
    QCOMPARE(Contenido(ini), despues);
}

// Another program that holds the file open sees the new line: the file is the same
// file, not a new one put in its place.
void PruebaIni::EscritoEnSuSitio()
{
    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("expimpventas.ini");
    QVERIFY(SoportePruebas::EscribeBytes(ini, "[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=0\n"));
    // Opened before the writes and not read until after them. If a write had put a new file under
    // this name, the handle could still show the old content.
    QFile abierto(ini);
    QVERIFY(abierto.open(QIODevice::ReadOnly));
    QVERIFY(libRQCM().EscribeIni("Configuración", "Ultima opción", "1", ini));
    QVERIFY(libRQCM().EscribeIni("Configuración", "Base de datos a usar", "datos2", ini));
    QCOMPARE(abierto.readAll(), QByteArray("[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=1\nBase de datos a usar=datos2\n"));
}

// Several programs writing one file at the same moment lose nobody's line.
void PruebaIni::EscritoresALaVez()
{
    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("nodrixcentral.ini");
    QVERIFY(SoportePruebas::EscribeBytes(ini, "[Conexion]\r\nservidor=equipo1\r\n"));
    // With 6 writers of 40 turns each, 240 writes compete for one file. Each writer has its own
    // key, so a line that disappears or ends with an old value points to a write based on stale
    // content.
    constexpr int escritores = 6;
    constexpr int vueltas = 40;
    std::vector<std::unique_ptr<QThread>> hilos;
    for (int e = 0; e < escritores; ++e) {
        // The number and the path are captured by value, because the loop variable changes while
        // the threads are running. Each thread also makes its own libRQCM, so keeping writers
        // apart cannot depend on their sharing one object.
        hilos.emplace_back(QThread::create([e, ini] {
            const libRQCM lib;
            for (int v = 0; v < vueltas; ++v)
                if (!lib.EscribeIni("Conexion", QStringLiteral("Valor%1").arg(e), QString::number(v), ini))
                    qWarning("escritor %d, vuelta %d: no se escribió", e, v);
        }));
        hilos.back()->start();
    }
    // All writers must have finished before the results are read. A thread that takes longer than
    // 60 seconds counts as a failure, so the test does not hang.
    for (auto &hilo : hilos)
        QVERIFY(hilo->wait(60000));
    const libRQCM lib;
    QCOMPARE(lib.LeeIni("Conexion", "servidor", ini), QStringLiteral("equipo1"));
    // Turns run from 0 to 39, so each key must end at 39.
    for (int e = 0; e < escritores; ++e)
        QCOMPARE(lib.LeeIni("Conexion", QStringLiteral("Valor%1").arg(e), ini), QString::number(vueltas - 1));
    // Two lines at the start plus one for each of the 6 writers makes 8. A higher count would mean
    // that a key was added again instead of being updated.
    QCOMPARE(Contenido(ini).count("\r\n"), 2 + escritores);
}

void PruebaIni::ArchivoQueNoSePuedeEscribir_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("carpeta que pasa por un archivo") << "archivo";
    QTest::newRow("el INI es una carpeta") << "carpeta";
}

void PruebaIni::ArchivoQueNoSePuedeEscribir()
{
    QFETCH(QString, caso);
    QTemporaryDir carpeta;
    QString ini = carpeta.filePath("expimpventas.ini");
    if (caso == QLatin1String("archivo")) {
        // A folder path that runs through a plain file cannot be created, not even by root.
        QVERIFY(SoportePruebas::EscribeBytes(carpeta.filePath("archivo"), "x"));
        ini = carpeta.filePath("archivo/expimpventas.ini");
    } else {
        // Creates a folder with the INI's own name, so the path exists but cannot be opened as a
        // file.
        QVERIFY(QDir().mkpath(ini));
    }
    QVERIFY(!libRQCM().EscribeIni("Configuración", "Ultima opción", "1", ini));
    // A path that cannot be read gives an empty string, as a missing file does.
    QCOMPARE(libRQCM().LeeIni("Configuración", "Ultima opción", ini), QString());
}

QTEST_GUILESS_MAIN(PruebaIni)
#include "PruebaIni.moc"
