// The command line without a database: usage, help, the marker check, the
// question nobody can answer, and a wrong host folder.
#include "InstalacionCli.h"
#include "SoportePruebas.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Runs the command-line program with chosen arguments and checks its exit code and what it writes
// to standard output and standard error. Each run goes through the Ejecuta method of an
// installation that the test builds for itself, which also gives the paths of the files the test
// writes. The exit codes tell the cases apart: 0 for success or help, 1 for a file or host folder
// that cannot be used, 2 for wrong usage, 3 for a file that fails the marker check, 4 for a
// question left unanswered. Wrong usage and the marker check run a second time with --json, where
// the same reason must appear in a JSON object.
const QByteArray inicio("\xA0qRX\xA0\r\n");
// Same letters as the start marker with the case of each one inverted, so a comparison that
// ignored case would take one marker for the other.
const QByteArray fin("\xA0Qrx\xA0\r\n");

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills a table and the slot without that
// ending runs once for each row. Renaming one of a pair alone leaves QFETCH without its columns.
class PruebaUsoLineaOrdenes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first row of any test, so the region is already set when the program's
    // texts are compared.
    void initTestCase() { SoportePruebas::FijaRegion(); }

    // The third column tells which usage must follow the reason: the general one while no known
    // order has been read, the order's own once it has.
    void UsoIncorrecto_data()
    {
        // Values are matched to columns by position. The plain literals fit the QString columns
        // because Qt Test converts a const char * to QString.
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("uso");
        QTest::newRow("sin orden") << QStringList{} << "Falta la orden" << "ORDEN ...";
        QTest::newRow("orden desconocida") << QStringList{"borrar", "x.qrx"} << "Orden desconocida: \"borrar\"" << "ORDEN ...";
        // A valid order follows the unknown option, but the option comes first, so the usage shown
        // is still the general one.
        QTest::newRow("opción general desconocida") << QStringList{"--rapido", "revisar", "x.qrx"}
                                                    << "Opción desconocida: --rapido" << "ORDEN ...";
        QTest::newRow("--ini sin valor") << QStringList{"--ini"} << "Falta el valor de la opción --ini" << "ORDEN ...";
        // --si is an option and does not fill the place of the file, so the file is still missing.
        QTest::newRow("exportar sin archivo") << QStringList{"exportar", "--si"} << "Falta el ARCHIVO" << "exportar ARCHIVO";
        QTest::newRow("dos archivos") << QStringList{"importar", "a.qrx", "b.qrx"} << "Sobran argumentos: b.qrx"
                                      << "importar ARCHIVO";
        QTest::newRow("fecha en otra forma") << QStringList{"exportar", "a.qrx", "--desde", "01/03/2024"}
                                             << "La fecha de --desde no es válida: \"01/03/2024\"" << "exportar ARCHIVO";
        // The shape is right but the day does not exist: February 2024 ends on the 29th. This row
        // also gives the value after an equals sign, where the row before gives it as a separate
        // argument.
        QTest::newRow("fecha imposible") << QStringList{"exportar", "a.qrx", "--hasta=2024-02-30"}
                                         << "La fecha de --hasta no es válida" << "exportar ARCHIVO";
        QTest::newRow("tipo desconocido") << QStringList{"exportar", "a.qrx", "--tipo", "notas"}
                                          << "El tipo de --tipo no es válido: \"notas\"" << "exportar ARCHIVO";
        // exportar takes --cliente, so options must be checked against the order given and not
        // against one common list.
        QTest::newRow("opción de otra orden") << QStringList{"importar", "a.qrx", "--cliente", "C1"}
                                              << "Opción desconocida: --cliente" << "importar ARCHIVO";
        QTest::newRow("revisar no pregunta") << QStringList{"revisar", "a.qrx", "--si"}
                                             << "Opción desconocida: --si" << "revisar ARCHIVO";
        // A flag with something after the equals sign is refused, not read as if it stood alone.
        QTest::newRow("bandera con valor") << QStringList{"importar", "a.qrx", "--prueba=sí"}
                                           << "La opción --prueba no lleva valor" << "importar ARCHIVO";
        QTest::newRow("credenciales sin archivo") << QStringList{"credenciales", "clave"} << "Sobran argumentos: clave"
                                                  << "credenciales [--usuario U]";
        // A single blank counts as empty: it is a value, so the complaint is not that the value is
        // missing.
        QTest::newRow("usuario vacío") << QStringList{"credenciales", "--usuario", " "}
                                       << "El usuario de --usuario no puede quedar vacío" << "credenciales [--usuario U]";
    }

    // Plain run first: code 2, reason and usage together on standard error. The second run repeats
    // the arguments with --json and looks for the reason under "error".
    void UsoIncorrecto()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, motivo);
        QFETCH(QString, uso);
        InstalacionCli instalacion(QStringLiteral("sin_base"));
        const CorridaCli corrida = instalacion.Ejecuta(argumentos);
        QCOMPARE(corrida.codigo, 2);
        QVERIFY2(corrida.Errores().contains(motivo), qPrintable(corrida.Errores()));
        QVERIFY2(corrida.Errores().contains(QStringLiteral("Uso: expimpventas-cli")), qPrintable(corrida.Errores()));
        QVERIFY2(corrida.Errores().contains(uso), qPrintable(corrida.Errores()));
        // Nothing of the complaint may reach standard output, where a caller would take it for a
        // result.
        QVERIFY(corrida.salida.isEmpty());
        // Several rows name a.qrx, some of them to export to it; a refused order must not leave
        // that file behind.
        QVERIFY(!QFile::exists(instalacion.Ruta(QStringLiteral("a.qrx"))));

        // --json goes in front on purpose. At the end it would follow the bare --ini of one row
        // and stand where its value is expected, and that row would no longer test a missing
        // value.
        const CorridaCli conJson = instalacion.Ejecuta(QStringList{QStringLiteral("--json")} + argumentos);
        QCOMPARE(conJson.codigo, 2);
        QVERIFY2(conJson.Json().value(QStringLiteral("error")).toString().contains(motivo), conJson.salida.constData());
    }

    // Each row gives the text that must follow the fixed beginning of the usage line. Help is
    // asked for in long and short form, before and after the order.
    void Ayuda_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("linea");
        QTest::newRow("general") << QStringList{"--help"} << "ORDEN ...";
        QTest::newRow("general corta") << QStringList{"-h"} << "ORDEN ...";
        QTest::newRow("exportar") << QStringList{"exportar", "--help"}
                                  << "exportar ARCHIVO [--desde AAAA-MM-DD] [--hasta AAAA-MM-DD] "
                                     "[--tipo facturas|remisiones|ambas] [--cliente CLAVE] [--si]";
        // Help before the order must still give the usage of that order, so the arguments after
        // --help have to be read too.
        QTest::newRow("importar") << QStringList{"--help", "importar"} << "importar ARCHIVO [--si] [--prueba]";
        // x.qrx is not created by the test: asking for help must win over checking the file, which
        // would fail.
        QTest::newRow("revisar con archivo") << QStringList{"revisar", "x.qrx", "-h"} << "revisar ARCHIVO";
        QTest::newRow("credenciales") << QStringList{"credenciales", "--help"} << "credenciales [--usuario U]";
    }

    // Help that was asked for is a success: code 0, text on standard output and nothing on
    // standard error, the reverse of a usage error.
    void Ayuda()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, linea);
        InstalacionCli instalacion(QStringLiteral("sin_base"));
        const CorridaCli corrida = instalacion.Ejecuta(argumentos);
        QCOMPARE(corrida.codigo, 0);
        const QString salida = QString::fromUtf8(corrida.salida);
        // The text must begin here, so no notice or blank line may come before the usage.
        QVERIFY2(salida.startsWith(QStringLiteral("Uso: expimpventas-cli [--ini RUTA] [--json] ") + linea),
                 qPrintable(salida));
        QVERIFY(salida.contains(QStringLiteral("Códigos de salida")));
        QVERIFY(corrida.errores.isEmpty());
    }

    // Contents are raw bytes, since the marker byte 0xA0 alone is not valid UTF-8 and would not
    // survive as text.
    void Revisar_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("correcto") << (inicio + "\"facturas\",0\r\n" + fin) << 0 << "El archivo es correcto";
        // Whatever follows the end marker is ignored, and two markers with nothing between them
        // are enough for a correct file.
        QTest::newRow("líneas tras la marca de fin") << (inicio + fin + "basura\r\n") << 0 << "El archivo es correcto";
        // One byte before the start marker is enough to refuse the file: the marker has to be at
        // the very beginning, not just somewhere.
        QTest::newRow("sin marca de inicio") << ("x" + inicio + fin) << 3 << "Es incorrecto";
        QTest::newRow("sólo la marca de inicio") << inicio << 3 << "Es incorrecto";
        // A file of zero bytes can be read, so it gives 3 and not the 1 of a file that cannot be
        // opened.
        QTest::newRow("vacío") << QByteArray() << 3 << "Es incorrecto";
    }

    // Writes the bytes of the row to a file and checks it twice, as text and as JSON; the exit
    // code must be the same both times.
    void Revisar()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(int, codigo);
        QFETCH(QString, texto);
        InstalacionCli instalacion(QStringLiteral("sin_base"));
        const QString archivo = instalacion.Ruta(QStringLiteral("ventas.qrx"));
        QVERIFY(SoportePruebas::EscribeBytes(archivo, contenido));
        const CorridaCli corrida = instalacion.Ejecuta({QStringLiteral("revisar"), archivo});
        QCOMPARE(corrida.codigo, codigo);
        // The verdict changes stream with the result: a correct file is reported on standard
        // output, a wrong one on standard error.
        const QString dicho = codigo == 0 ? QString::fromUtf8(corrida.salida) : corrida.Errores();
        QVERIFY2(dicho.contains(texto) && dicho.contains(QDir::toNativeSeparators(archivo)), qPrintable(dicho));
        if (codigo != 0)
            QVERIFY2(corrida.Errores().startsWith(QStringLiteral("El archivo \"%1\" Es incorrecto").arg(archivo)),
                     qPrintable(corrida.Errores()));

        // Here --json comes after the order and its file, so it is accepted at the end as well as
        // in front.
        const CorridaCli conJson = instalacion.Ejecuta({QStringLiteral("revisar"), archivo, QStringLiteral("--json")});
        QCOMPARE(conJson.codigo, codigo);
        const QJsonObject json = conJson.Json();
        // On success the whole object is compared, so one more key in the output makes this fail;
        // on error only the reason is looked for.
        if (codigo == 0)
            QCOMPARE(json, QJsonObject({{QStringLiteral("archivo"), QDir::toNativeSeparators(archivo)}}));
        else
            QVERIFY(json.value(QStringLiteral("error")).toString().contains(texto));
    }

    // A file that cannot be read gives 1, apart from the 3 of a file that was read and found
    // wrong, so a caller can tell the two cases by the code.
    void RevisarArchivoQueNoExiste()
    {
        InstalacionCli instalacion(QStringLiteral("sin_base"));
        const QString archivo = instalacion.Ruta(QStringLiteral("no_existe.qrx"));
        const CorridaCli corrida = instalacion.Ejecuta({QStringLiteral("revisar"), archivo});
        QCOMPARE(corrida.codigo, 1);
        QVERIFY2(corrida.Errores().contains(QStringLiteral("No se puede leer el archivo \"%1\"").arg(archivo)),
                 qPrintable(corrida.Errores()));
    }

    // Standard input of a test is never a terminal: nobody could answer the question.
    void SinConfirmacion_data()
    {
        // The file name in each row only holds the place; the test puts the full path there.
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("pregunta");
        QTest::newRow("exportar") << QStringList{"exportar", "ventas.qrx"} << "¿Desea exportar la información de las ventas?";
        QTest::newRow("importar") << QStringList{"importar", "ventas.qrx"} << "¿Desea importar la información de las ventas?";
    }

    // Gives a "yes" that must not count, then checks that the order stopped with code 4 and left
    // the file alone.
    void SinConfirmacion()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, pregunta);
        InstalacionCli instalacion(QStringLiteral("sin_base"));
        const QString archivo = instalacion.Ruta(QStringLiteral("ventas.qrx"));
        // A file of just the two markers serves both rows: it passes the marker check for
        // importar, and for exportar it is a file that could be overwritten.
        QVERIFY(SoportePruebas::EscribeBytes(archivo, inicio + fin));
        // QFETCH made a local copy of the row, so it can be changed. Index 1 is the file in both
        // rows; a new row must keep that order.
        argumentos[1] = archivo;
        // The answer is waiting in the input, but without a terminal it must not be taken; the
        // error has to point to --si.
        const CorridaCli corrida = instalacion.Ejecuta(argumentos, "s\n");
        QCOMPARE(corrida.codigo, 4);
        QVERIFY2(corrida.Errores().contains(pregunta) && corrida.Errores().contains(QStringLiteral("--si")),
                 qPrintable(corrida.Errores()));
        QVERIFY(corrida.salida.isEmpty());
        QFile escrito(archivo);
        QVERIFY(escrito.open(QIODevice::ReadOnly));
        // The 14 bytes written before must still be there, which shows that exportar did not open
        // the file for writing before asking.
        QCOMPARE(escrito.readAll(), inicio + fin);
    }

    // Nothing is asked: the "Atención" text goes to standard error and the order fails.
    void RutaIncorrecta_data()
    {
        QTest::addColumn<bool>("iniPropio");
        QTest::newRow("INI junto al programa, sin crear") << false;
        QTest::newRow("INI de --ini") << true;
    }

    // Both rows end in the same message; they differ in which INI file it names and which folder
    // it quotes.
    void RutaIncorrecta()
    {
        QFETCH(bool, iniPropio);
        InstalacionCli instalacion(QStringLiteral("sin_base"));
        QString ini = instalacion.Ini();
        // The folder expected when there is no INI: the program has to fill in this path by itself
        // and then report it as wrong.
        QString ruta = QStringLiteral("C:\\nodrixcentral");
        QStringList argumentos{QStringLiteral("credenciales"), QStringLiteral("--usuario"), QStringLiteral("ana")};
        if (iniPropio) {
            ini = instalacion.Ruta(QStringLiteral("otro.ini"));
            ruta = instalacion.Ruta(QStringLiteral("no_hay_nodrix"));
            // Written as UTF-8 because the section name has an accent. The folder it names is
            // never created, which is what makes it wrong.
            QVERIFY(SoportePruebas::EscribeBytes(ini, QStringLiteral("[Configuración]\nRuta de Nodrix Central=%1\n").arg(ruta).toUtf8()));
            argumentos = QStringList{QStringLiteral("--ini"), ini} + argumentos;
        } else {
            // Makes sure there is no INI, so the one found at the end of this row can only come
            // from the run.
            QFile::remove(ini);
        }
        // A user and an input line are both given, so the failure comes from the folder and not
        // from something lacking.
        const CorridaCli corrida = instalacion.Ejecuta(argumentos, "secreta\n");
        QCOMPARE(corrida.codigo, 1);
        // Both values go in one call to arg, which replaces them in a single pass; chained calls
        // would also replace a %2 inside the first path. The INI path is expected with native
        // separators, the folder exactly as it was written.
        const QString esperado = QStringLiteral("Atención\nEn el archivo de configuración de este programa\n\n(%1)\n\n"
                                                "debe indicarse la ruta correcta de Nodrix Central.\n"
                                                "Ruta indicada e incorrecta: \n\n%2")
                                     .arg(QDir::toNativeSeparators(ini), ruta);
        QVERIFY2(corrida.Errores().contains(esperado), qPrintable(corrida.Errores()));
        QVERIFY(!corrida.Errores().contains(QStringLiteral("¿Desea editar")));
        // In the row without an INI this proves that the program made one, ready to be corrected.
        QVERIFY(QFile::exists(ini));
    }
};

// Builds a main without a graphical interface, so no display is needed. The .moc file has to be
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(PruebaUsoLineaOrdenes)
#include "PruebaUsoLineaOrdenes.moc"
