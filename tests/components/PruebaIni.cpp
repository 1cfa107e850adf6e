// The INI file as the user sees it on disk: names kept exactly, UTF-8, and only the
// written line changes.
#include "SoportePruebas.h"
#include "libRQCM.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    void ArchivoQueNoSePuedeEscribir_data();
    void ArchivoQueNoSePuedeEscribir();

private:
    static QByteArray Contenido(const QString &ruta);
    static void Escribe(const QString &ruta, const QByteArray &bytes);
};

QByteArray PruebaIni::Contenido(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

void PruebaIni::Escribe(const QString &ruta, const QByteArray &bytes)
{
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    archivo.write(bytes);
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
    QVERIFY(lib.EscribeIni(seccion, clave, valor, ini));
    QCOMPARE(lib.LeeIni(seccion, clave, ini), valor);

    const QList<QByteArray> lineas = Contenido(ini).split('\n');
    QVERIFY2(lineas.contains(lineaSeccion), Contenido(ini).constData());
    QVERIFY2(lineas.contains(lineaClave), Contenido(ini).constData());
}

void PruebaIni::LeeArchivosEscritosAMano_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado");

    const QByteArray comun("[Configuraci\xC3\xB3n]\r\nRuta de Nodrix Central = C:\\nodrixcentral \r\n"
                           "Ultima opci\xC3\xB3n=1\r\n");
    QTest::newRow("fin de línea de Windows y blancos") << comun << "Configuración" << "Ruta de Nodrix Central"
                                                       << "C:\\nodrixcentral";
    QTest::newRow("marca de orden de bytes") << QByteArray("\xEF\xBB\xBF") + comun << "Configuración"
                                             << "Ultima opción" << "1";
    QTest::newRow("clave en otras mayúsculas") << comun << "Configuración" << "ULTIMA opción" << "1";
    QTest::newRow("sección que falta") << comun << "frmDescripcion" << "Linea" << "";
    QTest::newRow("clave que falta") << comun << "Configuración" << "Base de datos a usar" << "";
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
    Escribe(ini, contenido);
    QCOMPARE(libRQCM().LeeIni(seccion, clave, ini), esperado);
    QCOMPARE(libRQCM().LeeIni(seccion, clave, carpeta.filePath("no existe.ini")), QString());
}

void PruebaIni::ConservaElRestoDelArchivo_data()
{
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("despues");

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
    cambiado.replace("Ruta de Nodrix Central = C:\\nodrixcentral", "Ruta de Nodrix Central = /srv/nodrix");
    QTest::newRow("conserva los blancos de la clave") << archivo << "Configuración" << "Ruta de Nodrix Central"
                                                      << "/srv/nodrix" << cambiado;

    QTest::newRow("mismo valor, mismo archivo") << archivo << "Configuración" << "Ultima opción" << "0" << archivo;

    cambiado = archivo;
    cambiado.replace("Ultima opci\xC3\xB3n=0\r\n", "Ultima opci\xC3\xB3n=0\r\nBase de datos a usar=datos2\r\n");
    QTest::newRow("clave nueva al final de su sección") << archivo << "Configuración" << "Base de datos a usar"
                                                         << "datos2" << cambiado;

    QTest::newRow("sección nueva al final") << archivo << "frmDescripcion" << "Alto" << "4000"
                                            << archivo + "\r\n[frmDescripcion]\r\nAlto=4000\r\n";

    QTest::newRow("sin salto de línea al final") << QByteArray("[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=0")
                                                 << "Configuración" << "Ultima opción" << "1"
                                                 << QByteArray("[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=1");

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
    Escribe(ini, antes);
    QVERIFY(libRQCM().EscribeIni(seccion, clave, valor, ini));
    QCOMPARE(Contenido(ini), despues);
    QCOMPARE(libRQCM().LeeIni(seccion, clave, ini), valor);
}

void PruebaIni::ValorDeVariasLineasNoSeEscribe()
{
    QTemporaryDir carpeta;
    const QString ini = carpeta.filePath("expimpventas.ini");
    const QByteArray antes("[Configuraci\xC3\xB3n]\nUltima opci\xC3\xB3n=0\n");
    Escribe(ini, antes);
    QVERIFY(!libRQCM().EscribeIni("Configuración", "Ultima opción", "1\n[Inyectada]\nclave=x", ini));
    QCOMPARE(Contenido(ini), antes);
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
        Escribe(carpeta.filePath("archivo"), "x");
        ini = carpeta.filePath("archivo/expimpventas.ini");
    } else {
        QVERIFY(QDir().mkpath(ini));
    }
    QVERIFY(!libRQCM().EscribeIni("Configuración", "Ultima opción", "1", ini));
    QCOMPARE(libRQCM().LeeIni("Configuración", "Ultima opción", ini), QString());
}

QTEST_GUILESS_MAIN(PruebaIni)
#include "PruebaIni.moc"
