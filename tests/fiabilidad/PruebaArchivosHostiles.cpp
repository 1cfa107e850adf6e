// Broken and hostile transfer files against a real destination: each one gets a
// clear message and leaves every table exactly as it was, through the import
// core and through the command line.
#include "ArchivoVentas.h"
#include "CorridaImportacion.h"
#include "HuellaBase.h"
#include "InstalacionCli.h"
#include "MarcasTransferencia.h"
#include "RevisionMarcas.h"
#include "SoportePruebas.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Incorrecto and Ilegible both expect the marker check to say no, and differ in the exit code of
// the command line. Falla expects the check to pass and the run itself to fail.
enum class Desenlace {
    Incorrecto,   // the marker check refuses it: "Es incorrecto", exit 3
    Ilegible,     // it cannot be read at all: exit 1
    Falla,        // the run ends with a message and rolls back: exit 1
};

const QByteArray marcaFin = QByteArrayLiteral("\xA0Qrx\xA0\r\n");

// Offset just after the first occurrence of `texto` (from `desde`).
qsizetype Tras(const QByteArray &datos, const QByteArray &texto, qsizetype desde = 0)
{
    const qsizetype i = datos.indexOf(texto, desde);
    // Stopping here keeps a missing text from turning into a wrong offset, which would damage the
    // file in another place than the case says.
    if (i < 0)
        qFatal("El archivo de prueba no tiene %s", texto.constData());
    return i + texto.size();
}

// The count of list `lista` (0..3) replaced by `cuenta`.
QByteArray ConCuenta(QByteArray datos, int lista, const QByteArray &cuenta)
{
    // The line end, both quotes and the comma tie the match to the list's own heading: a search
    // for "facturas" cannot stop at "facturasdetalle". Everything from that comma to the next CR
    // is then replaced, whatever the length of the old count.
    const QByteArray cabeza = QByteArrayLiteral("\"") + Transferencia::TablasDeListas().at(lista).toLatin1()
                              + QByteArrayLiteral("\",");
    const qsizetype inicio = Tras(datos, QByteArrayLiteral("\r\n") + cabeza);
    const qsizetype fin = datos.indexOf('\r', inicio);
    return datos.replace(inicio, fin - inicio, cuenta);
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Any byte from 0
// to 255 may come up, line ends and quotes included.
QByteArray Basura(qsizetype largo, quint32 semilla)
{
    QRandomGenerator azar(semilla);
    QByteArray basura(largo, '\0');
    for (char &c : basura)
        c = char(azar.bounded(256));
    return basura;
}
} // namespace

// Lets the enum travel in a test data column. It has to stand outside the namespaces and before
// the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(Desenlace)

class PruebaArchivosHostiles : public QObject
{
    Q_OBJECT

private:
    QString Ruta(const QString &nombre) const { return m_carpeta->filePath(nombre); }
    // What the front ends do: the marker check, then the run on a private copy.
    void Importa(const QString &archivo, bool *valido, bool *hecha, QString *mensaje, ResultadoImportacion *resultado);
    void CompruebaRechazo(const QString &archivo, Desenlace desenlace, const QString &fragmento);

    // initTestCase fills these in order, because the column lists are read through the connection
    // of m_base. Every test shares them, so rows stored by one test are still there for the next,
    // and checks compare with a state taken just before the import.
    std::unique_ptr<BaseDePrueba> m_base;
    std::unique_ptr<QTemporaryDir> m_carpeta;
    std::unique_ptr<ArchivoVentas> m_archivo;
    std::unique_ptr<InstalacionCli> m_cli;
    QByteArray m_valido;   // four sales of each kind, numbers 100 on

private Q_SLOTS:
    void initTestCase();
    void ArchivoRoto_data();
    void ArchivoRoto();
    void LineaDeCincuentaMegas();
    void CarpetaComoArchivo();
    void ArchivoSinPermisoDeLectura();
    void NombresDeColumnaHostiles_data();
    void NombresDeColumnaHostiles();
    void ValoresConSql_data();
    void ValoresConSql();
};

void PruebaArchivosHostiles::initTestCase()
{
    // Comes before any file is built, since the amounts in the sales take their decimal point from
    // the default locale.
    SoportePruebas::FijaRegion();
    // The process id keeps apart two build trees running this test at once.
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("fiab_hostiles_%1").arg(QCoreApplication::applicationPid()));
    m_carpeta = std::make_unique<QTemporaryDir>();
    QVERIFY(m_carpeta->isValid());
    m_archivo = std::make_unique<ArchivoVentas>(m_base->Conexion());

    // A destination that already holds sales, posted, so that every table has rows to compare.
    const QString previas = Ruta(QStringLiteral("previas.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(previas, ArchivoVentas(*m_archivo).Ventas(ArchivoVentas::Numeradas(6, 1)).Bytes()));
    bool valido = false, hecha = false;
    QString mensaje;
    ResultadoImportacion resultado;
    Importa(previas, &valido, &hecha, &mensaje, &resultado);
    QVERIFY2(valido && hecha, qPrintable(mensaje));
    QCOMPARE(resultado.importadas, 6);
    // With no rows in edoctacli, comparing that table before and after a refused file would prove
    // little.
    QVERIFY(m_base->Cuenta(QStringLiteral("edoctacli")) > 0);

    m_valido = ArchivoVentas(*m_archivo).Ventas(ArchivoVentas::Numeradas(8, 100)).Bytes();
    m_cli = std::make_unique<InstalacionCli>(m_base->Nombre(), SoportePruebas::Puerto(), Ruta(QStringLiteral("cli")));
}

void PruebaArchivosHostiles::Importa(const QString &archivo, bool *valido, bool *hecha, QString *mensaje,
                                     ResultadoImportacion *resultado)
{
    *valido = RevisaMarcas(archivo) == ResultadoMarcas::Valido;
    *hecha = false;
    // A refused file leaves mensaje and resultado untouched, so callers look at valido before they
    // rely on either.
    if (!*valido)
        return;
    const QString copia = Ruta(CorridaImportacion::NombreCopia());
    CorridaImportacion corrida;
    *hecha = corrida.Ejecuta(archivo, copia, m_base->Conexion(), nullptr, false, resultado);
    *mensaje = corrida.Error();
    // The working copy must be gone after a failed run as well as after a good one. A failed check
    // here returns from this helper only: the test is marked as failed, but the caller goes on.
    QVERIFY2(!QFileInfo::exists(copia), "la copia de trabajo quedó en la carpeta");
}

// Puts one file through the core and then through the command line, comparing the database with
// the same earlier state after each. The fragment is looked for only when the outcome is Falla;
// the other outcomes never reach the run that would give a message.
void PruebaArchivosHostiles::CompruebaRechazo(const QString &archivo, Desenlace desenlace, const QString &fragmento)
{
    QFile original(archivo);
    // A folder, a missing file and an unreadable one all leave this empty, which skips the
    // comparison of contents at the end.
    const QByteArray bytes = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
    original.close();
    const HuellaBase antes = HuellaBase::Toma(m_base->Conexion());
    QVERIFY(antes.Error().isEmpty());

    // Through the core.
    bool valido = false, hecha = false;
    QString mensaje;
    ResultadoImportacion resultado;
    Importa(archivo, &valido, &hecha, &mensaje, &resultado);
    if (desenlace == Desenlace::Falla) {
        QVERIFY2(valido, "la revisión de marcas rechazó un archivo con sus dos marcas");
        QVERIFY(!hecha);
        QVERIFY2(mensaje.contains(fragmento, Qt::CaseInsensitive), qPrintable(mensaje));
        QVERIFY2(mensaje.contains(QStringLiteral("no se importó ninguna venta"), Qt::CaseInsensitive), qPrintable(mensaje));
        // The result may still list sales that were read before the failure; none of them may
        // carry a new id, since nothing was stored.
        for (const VentaLeida &venta : std::as_const(resultado.ventas))
            QCOMPARE(venta.nuevoId, 0);
        QCOMPARE(resultado.importadas, 0);
    } else {
        QVERIFY(!valido);
    }
    VERIFICA_SIN_CAMBIOS(antes, HuellaBase::Toma(m_base->Conexion()));

    // Through the command line: the documented exit code and the reason in the JSON object.
    const CorridaCli cli = m_cli->Ejecuta({QStringLiteral("importar"), archivo, QStringLiteral("--si"), QStringLiteral("--json")});
    QVERIFY(cli.termino);
    // Exit code 3 belongs to the marker check alone; an unreadable file and a failed run share
    // code 1.
    const int esperado = desenlace == Desenlace::Incorrecto ? 3 : 1;
    QVERIFY2(cli.codigo == esperado, qPrintable(QStringLiteral("código %1: %2").arg(cli.codigo).arg(QString::fromUtf8(cli.errores))));
    // Output that is not JSON gives an empty object, so the check for an error text below fails on
    // it too.
    const QJsonObject json = QJsonDocument::fromJson(cli.salida).object();
    QVERIFY2(!json.value(QStringLiteral("error")).toString().isEmpty(), cli.salida.constData());
    if (desenlace == Desenlace::Incorrecto)
        QVERIFY2(QString::fromUtf8(cli.errores).contains(QStringLiteral("Es incorrecto")), cli.errores.constData());
    VERIFICA_SIN_CAMBIOS(antes, HuellaBase::Toma(m_base->Conexion()));

    // The user's file is only read.
    if (!bytes.isEmpty()) {
        QVERIFY(original.open(QIODevice::ReadOnly));
        QVERIFY(original.readAll() == bytes);
    }
}

void PruebaArchivosHostiles::ArchivoRoto_data()
{
    QTest::addColumn<QByteArray>("datos");
    QTest::addColumn<Desenlace>("desenlace");
    QTest::addColumn<QString>("fragmento");   // what the message must name

    // The cut points are searched for instead of written as fixed positions, because the column
    // lists come from the database and the offsets move with them.
    const QByteArray &v = m_valido;
    const qsizetype lista = Tras(v, QByteArrayLiteral("\"facturasdetalle\",")) + 12;
    // The literal is split after \xA0 because the f and a of "facturas" are hexadecimal digits and
    // would be read as part of the escape.
    const qsizetype seccion = Tras(v, QByteArrayLiteral("\xA0" "facturas\xA0\r\n"));
    const qsizetype encabezado = Tras(v, QByteArrayLiteral("\r\n\"M\",")) + 25;
    const qsizetype detalle = Tras(v, QByteArrayLiteral("\r\n\"D\",")) + 8;
    // Unlike the offsets from Tras, this one points at the first byte of the marker, so
    // v.mid(finRegistros) keeps the marker itself.
    const qsizetype finRegistros = v.lastIndexOf(marcaFin);
    // The search starts inside the first header and so finds the second. The text is six bytes
    // long; going back four from its end leaves the offset on the opening quote, just after the CR
    // LF. A match at 900 gives 906 - 4 = 902.
    const qsizetype segundaVenta = Tras(v, QByteArrayLiteral("\r\n\"M\","), encabezado) - 4;

    // Cut short: the end marker is missing, so the marker check refuses it.
    QTest::newRow("cortado en una lista") << v.left(lista) << Desenlace::Incorrecto << QString();
    QTest::newRow("cortado en un encabezado") << v.left(encabezado) << Desenlace::Incorrecto << QString();
    QTest::newRow("cortado en un detalle") << v.left(detalle) << Desenlace::Incorrecto << QString();
    QTest::newRow("cortado tras la sección") << v.left(seccion) << Desenlace::Incorrecto << QString();
    // Cut short and closed with an end marker: the run finds the record or list unfinished.
    QTest::newRow("cortado en una lista, con marca de fin") << v.left(lista) + "\r\n" + marcaFin << Desenlace::Falla
                                                            << QStringLiteral("línea");
    // The added quote is there to close a value cut in the middle, so that the record ends early
    // on its own line instead of running on into the end marker.
    QTest::newRow("cortado en un encabezado, con marca de fin")
        << v.left(encabezado) + "\"\r\n" + marcaFin << Desenlace::Falla << QStringLiteral("línea");
    QTest::newRow("cortado en un detalle, con marca de fin")
        << v.left(detalle) + "\"\r\n" + marcaFin << Desenlace::Falla << QStringLiteral("línea");

    // Tries the first and the last of the four lists, and expects the message to name the table
    // whose count is wrong.
    for (int l : {0, 3}) {
        const QString t = Transferencia::TablasDeListas().at(l);
        QTest::newRow(qPrintable(t + QStringLiteral(": cuenta negativa"))) << ConCuenta(v, l, "-3") << Desenlace::Falla << t;
        QTest::newRow(qPrintable(t + QStringLiteral(": cuenta cero"))) << ConCuenta(v, l, "0") << Desenlace::Falla << t;
        // One more than the 32767 used further down as a count that still fits.
        QTest::newRow(qPrintable(t + QStringLiteral(": cuenta de 32768"))) << ConCuenta(v, l, "32768") << Desenlace::Falla << t;
        // Twenty nines are beyond even an unsigned 64-bit integer, so converting the text to a
        // number overflows.
        QTest::newRow(qPrintable(t + QStringLiteral(": cuenta enorme")))
            << ConCuenta(v, l, "99999999999999999999") << Desenlace::Falla << t;
        QTest::newRow(qPrintable(t + QStringLiteral(": cuenta no numérica"))) << ConCuenta(v, l, "\"cuarenta\"")
                                                                              << Desenlace::Falla << t;
        QTest::newRow(qPrintable(t + QStringLiteral(": cuenta vacía"))) << ConCuenta(v, l, "") << Desenlace::Falla << t;
    }
    // A count that fits but is far more than the names: the list swallows the rest of the file.
    QTest::newRow("cuenta mayor que la lista") << ConCuenta(v, 0, "32767") << Desenlace::Falla << QStringLiteral("línea");

    // The first header loses its last three values, or gets two more: every later item shifts.
    {
        const qsizetype inicio = Tras(v, QByteArrayLiteral("\r\n\"M\","));
        const qsizetype fin = v.indexOf("\r\n", inicio);
        qsizetype corte = fin;
        // Each step goes back to the comma before one more value; the - 1 keeps it from finding
        // the same comma again. From "M","a","b","c","d" three steps reach the comma before "b",
        // and the removal leaves "M","a" with its line end.
        for (int i = 0; i < 3; ++i)
            corte = v.lastIndexOf(",\"", corte - 1);
        QTest::newRow("encabezado con menos valores que su lista")
            << QByteArray(v).remove(corte, fin - corte) << Desenlace::Falla << QStringLiteral("valores");
        QTest::newRow("encabezado con más valores que su lista")
            << QByteArray(v).insert(fin, ",\"x\",\"y\"") << Desenlace::Falla << QStringLiteral("valores");
    }

    // A record split over two lines: the writer never makes one, and only the line
    // end tells where a record stops.
    {
        const qsizetype inicio = Tras(v, QByteArrayLiteral("\r\n\"M\","));
        // Finds a comma between two quoted values and adds 1 to skip the closing quote. Replacing
        // that comma turns "a","b" into two lines, "a" and "b", with the quotes still paired, so
        // only the number of values is wrong.
        const qsizetype coma = v.indexOf("\",\"", inicio + 10) + 1;
        QTest::newRow("registro partido en dos líneas")
            << QByteArray(v).replace(coma, 1, "\r\n") << Desenlace::Falla << QStringLiteral("valores");
    }

    // Both markers are in place, so the check lets the file through and it is the run that meets
    // the garbage.
    QTest::newRow("basura binaria entre las marcas")
        << QByteArrayLiteral("\xA0qRX\xA0\r\n") + Basura(64 * 1024, 7) + "\r\n" + marcaFin << Desenlace::Falla
        << QStringLiteral("línea");
    // The first sale stands complete before the garbage, so this row also shows that a sale
    // already read is not kept when a later one fails.
    QTest::newRow("basura binaria entre los registros")
        << v.left(segundaVenta) + Basura(4096, 11) + v.mid(segundaVenta) << Desenlace::Falla << QStringLiteral("línea");
    // Keeps the lists and the first section line, drops all the sales and puts the garbage in
    // their place before the end marker.
    QTest::newRow("basura binaria tras la sección")
        << v.left(seccion) + Basura(4096, 13) + "\r\n" + v.mid(finRegistros) << Desenlace::Falla << QStringLiteral("línea");
    QTest::newRow("solo las marcas") << QByteArrayLiteral("\xA0qRX\xA0\r\n") + marcaFin << Desenlace::Falla
                                     << QStringLiteral("línea");
    QTest::newRow("solo la marca de inicio") << QByteArrayLiteral("\xA0qRX\xA0\r\n") << Desenlace::Incorrecto << QString();
    QTest::newRow("vacío") << QByteArray() << Desenlace::Incorrecto << QString();
    // The file is complete, but three bytes now stand before the start marker, which is enough for
    // the check to refuse it.
    QTest::newRow("marca de inicio con BOM") << QByteArrayLiteral("\xEF\xBB\xBF") + v << Desenlace::Incorrecto << QString();
}

void PruebaArchivosHostiles::ArchivoRoto()
{
    QFETCH(QByteArray, datos);
    QFETCH(Desenlace, desenlace);
    QFETCH(QString, fragmento);
    const QString ruta = Ruta(QStringLiteral("roto.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, datos));
    CompruebaRechazo(ruta, desenlace, fragmento);
}

void PruebaArchivosHostiles::LineaDeCincuentaMegas()
{
    // One 50 MB line without a comma or a line end, once where a list begins and
    // once inside a quoted header value: memory stays bounded and the run says why.
    const QByteArray enorme(50 * 1024 * 1024, 'A');
    const QString ruta = Ruta(QStringLiteral("enorme.qrx"));
    // The markers around the long line are correct, so the file passes the check and the run has
    // to deal with the line itself.
    QVERIFY(SoportePruebas::EscribeBytes(ruta, QByteArrayLiteral("\xA0qRX\xA0\r\n") + enorme + "\r\n" + marcaFin));
    CompruebaRechazo(ruta, Desenlace::Falla, QStringLiteral("línea"));

    // The searched text ends with the opening quote of the first value, so the long run of letters
    // goes inside the quotes and the rest of the value follows it.
    const qsizetype valor = Tras(m_valido, QByteArrayLiteral("\r\n\"M\",\""));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, m_valido.left(valor) + enorme + m_valido.mid(valor)));
    CompruebaRechazo(ruta, Desenlace::Falla, QStringLiteral("línea"));
}

void PruebaArchivosHostiles::CarpetaComoArchivo()
{
    const QString carpeta = Ruta(QStringLiteral("carpeta.qrx"));
    QVERIFY(QDir().mkpath(carpeta));
    // The name ends like a transfer file, so only opening or reading it can tell that it is a
    // folder. A path that does not exist must end the same way.
    CompruebaRechazo(carpeta, Desenlace::Ilegible, QString());
    const QString inexistente = Ruta(QStringLiteral("no-existe.qrx"));
    CompruebaRechazo(inexistente, Desenlace::Ilegible, QString());
}

void PruebaArchivosHostiles::ArchivoSinPermisoDeLectura()
{
    const QString ruta = Ruta(QStringLiteral("ilegible.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, m_valido));
    QVERIFY(QFile::setPermissions(ruta, QFileDevice::Permissions()));
    QFile prueba(ruta);
    // Removing the permissions does not stop root from reading, so the file is opened once to see
    // whether the case can be tested at all.
    if (prueba.open(QIODevice::ReadOnly))
        QSKIP("Quien corre las pruebas lee aun sin permiso (root): este caso solo se prueba con un usuario común.");
    CompruebaRechazo(ruta, Desenlace::Ilegible, QString());
}

void PruebaArchivosHostiles::NombresDeColumnaHostiles_data()
{
    QTest::addColumn<QString>("columna");
    QTest::newRow("comilla invertida") << QStringLiteral("Nom`bre");
    QTest::newRow("comilla invertida que cierra") << QStringLiteral("Nombre` = 1, `Saldo");
    QTest::newRow("punto y coma") << QStringLiteral("Nombre;");
    // The trailing space counts: MySQL takes two hyphens as a comment only when a space or control
    // character follows.
    QTest::newRow("comentario de línea") << QStringLiteral("Nombre -- ");
    QTest::newRow("comentario de bloque") << QStringLiteral("Nombre/*");
    QTest::newRow("sentencia entera") << QStringLiteral("Nombre`) VALUES (1); DROP TABLE `clientes`; -- ");
    QTest::newRow("sentencia sin comillas") << QStringLiteral("Nombre) VALUES (1); DROP TABLE clientes; #");
}

void PruebaArchivosHostiles::NombresDeColumnaHostiles()
{
    // A column name the destination lacks only leaves its value out; it never
    // reaches the statement text.
    QFETCH(QString, columna);
    // Static, because the function runs once for each row: the seven names get numbers 501 to 507,
    // and no sale repeats one already stored by an earlier row.
    static int numero = 500;
    ++numero;
    // Works on a copy, so the renamed columns do not reach the lists that the other tests share.
    ArchivoVentas archivo(*m_archivo);
    const qsizetype posicion = archivo.Campos(0).indexOf(QStringLiteral("Nombre"));
    // A result of -1 would mean that the table has no such column, and the assignment below would
    // then write outside the list.
    QVERIFY(posicion > 0);
    archivo.Campos(0)[posicion] = columna;
    const qsizetype detalle = archivo.Campos(1).indexOf(QStringLiteral("Descripcion"));
    archivo.Campos(1)[detalle] = columna;
    VentaDePrueba venta;
    venta.numero = numero;
    const QString ruta = Ruta(QStringLiteral("columnas.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, archivo.Ventas({venta}).Bytes()));

    const HuellaBase esquemaAntes = HuellaBase::Toma(m_base->Conexion());
    bool valido = false, hecha = false;
    QString mensaje;
    ResultadoImportacion resultado;
    Importa(ruta, &valido, &hecha, &mensaje, &resultado);
    // Here the import has to succeed: an unknown column is left out and reported, not treated as a
    // broken file.
    QVERIFY2(valido && hecha, qPrintable(mensaje));
    QCOMPARE(resultado.importadas, 1);
    bool omitida = false;
    for (const OmisionImportacion &omision : std::as_const(resultado.omitidos))
        omitida = omitida || omision.columna == columna;
    QVERIFY2(omitida, "la columna que la tabla no tiene no se informó");

    // Every table still there with its columns; the sale stored without the value.
    const HuellaBase despues = HuellaBase::Toma(m_base->Conexion());
    QCOMPARE(despues.Filas(QStringLiteral("facturas")), esquemaAntes.Filas(QStringLiteral("facturas")) + 1);
    // A DROP TABLE hidden in a column name would show up here as a different schema.
    QCOMPARE(despues.Esquema(), esquemaAntes.Esquema());
    const QVariant nombre = m_base->Valor(QStringLiteral("SELECT Nombre FROM facturas WHERE Serie = 'A' AND Factura = ?"), {numero});
    // NULL, and not the name written in the file, shows that the value was dropped together with
    // its column instead of landing in Nombre.
    QVERIFY(nombre.isNull());
    // The 2 is the default number of detail lines of a test sale; both are stored although their
    // description was left out.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle"),
                            QStringLiteral("ID = (SELECT Id FROM facturas WHERE Serie = 'A' AND Factura = %1)").arg(numero)),
             2);
}

void PruebaArchivosHostiles::ValoresConSql_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("valor");
    QTest::newRow("nombre que cierra la cadena") << QStringLiteral("Nombre") << QStringLiteral("x'); DROP TABLE clientes; -- ");
    QTest::newRow("nombre con comilla invertida") << QStringLiteral("Nombre") << QStringLiteral("`; DELETE FROM facturas; #");
    QTest::newRow("serie que lo vuelve cierto") << QStringLiteral("Serie") << QStringLiteral("x' OR 1#");
    QTest::newRow("cliente con barra") << QStringLiteral("Cliente") << QStringLiteral("\\'; --");
    // The comma and the line ends sit inside a quoted value, where they are text and must not end
    // the item or the record. The value also ends in CR LF, so trimming it would fail the
    // comparison.
    QTest::newRow("observaciones en varias líneas") << QStringLiteral("Observaciones") << QStringLiteral("primera,\r\nsegunda\r\n");
    QTest::newRow("observaciones con sentencias")
        << QStringLiteral("Observaciones") << QStringLiteral("1; UPDATE contadores SET Ultimo = 0; SELECT SLEEP(5); --");
}

void PruebaArchivosHostiles::ValoresConSql()
{
    // Values are data: stored as read, and nothing else happens.
    QFETCH(QString, columna);
    QFETCH(QString, valor);
    // Begins at 701, clear of the numbers used by the column name test, because both store their
    // sales in the same database.
    static int numero = 700;
    ++numero;
    VentaDePrueba venta;
    venta.numero = numero;
    venta.valores.insert(columna, valor);
    if (columna == QStringLiteral("Serie"))
        venta.serie = valor;
    // The header already takes the value from valores. The field is set as well because other
    // defaults are built from it: the customer code is also part of Nombre.
    if (columna == QStringLiteral("Cliente"))
        venta.cliente = valor;
    const QString ruta = Ruta(QStringLiteral("valores.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, ArchivoVentas(*m_archivo).Ventas({venta}).Bytes()));

    const qlonglong facturas = m_base->Cuenta(QStringLiteral("facturas"));
    const QString esquema = HuellaBase::Toma(m_base->Conexion()).Esquema();
    const QVariant foliote = m_base->Valor(QStringLiteral("SELECT Ultimo FROM contadores WHERE Nombre = 'Foliote'"));
    bool valido = false, hecha = false;
    QString mensaje;
    ResultadoImportacion resultado;
    Importa(ruta, &valido, &hecha, &mensaje, &resultado);
    QVERIFY2(valido && hecha, qPrintable(mensaje));
    QCOMPARE(resultado.importadas, 1);
    // Exactly one row more: a DELETE run from a value, or a second sale, would change the count.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), facturas + 1);
    // The column name comes from the rows above and can be put into the text; the number is bound.
    // The sale is found by number alone because Serie is itself one of the columns under test.
    QCOMPARE(m_base->Valor(QStringLiteral("SELECT `%1` FROM facturas WHERE Factura = ?").arg(columna), {numero}).toString(),
             valor);
    // The import has to raise this counter, so a value run as a statement that set it to 0 would
    // be noticed.
    QVERIFY(m_base->Valor(QStringLiteral("SELECT Ultimo FROM contadores WHERE Nombre = 'Foliote'")).toInt()
            > foliote.toInt());
    QCOMPARE(HuellaBase::Toma(m_base->Conexion()).Esquema(), esquema);
}

// Runs the tests with a QCoreApplication and no window system. The moc file is included after it
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(PruebaArchivosHostiles)
#include "PruebaArchivosHostiles.moc"
