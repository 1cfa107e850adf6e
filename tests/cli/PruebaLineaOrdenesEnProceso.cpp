// The command line's library run inside the test: the arguments understood, the
// final JSON object written element by element, and every order giving the same
// files, rows, codes and JSON as the built program with the same arguments.
#include "AnalisisArgumentos.h"
#include "HuellaBase.h"
#include "Informe.h"
#include "InstalacionCli.h"
#include "LineaOrdenes.h"
#include "ObjetoJsonCompacto.h"
#include "SalidaCapturada.h"
#include "SoportePruebas.h"
#include "VentasDePrueba.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

namespace {
// The fields of a request in one line, to compare a whole request at once.
QString Resumen(const Peticion &peticion)
{
    // Indexed by the number of the order in the request, so this list must keep the sequence of
    // the enum's values: a value inserted there without its name here shifts the later names or
    // runs past the end.
    static const QStringList ordenes{QStringLiteral("ninguna"), QStringLiteral("exportar"), QStringLiteral("importar"),
                                     QStringLiteral("revisar"), QStringLiteral("credenciales")};
    // "ambas" keeps the index right but is not printed, because the line below that adds the kind
    // leaves out TipoVentas::Ambas.
    static const QStringList tipos{QStringLiteral("ambas"), QStringLiteral("facturas"), QStringLiteral("remisiones")};
    // The order and the file come first even when the file is empty, as in
    // "credenciales||usuario=ana", so AnalizaArgumentos can cut out these two fields by position.
    QStringList partes{ordenes.at(int(peticion.orden)), peticion.archivo};
    // Appends in the fixed sequence of the calls below, whatever the order of the arguments. The
    // name is built before the call even when it is not added, which is why the user is read with
    // value_or.
    const auto marca = [&](bool valor, const QString &nombre) {
        if (valor)
            partes << nombre;
    };
    marca(peticion.ayuda, QStringLiteral("ayuda"));
    marca(peticion.json, QStringLiteral("json"));
    marca(peticion.si, QStringLiteral("si"));
    marca(peticion.prueba, QStringLiteral("prueba"));
    marca(!peticion.ini.isEmpty(), QStringLiteral("ini=") + peticion.ini);
    marca(peticion.desde.isValid(), QStringLiteral("desde=") + peticion.desde.toString(Qt::ISODate));
    marca(peticion.hasta.isValid(), QStringLiteral("hasta=") + peticion.hasta.toString(Qt::ISODate));
    marca(peticion.tipo != TipoVentas::Ambas, QStringLiteral("tipo=") + tipos.at(int(peticion.tipo)));
    marca(!peticion.cliente.isEmpty(), QStringLiteral("cliente=") + peticion.cliente);
    marca(!peticion.informe.isEmpty(), QStringLiteral("informe=") + peticion.informe);
    // Tests presence rather than content: a user given as an empty text would show as "usuario=",
    // and one not given leaves no field.
    marca(peticion.usuario.has_value(), QStringLiteral("usuario=") + peticion.usuario.value_or(QString()));
    return partes.join(QLatin1Char('|'));
}

// Filled by position in EnProceso, so the order of the fields matters.
struct Ejecucion
{
    int codigo = -1;
    QByteArray salida;
    QByteArray errores;
};

// The order in this process, the program's name first as the program gets it.
Ejecucion EnProceso(const QStringList &argumentos)
{
    // Must exist before the order runs, and Termina comes before the two texts are read.
    SalidaCapturada capturada;
    const int codigo = EjecutaLineaOrdenes(QStringList{QStringLiteral("expimpventas-cli")} + argumentos);
    capturada.Termina();
    return {codigo, capturada.Salida(), capturada.Errores()};
}

void InsertaVentas(const BaseDePrueba &base)
{
    // Sales 0 to 3 are invoices, 4 and 5 delivery notes. Sale 4, for example, is number 204 of
    // customer C1, dated 2024-03-05, on credit ("C") in 2 payments.
    for (int i = 0; i < 6; ++i) {
        const QString tabla = i < 4 ? QStringLiteral("facturas") : QStringLiteral("remisiones");
        const qint32 id = VentasDePrueba::InsertaContabilizable(
            base, tabla,
            {{QStringLiteral("Factura"), 200 + i},
             {QStringLiteral("Cliente"), QStringLiteral("C%1").arg(i % 3)},
             {QStringLiteral("Fecha"), QDate(2024, 3, 1 + i)},
             {QStringLiteral("FormaPago"), i % 2 ? QStringLiteral("E") : QStringLiteral("C")},
             {QStringLiteral("Pagos"), i % 3 + 1}});
        // One to three items, as many as the sale has payments. The description holds quotes and
        // an ñ, so both quoting and encoding take part in the comparison of the files.
        for (int partida = 1; partida <= i % 3 + 1; ++partida)
            VentasDePrueba::InsertaPartida(base, tabla + QStringLiteral("detalle"), id, partida,
                                           {{QStringLiteral("Descripcion"), QStringLiteral("Tornillo \"largo\" ñ")}});
    }
}

QByteArray Contenido(const QString &ruta)
{
    // A file that cannot be opened gives the same empty bytes as an empty one, so a comparison of
    // two contents also needs a check that they are not empty.
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// The JSON answer with the file names of the two runs made equal.
QByteArray SinRuta(QByteArray json, const QString &ruta)
{
    // The path is written as a one-element JSON array and the brackets are cut off, which leaves
    // it quoted and escaped as it stands in the answer: a "b".qrx becomes "a \"b\".qrx".
    return json.replace(QJsonDocument(QJsonArray{ruta}).toJson(QJsonDocument::Compact).mid(1).chopped(1), "\"ARCHIVO\"");
}
} // namespace

// Qt Test runs the private slots in this order, initTestCase first. A slot ending in _data
// supplies the rows for the slot of the same name, which runs once per row.
class PruebaLineaOrdenesEnProceso : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void AnalizaArgumentos_data();
    void AnalizaArgumentos();
    void JsonPorElementos();
    void ObjetoCompactoComoQt_data();
    void ObjetoCompactoComoQt();
    void FallaConJson();
    void OrdenesComoElPrograma();
};

void PruebaLineaOrdenesEnProceso::initTestCase()
{
    SoportePruebas::FijaRegion();
}

void PruebaLineaOrdenesEnProceso::AnalizaArgumentos_data()
{
    QTest::addColumn<QStringList>("argumentos");
    // For a row with an error this holds just the order and the file, the two fields compared in
    // that case.
    QTest::addColumn<QString>("resumen");
    QTest::addColumn<QString>("error");
    // Mixes options before and after the order, and both "--desde value" and "--hasta=value".
    QTest::newRow("exportar con todo")
        << QStringList{"--json", "--ini", "c:/x.ini", "exportar", "a.qrx", "--desde", "2024-03-01", "--hasta=2024-03-31",
                       "--tipo", "remisiones", "--cliente", "C01", "--si"}
        << "exportar|a.qrx|json|si|ini=c:/x.ini|desde=2024-03-01|hasta=2024-03-31|tipo=remisiones|cliente=C01" << "";
    QTest::newRow("importar en ensayo") << QStringList{"importar", "b.qrx", "--prueba", "--json"}
                                        << "importar|b.qrx|json|prueba" << "";
    QTest::newRow("revisar") << QStringList{"revisar", "c.qrx"} << "revisar|c.qrx" << "";
    QTest::newRow("credenciales con usuario") << QStringList{"credenciales", "--usuario", "ana"}
                                              << "credenciales||usuario=ana" << "";
    // With --help the missing file is no error.
    QTest::newRow("ayuda de una orden") << QStringList{"importar", "--help"} << "importar||ayuda" << "";
    // The order and the file read before the bad date stay in the request beside the error.
    QTest::newRow("fecha imposible") << QStringList{"exportar", "a.qrx", "--hasta=2024-02-30"} << "exportar|a.qrx"
                                     << "La fecha de --hasta no es válida";
    QTest::newRow("sin orden") << QStringList{} << "ninguna|" << "Falta la orden";
}

void PruebaLineaOrdenesEnProceso::AnalizaArgumentos()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, resumen);
    QFETCH(QString, error);
    // The leading :: is needed: inside this class the plain name finds the test slot, which takes
    // no arguments.
    const AnalisisArgumentos analisis = ::AnalizaArgumentos(QStringList{QStringLiteral("expimpventas-cli")} + argumentos);
    // The expected error is a beginning, so the message may go on after it. A row without one
    // demands an empty error.
    QVERIFY2(error.isEmpty() ? analisis.error.isEmpty() : analisis.error.startsWith(error), qPrintable(analisis.error));
    if (error.isEmpty())
        QCOMPARE(Resumen(analisis.peticion), resumen);
    else
        QCOMPARE(Resumen(analisis.peticion).section(QLatin1Char('|'), 0, 1), resumen);
}

void PruebaLineaOrdenesEnProceso::JsonPorElementos()
{
    // The lists are written one element at a time, yet the bytes are those of the
    // whole object in compact form, members in key order.
    const QJsonObject resto{{QStringLiteral("b"), 2}, {QStringLiteral("z"), QStringLiteral("ñ \"x\"")}};
    const QList<QJsonObject> elementos{{{QStringLiteral("n"), 1}}, {{QStringLiteral("n"), 2}}};
    // The writers hold elementos by reference, so it must outlive Termina. The writer of "vacia"
    // would add an element if it were called at all, and the comparison would then fail.
    const QList<ListaJson> listas{
        {QStringLiteral("a"), elementos.size(),
         [&](qsizetype i, QByteArray *salida) { *salida += ObjetoJsonCompacto::De(elementos.at(i)); }},
        {QStringLiteral("vacia"), 0, [&](qsizetype i, QByteArray *salida) { *salida += ObjetoJsonCompacto::De(elementos.at(i)); }}};
    // The key order interleaves lists and plain members:
    // {"a":[{"n":1},{"n":2}],"b":2,"vacia":[],"z":"ñ \"x\""}. Writing the lists before or after
    // the rest as a block would not match.
    QJsonObject entero = resto;
    entero.insert(QStringLiteral("a"), QJsonArray{elementos.at(0), elementos.at(1)});
    entero.insert(QStringLiteral("vacia"), QJsonArray());

    SalidaCapturada capturada;
    const int codigo = Informe(true).Termina(resto, listas);
    // Without JSON the same call must print nothing; a second object would show in the captured
    // output.
    Informe(false).Termina(resto, listas);
    capturada.Termina();
    QCOMPARE(codigo, int(CodigoSalida::Hecho));
    QCOMPARE(capturada.Salida(), QJsonDocument(entero).toJson(QJsonDocument::Compact) + '\n');
    QCOMPARE(capturada.Errores(), QByteArray());
}

void PruebaLineaOrdenesEnProceso::ObjetoCompactoComoQt_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("entero");
    QTest::newRow("llano") << QStringLiteral("A-15") << qint64(0);
    // A null text must come out as "" and not as null. -7 is odd, so the logical member is false
    // here.
    QTest::newRow("vacío") << QString() << qint64(-7);
    QTest::newRow("acentos y signos") << QStringLiteral("Ñandú ½ € ´´") << qint64(2147483647);
    QTest::newRow("comillas y diagonal") << QStringLiteral("12\" \\ /") << qint64(1);
    QTest::newRow("controles") << QStringLiteral("a\tb\r\nc") + QChar(0x01) + QChar(0x1f) + QChar(0x7f) << qint64(-1);
    // The character takes two UTF-16 units, to be written as one. 2^53 - 1 is the last integer
    // before a double starts to skip some; the next row goes one past it.
    QTest::newRow("fuera del plano básico") << QStringLiteral("x\U0001F600y") << (qint64(1) << 53) - 1;
    // Half a surrogate pair has no valid UTF-8 form, so the substitute must be the one Qt writes.
    QTest::newRow("media pareja suelta") << QStringLiteral("z") + QChar(0xd800) << (qint64(1) << 53);
    // The negative of this value does not fit in a qint64, so its digits cannot come from simply
    // changing the sign.
    QTest::newRow("entero enorme") << QStringLiteral("n") << std::numeric_limits<qint64>::min();
}

// Written by hand, the object is what Qt writes for it, whatever the values hold.
void PruebaLineaOrdenesEnProceso::ObjetoCompactoComoQt()
{
    QFETCH(QString, texto);
    QFETCH(qint64, entero);
    // Filled once before, as the lists reuse one object for every element: nothing of
    // the earlier object may remain.
    ObjetoJsonCompacto reusado;
    // Neither key is used again below and the text is longer than the later ones, so a leftover
    // would show.
    reusado.Texto(QLatin1StringView("motivo"), QStringLiteral("un motivo más largo que los valores")).Entero(QLatin1StringView("id"), 99);
    reusado.Limpia();
    QByteArray propio;
    // Added out of key order, yet expected sorted. The first row gives
    // {"cliente":"A","importada":true,"renglon":0,"tipo":"A-15"}.
    reusado.Texto(QLatin1StringView("tipo"), texto)
        .Entero(QLatin1StringView("renglon"), entero)
        .Logico(QLatin1StringView("importada"), entero % 2 == 0)
        .Texto(QLatin1StringView("cliente"), texto.left(1))
        .EscribeEn(&propio);
    const QJsonObject objeto{{QStringLiteral("tipo"), texto},
                             {QStringLiteral("renglon"), entero},
                             {QStringLiteral("importada"), entero % 2 == 0},
                             {QStringLiteral("cliente"), texto.left(1)}};
    QCOMPARE(propio, QJsonDocument(objeto).toJson(QJsonDocument::Compact));
}

void PruebaLineaOrdenesEnProceso::FallaConJson()
{
    // With --json the person's lines go to standard error, so that standard output
    // holds only the object.
    SalidaCapturada capturada;
    const Informe informe(true);
    // The CR LF inside the message must reach standard error as a single LF.
    informe.Mensaje(QStringLiteral("uno\r\ndos"));
    // The failure goes to both outputs, as the "error" member and as a line after the earlier
    // message, and the code passed in is returned for the exit.
    const int codigo = informe.Falla(CodigoSalida::ArchivoIncorrecto, QStringLiteral("No es un archivo de ventas"));
    capturada.Termina();
    QCOMPARE(codigo, int(CodigoSalida::ArchivoIncorrecto));
    QCOMPARE(capturada.Salida(), QByteArray("{\"error\":\"No es un archivo de ventas\"}\n"));
    QCOMPARE(capturada.Errores(), QByteArray("uno\ndos\nNo es un archivo de ventas\n"));
}

void PruebaLineaOrdenesEnProceso::OrdenesComoElPrograma()
{
    // One source serves both runs, because exporting is compared on the same rows. Each run needs
    // its own destination, or the second import would find the sales of the first.
    BaseDePrueba origen(QStringLiteral("prueba_cli_proceso_origen"));
    BaseDePrueba destinoProceso(QStringLiteral("prueba_cli_proceso_destino"));
    BaseDePrueba destinoPrograma(QStringLiteral("prueba_cli_proceso_destino_programa"));
    InsertaVentas(origen);
    const InstalacionCli sucursal(origen.Nombre());
    const InstalacionCli matrizProceso(destinoProceso.Nombre());
    const InstalacionCli matrizPrograma(destinoPrograma.Nombre());
    const QString enProceso = sucursal.Ruta(QStringLiteral("en proceso.qrx"));
    const QString delPrograma = sucursal.Ruta(QStringLiteral("del programa.qrx"));

    // Every order with the same arguments, in this process and through the program;
    // the second import of each finds its sales already there.
    struct Paso
    {
        // The installation used in this process; the next field is the one whose program is run.
        // They differ for the imports alone.
        const InstalacionCli *instalacion;
        const InstalacionCli *otra;
        QStringList argumentos;   // ARCHIVO stands for each run's own file
    };
    const QStringList ini{QStringLiteral("--json"), QStringLiteral("--ini")};
    // The sequence matters: the export creates the files that the rest read, and the trial run
    // comes before the real import, while its sales are still new. Starting at 2024-03-02 leaves
    // out sale 0, so five travel.
    const QList<Paso> pasos{
        {&sucursal, &sucursal, {"exportar", "ARCHIVO", "--desde", "2024-03-02", "--si"}},
        {&sucursal, &sucursal, {"revisar", "ARCHIVO"}},
        {&matrizProceso, &matrizPrograma, {"importar", "ARCHIVO", "--prueba"}},
        {&matrizProceso, &matrizPrograma, {"importar", "ARCHIVO", "--si"}},
        {&matrizProceso, &matrizPrograma, {"importar", "ARCHIVO", "--si"}},
    };
    for (const Paso &paso : pasos) {
        QStringList propios = paso.argumentos;
        propios.replaceInStrings(QStringLiteral("ARCHIVO"), enProceso);
        QStringList delOtro = paso.argumentos;
        delOtro.replaceInStrings(QStringLiteral("ARCHIVO"), delPrograma);
        // In this process the INI is named in the arguments; the program's run below gets no --ini
        // from here.
        const Ejecucion aqui = EnProceso(ini + QStringList{paso.instalacion->Ini()} + propios);
        const CorridaCli alla = paso.otra->Ejecuta(QStringList{QStringLiteral("--json")} + delOtro);
        const QString orden = paso.argumentos.join(QLatin1Char(' '));
        // Checked before the code, which means nothing if the program did not finish.
        QVERIFY2(alla.termino, qPrintable(orden));
        QVERIFY2(aqui.codigo == alla.codigo, qPrintable(orden + QLatin1Char('\n') + QString::fromUtf8(aqui.errores) + alla.Errores()));
        QCOMPARE(SinRuta(aqui.salida, enProceso), SinRuta(alla.salida, delPrograma));
        // Two empty outputs would compare equal above.
        QVERIFY2(!aqui.salida.isEmpty(), qPrintable(orden));
    }
    // Compared byte for byte after all the steps, so this also shows that the imports left both
    // files alike.
    QCOMPARE(Contenido(enProceso), Contenido(delPrograma));
    QVERIFY(!Contenido(enProceso).isEmpty());
    // The payment annex carries the minute of the posting: its rows are counted only.
    const QStringList estampadas{QStringLiteral("anexopagosctes")};
    VERIFICA_SIN_CAMBIOS(HuellaBase::Toma(destinoProceso.Conexion(), estampadas),
                         HuellaBase::Toma(destinoPrograma.Conexion(), estampadas));
    // Toma without the list of exceptions, to get the number of rows of the table set apart above.
    QCOMPARE(HuellaBase::Toma(destinoProceso.Conexion()).Filas(estampadas.at(0)),
             HuellaBase::Toma(destinoPrograma.Conexion()).Filas(estampadas.at(0)));
}

QTEST_GUILESS_MAIN(PruebaLineaOrdenesEnProceso)
#include "PruebaLineaOrdenesEnProceso.moc"
