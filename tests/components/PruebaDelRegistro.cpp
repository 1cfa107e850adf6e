// The host system's settings store: found in its folder, read, written owner-only.
#include "DelRegistro.h"
#include "SoportePruebas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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
    void GuardaSoloParaElDueno();
};

void PruebaDelRegistro::CarpetaSinAlmacen_data()
{
    QTest::addColumn<QString>("relativa");   // inside a temporary folder; "*" stands for a path given whole
    QTest::addColumn<QString>("entera");
    QTest::newRow("carpeta vacía") << "vacia" << "";
    QTest::newRow("carpeta que no existe") << "no existe" << "";
    QTest::newRow("ruta vacía") << "*" << "";
    QTest::newRow("solo blancos") << "*" << "   ";
    QTest::newRow("ruta de Windows en otro sistema") << "*" << "C:\\nodrixcentral";
    QTest::newRow("el almacén es una carpeta") << "con carpeta" << "";
}

void PruebaDelRegistro::CarpetaSinAlmacen()
{
    QFETCH(QString, relativa);
    QFETCH(QString, entera);
    QTemporaryDir raiz;
    QDir(raiz.path()).mkpath("vacia");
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

    QString ruta = carpeta + sufijo;
    DelRegistro registro;
    QCOMPARE(registro.BuscarRegistroK4T(ruta), QFileInfo(almacen).absoluteFilePath());
    QCOMPARE(QDir::fromNativeSeparators(ruta), carpeta);
    QCOMPARE(registro.Archivo(), QFileInfo(almacen).absoluteFilePath());
    QCOMPARE(registro.DatosK4T("servidor"), QStringLiteral("equipo1"));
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
    QVERIFY(registro.GuardaDatosK4T("MySQLPuerto", "33061"));
    QCOMPARE(registro.DatosK4T("MySQLServer"), QStringLiteral("equipo1"));
    QCOMPARE(registro.DatosK4T("MySQLPuerto"), QStringLiteral("33061"));

    QVERIFY(almacen.open(QIODevice::ReadOnly));
    const QByteArray contenido = almacen.readAll();
    QVERIFY(contenido.startsWith("; del sistema\n[General]\nEmpresa=Ferreter\xC3\xAD" "a del Norte\n\n[Conexion]\n"));
    QVERIFY(contenido.contains("\nMySQLPuerto=33061\n"));
}

void PruebaDelRegistro::GuardaSoloParaElDueno()
{
    QTemporaryDir raiz;
    const QString archivo = raiz.filePath("nodrixcentral.ini");
    QFile almacen(archivo);
    QVERIFY(almacen.open(QIODevice::WriteOnly));
    almacen.write("[Conexion]\n");
    almacen.close();
    QVERIFY(QFile::setPermissions(archivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther));

    QString ruta = raiz.path();
    DelRegistro registro;
    QVERIFY(!registro.BuscarRegistroK4T(ruta).isEmpty());
    QVERIFY(registro.GuardaDatosK4T("MySQLPassword", "v1:AAAA"));
    const QFileDevice::Permissions ajenos = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther
                                            | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(archivo).permissions() & ajenos, QFileDevice::Permissions());
    QVERIFY(QFileInfo(archivo).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

QTEST_GUILESS_MAIN(PruebaDelRegistro)
#include "PruebaDelRegistro.moc"
