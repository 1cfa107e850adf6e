// Writing a transfer file and reading it back the way the import does.
#include "EscritorTransferencia.h"
#include "LectorTransferencia.h"
#include "MarcasTransferencia.h"
#include "SoportePruebas.h"
#include "ValorTexto.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QRegularExpression>
#include <QTime>

#include <functional>

namespace {

struct Columna
{
    QString nombre;
    QMetaType tipo;
};

// Writes the tag and then the values of one record, as the export does.
bool EscribeRegistro(EscritorTransferencia &escritor, const QString &etiqueta, const QVariantList &valores,
                     const QList<QMetaType> &tipos)
{
    // A record without values is its tag alone, so the tag itself has to close the line.
    if (valores.isEmpty())
        return escritor.EscribeTextoFinal(etiqueta);
    if (!escritor.EscribeTexto(etiqueta))
        return false;
    // The two lists run in parallel, so tipos needs at least one entry for each value. The last
    // value goes through EscribeTextoFinal(), which ends the line where the others leave a comma.
    for (qsizetype i = 0; i < valores.size(); ++i) {
        QString texto;
        if (!TextoDeValor(valores[i], tipos[i], &texto))
            return false;
        const bool ultimo = i + 1 == valores.size();
        if (!(ultimo ? escritor.EscribeTextoFinal(texto) : escritor.EscribeTexto(texto)))
            return false;
    }
    return true;
}

// Writes a list as two lines, for example "facturasdetalle",3 and then
// "Partida","Cantidad","Precio". The count goes first because a reader uses it to know how many
// names to take.
bool EscribeLista(EscritorTransferencia &escritor, const QString &tabla, const QStringList &nombres)
{
    if (!escritor.EscribeEncabezadoLista(tabla, int(nombres.size())))
        return false;
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        const bool ultimo = i + 1 == nombres.size();
        if (!(ultimo ? escritor.EscribeTextoFinal(nombres[i]) : escritor.EscribeTexto(nombres[i])))
            return false;
    }
    return true;
}

// Reads across line ends, since the reader hands out items and not lines. It stops at the first
// item that cannot be read, so a truncated file gives a shorter list and the caller's comparison
// fails.
QStringList LeeItems(LectorTransferencia &lector, int cuantos)
{
    QStringList items;
    QString item;
    for (int i = 0; i < cuantos && lector.LeeItem(&item); ++i)
        items << item;
    return items;
}

// Runs the writer on a memory buffer and returns the bytes once Termina() has also succeeded. A
// failure comes back as text beginning with "falló", so a test comparing exact bytes fails with
// the reason in view.
QByteArray Escribe(const std::function<bool(EscritorTransferencia &)> &contenido)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EscritorTransferencia escritor(&buffer);
    if (!contenido(escritor) || !escritor.Termina())
        return QByteArray("falló: ") + escritor.Error().toUtf8();
    return bytes;
}

} // namespace

// Checks the format from both sides: exact bytes where the layout matters, and a pass through the
// reader where the value that returns matters. Two rules about characters without a Windows-1252
// byte are kept apart: the text methods refuse them and the writer stays failed, while the value
// methods write "?" and report what was replaced.
class PruebaArchivoTransferencia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the test functions, so text formed through the default locale is the same on
    // every machine.
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void EjemploCompleto();
    void ValoresDificiles_data();
    void ValoresDificiles();
    void RechazaCaracterFueraDeWindows1252_data();
    void RechazaCaracterFueraDeWindows1252();
    void ValorConCaracterFueraDeWindows1252_data();
    void ValorConCaracterFueraDeWindows1252();
    void ValorDesdeUtf8_data();
    void ValorDesdeUtf8();
    void LineaDeSeccion();
    void ErrorDelDispositivo();
};

// One invoice with two lines, the four lists shortened: the whole file, byte for byte.
void PruebaArchivoTransferencia::EjemploCompleto()
{
    // The sizes of these two lists, 8 and 3, reappear below as the counts in the file and in the
    // number of items read per record.
    const QStringList encabezado = {"Factura", "Serie", "Cliente", "Fecha", "Subtotal", "IVA", "ImpuestoAd", "CBB"};
    const QStringList detalle = {"Partida", "Cantidad", "Precio"};
    const QMetaType entero = QMetaType::fromType<int>();
    const QMetaType decimal = QMetaType::fromType<double>();
    const QMetaType texto = QMetaType::fromType<QString>();

    const QByteArray bytes = Escribe([&](EscritorTransferencia &e) {
        bool ok = e.EscribeMarcaInicio();
        // The "ok && ..." chain stops writing at the first failure. Tables whose name ends in
        // "detalle" get the detail names, the others the header names.
        for (const QString &tabla : Transferencia::TablasDeListas())
            ok = ok && EscribeLista(e, tabla, tabla.endsWith(QLatin1String("detalle")) ? detalle : encabezado);
        ok = ok && e.EscribeSeccion(Transferencia::TablaFacturas());
        // Decimal columns come as text from the driver; "CBB" is always written empty.
        ok = ok && EscribeRegistro(e, Transferencia::EtiquetaEncabezado(),
                                   {1523, "A", "C0042", QDate(2013, 10, 8), "1000.00", "160.00", "0.00", QString()},
                                   {entero, texto, texto, QMetaType::fromType<QDate>(), decimal, decimal, decimal, texto});
        // A decimal may come as a double or as text, and both must reach the file in the same
        // short form: 2.0 becomes "2" and "300.00" becomes "300".
        ok = ok && EscribeRegistro(e, Transferencia::EtiquetaDetalle(), {1, 2.0, "300.00"}, {entero, decimal, decimal});
        ok = ok && EscribeRegistro(e, Transferencia::EtiquetaDetalle(), {2, "1.000", 400.0}, {entero, decimal, decimal});
        return ok && e.EscribeMarcaFin();
    });

    // \xA0 is the no-break space in Windows-1252. The literal is split before "facturas" because a
    // hex escape takes every hex digit that follows, and "fa" would be read as part of it.
    const QByteArray esperado =
        "\xA0qRX\xA0\r\n"
        "\"facturas\",8\r\n"
        "\"Factura\",\"Serie\",\"Cliente\",\"Fecha\",\"Subtotal\",\"IVA\",\"ImpuestoAd\",\"CBB\"\r\n"
        "\"facturasdetalle\",3\r\n"
        "\"Partida\",\"Cantidad\",\"Precio\"\r\n"
        "\"remisiones\",8\r\n"
        "\"Factura\",\"Serie\",\"Cliente\",\"Fecha\",\"Subtotal\",\"IVA\",\"ImpuestoAd\",\"CBB\"\r\n"
        "\"remisionesdetalle\",3\r\n"
        "\"Partida\",\"Cantidad\",\"Precio\"\r\n"
        "\xA0" "facturas\xA0\r\n"
        "\"M\",\"1523\",\"A\",\"C0042\",\"08/10/2013\",\"1000\",\"160\",\"0\",\"\"\r\n"
        "\"D\",\"1\",\"2\",\"300\"\r\n"
        "\"D\",\"2\",\"1\",\"400\"\r\n"
        "\xA0Qrx\xA0\r\n";
    QCOMPARE(bytes, esperado);

    // Read back: first line whole, the lists item by item, the section line whole, then records.
    QBuffer buffer(const_cast<QByteArray *>(&bytes));
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LectorTransferencia lector(&buffer);
    QString linea;
    QVERIFY(lector.LeeLinea(&linea));
    QCOMPARE(linea, Transferencia::MarcaInicio());
    for (const QString &tabla : Transferencia::TablasDeListas()) {
        // The first two items are the table name and its count, and the count just read decides
        // how many names to take next, so a wrong count would throw off everything after it.
        const QStringList cabeza = LeeItems(lector, 2);
        QCOMPARE(cabeza, QStringList({tabla, tabla.endsWith(QLatin1String("detalle")) ? "3" : "8"}));
        QCOMPARE(LeeItems(lector, cabeza[1].toInt()), tabla.endsWith(QLatin1String("detalle")) ? detalle : encabezado);
    }
    QVERIFY(lector.LeeLinea(&linea));
    QVERIFY(Transferencia::EsLineaSeccionFacturas(linea));
    // Nine items are the tag plus eight columns, and four below are the tag plus three. The empty
    // CBB at the end must come back as an item of its own and not be lost.
    QCOMPARE(LeeItems(lector, 9), QStringList({"M", "1523", "A", "C0042", "08/10/2013", "1000", "160", "0", ""}));
    QCOMPARE(LeeItems(lector, 4), QStringList({"D", "1", "2", "300"}));
    QCOMPARE(LeeItems(lector, 4), QStringList({"D", "2", "1", "400"}));
    QString item;
    // The end mark is read as an item because it stands where the next record's tag would be; a
    // loop over records learns that they are over only by looking at that item.
    QVERIFY(lector.LeeItem(&item));
    QVERIFY(Transferencia::EsLineaMarca(item));
    QCOMPARE(item, Transferencia::MarcaFin());
    // At the end of the file LeeItem() returns false with an empty Error(), which is how a normal
    // end is told from a read failure.
    QVERIFY(!lector.LeeItem(&item));
    QVERIFY(lector.Error().isEmpty());
    QVERIFY(lector.Fin());
    QCOMPARE(lector.BytesLeidos(), qint64(bytes.size()));
    QCOMPARE(lector.Linea(), qint64(15));
}

// The column leido holds what the reader returns, which differs from valor wherever writing
// changes the text.
void PruebaArchivoTransferencia::ValoresDificiles_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QMetaType>("tipo");
    QTest::addColumn<QString>("leido");

    const QMetaType texto = QMetaType::fromType<QString>();
    const QMetaType decimal = QMetaType::fromType<double>();
    QTest::newRow("texto vacío") << QVariant(QString("")) << texto << "";
    // A variant made from a type alone is null. It reads back as empty text, just like the row
    // above, so the file does not tell NULL from an empty string.
    QTest::newRow("nulo") << QVariant(texto) << texto << "";
    QTest::newRow("coma") << QVariant("5, 10") << texto << "5, 10";
    // Line breaks inside the quotes belong to the value, and each kind must survive as it was,
    // without ending the item or being normalised.
    QTest::newRow("salto de línea") << QVariant("uno\r\ndos\ntres\rcuatro") << texto << "uno\r\ndos\ntres\rcuatro";
    QTest::newRow("acentos y eñe") << QVariant("Peña Ñoño, Álvaro ü ¿€?") << texto << "Peña Ñoño, Álvaro ü ¿€?";
    QTest::newRow("blancos alrededor") << QVariant("  A  ") << texto << "  A  ";
    // The double quote delimits items, so inside a value it is written as an acute accent. This is
    // one-way: the reader returns the accent, not the quote.
    QTest::newRow("comillas") << QVariant("Tubo 2\" x \"3\"") << texto << "Tubo 2´ x ´3´";
    QTest::newRow("comillas dobles y blanco") << QVariant("dijo \"\" no") << texto << "dijo ´´ no";
    // The same characters as the end mark, but within quotes, must come back as an ordinary value.
    QTest::newRow("empieza como marca") << QVariant("\u00A0Qrx\u00A0") << texto << "\u00A0Qrx\u00A0";
    QTest::newRow("entero negativo") << QVariant(-42) << QMetaType::fromType<int>() << "-42";
    QTest::newRow("decimal negativo") << QVariant("-16.50") << decimal << "-16.5";
    // 0.1 has no exact binary form; the short text is expected, not the digits of the nearest
    // double.
    QTest::newRow("fracción doble") << QVariant(0.1) << decimal << "0.1";
    QTest::newRow("fecha") << QVariant(QDate(2013, 10, 8)) << QMetaType::fromType<QDate>() << "08/10/2013";
    // A time of midnight is left out, so this value reads back like a plain date. The next row
    // shows that any other time is kept.
    QTest::newRow("fecha y hora a medianoche")
        << QVariant(QDateTime(QDate(2013, 10, 8), QTime(0, 0))) << QMetaType::fromType<QDateTime>() << "08/10/2013";
    QTest::newRow("fecha y hora") << QVariant(QDateTime(QDate(2013, 10, 8), QTime(14, 5, 9)))
                                  << QMetaType::fromType<QDateTime>() << "08/10/2013 14:05:09";
    QTest::newRow("hora") << QVariant(QTime(7, 3, 2)) << QMetaType::fromType<QTime>() << "07:03:02";
}

// Each value sits between two neighbours, which must come back untouched.
void PruebaArchivoTransferencia::ValoresDificiles()
{
    QFETCH(QVariant, valor);
    QFETCH(QMetaType, tipo);
    QFETCH(QString, leido);

    const QMetaType texto = QMetaType::fromType<QString>();
    // The value is written twice, once between neighbours and once as the last of a line, so it is
    // tried both before a comma and before a line end.
    const QByteArray bytes = Escribe([&](EscritorTransferencia &e) {
        return EscribeRegistro(e, "M", {"antes", valor, "después"}, {texto, tipo, texto})
            && EscribeRegistro(e, "D", {valor}, {tipo});
    });
    QVERIFY2(!bytes.startsWith("falló"), bytes.constData());

    QBuffer buffer(const_cast<QByteArray *>(&bytes));
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LectorTransferencia lector(&buffer);
    // Six items: the tag M with its three values, then the tag D with one. A value that broke the
    // quoting would shift or split the ones after it.
    QCOMPARE(LeeItems(lector, 6), QStringList({"M", "antes", leido, "después", "D", leido}));
    QString item;
    QVERIFY(!lector.LeeItem(&item));
    QVERIFY(lector.Error().isEmpty());
}

void PruebaArchivoTransferencia::RechazaCaracterFueraDeWindows1252_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("caracter");
    QTest::addColumn<QString>("codigo");
    QTest::newRow("griega") << QString("Ωmega") << QString("Ω") << "U+03A9";
    // This character takes two UTF-16 units, yet the writer must report it as one character with
    // one code, U+1F600.
    QTest::newRow("fuera del plano básico") << QString("Pago 😀 listo") << QString("😀") << "U+1F600";
    // In Windows-1252 byte 0x80 is the euro sign, so the control character U+0080 has no byte of
    // its own.
    QTest::newRow("control sin byte") << QString("a\u0080") << QString("\u0080") << "U+0080";
}

void PruebaArchivoTransferencia::RechazaCaracterFueraDeWindows1252()
{
    QFETCH(QString, texto);
    QFETCH(QString, caracter);
    QFETCH(QString, codigo);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    EscritorTransferencia escritor(&buffer);
    // The tag is accepted first, so the refusal comes in the middle of a record.
    QVERIFY(escritor.EscribeTexto("M"));
    QVERIFY(!escritor.EscribeTextoFinal(texto));
    QCOMPARE(escritor.CaracterInvalido(), caracter);
    QVERIFY2(escritor.Error().contains(codigo), qPrintable(escritor.Error()));
    QVERIFY(escritor.Error().contains(caracter));
    // Nothing is written after a refusal, so the file cannot pass for complete.
    QVERIFY(!escritor.EscribeMarcaFin());
    QVERIFY(!escritor.Termina());
    // "Qrx" is the text of the end mark; its absence shows that the attempt above left nothing in
    // the output.
    QVERIFY(!bytes.contains("Qrx"));
}

// The column escrito holds the bytes between the quotes. The lists sustituidos and codigos run in
// parallel, one code for each replaced character.
void PruebaArchivoTransferencia::ValorConCaracterFueraDeWindows1252_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("escrito");
    QTest::addColumn<QStringList>("sustituidos");
    QTest::addColumn<QStringList>("codigos");
    QTest::newRow("uno") << QString("Medida ≥ 5") << QByteArray("Medida ? 5") << QStringList{"≥"} << QStringList{"U+2265"};
    // One "?" stands for the whole character, not one for each of its two UTF-16 units.
    QTest::newRow("fuera del plano básico, un solo «?»") << QString("Pago 😀 listo") << QByteArray("Pago ? listo")
                                                          << QStringList{"😀"} << QStringList{"U+1F600"};
    // "≥" occurs twice but is listed once, in order of first appearance. "ñ" and the quote have
    // bytes to go to, F1 and the accent B4, so they are not listed.
    QTest::newRow("varios, cada uno una vez") << QString("≥ Ω ≥ ñ \"") << QByteArray("? ? ? \xF1 \xB4")
                                              << QStringList{"≥", "Ω"} << QStringList{"U+2265", "U+03A9"};
    // The literal is split after \xF1 because the "a" that follows is a hex digit and would be
    // taken into the escape.
    QTest::newRow("ninguno") << QString("Peña") << QByteArray("Pe\xF1" "a") << QStringList{} << QStringList{};
}

// A value is never refused for a character: it goes as "?", and the writer says which.
void PruebaArchivoTransferencia::ValorConCaracterFueraDeWindows1252()
{
    QFETCH(QString, texto);
    QFETCH(QByteArray, escrito);
    QFETCH(QStringList, sustituidos);
    QFETCH(QStringList, codigos);

    QStringList vistos;
    const QByteArray bytes = Escribe([&](EscritorTransferencia &e) {
        const bool bien = e.EscribeValor(texto, false);
        // The list describes the latest value, so it is copied before the next one is written. The
        // check after "después" confirms that a value with nothing to replace leaves it empty.
        vistos = e.Sustituidos();
        return bien && e.EscribeValor(QStringLiteral("después"), true) && e.Sustituidos().isEmpty();
    });
    QCOMPARE(bytes, '"' + escrito + "\",\"despu\xE9s\"\r\n");
    QCOMPARE(vistos, sustituidos);
    // A reason is requested only when something was replaced; with an empty list the loop below
    // does not run either.
    const QString motivo = sustituidos.isEmpty() ? QString() : EscritorTransferencia::MotivoSustitucion(sustituidos);
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        QVERIFY2(motivo.contains(codigos.at(i)), qPrintable(motivo));
        QVERIFY2(motivo.contains(sustituidos.at(i)), qPrintable(motivo));
    }
}

void PruebaArchivoTransferencia::ValorDesdeUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("escrito");
    QTest::addColumn<QStringList>("sustituidos");
    QTest::newRow("ASCII y comillas") << QByteArray("Tubo 1/2\" \"x\"") << QByteArray("Tubo 1/2\xB4 \xB4x\xB4") << QStringList{};
    // Covers bytes that Windows-1252 shares with Latin-1, such as F1 and BD, and two it places
    // elsewhere: the euro at 80 and "Œ" at 8C.
    QTest::newRow("Latin-1 y Windows-1252") << QByteArray("Peña € Œ ½") << QByteArray("Pe\xF1" "a \x80 \x8C \xBD")
                                             << QStringList{};
    // C2 81 is U+0081, which is written as byte 81, while C2 80 is U+0080, which has no byte and
    // becomes "?".
    QTest::newRow("controles que el juego define y que no") << QByteArray("\xC2\x81\xC2\x80") << QByteArray("\x81?")
                                                              << QStringList{QString(QChar(0x80))};
    // EF BB BF is U+FEFF. Away from the start of the text it is an ordinary character, so it is
    // replaced and listed instead of being dropped.
    QTest::newRow("faltantes, cada uno una vez") << QByteArray("≥ 😀 ≥ \xEF\xBB\xBF") << QByteArray("? ? ? ?")
                                                  << QStringList{"≥", "😀", QString(QChar(0xFEFF))};
    // Not UTF-8: read as Qt reads it, every broken sequence a replacement character.
    QTest::newRow("continuación suelta") << QByteArray("a\x80" "b") << QByteArray("a?b") << QStringList{QString(QChar(0xFFFD))};
    QTest::newRow("secuencia cortada") << QByteArray("ñ\xE2\x89") << QByteArray("\xF1??") << QStringList{QString(QChar(0xFFFD))};
    // C0 A2 is an overlong spelling of the double quote, 0x22. It must count as broken input and
    // not be decoded into a quote.
    QTest::newRow("forma larga") << QByteArray("\xC0\xA2") << QByteArray("??") << QStringList{QString(QChar(0xFFFD))};
    // ED A0 80 spells the surrogate U+D800, which UTF-8 does not allow, so each of its three bytes
    // gives a "?".
    QTest::newRow("suplente escrito") << QByteArray("\xED\xA0\x80") << QByteArray("???") << QStringList{QString(QChar(0xFFFD))};
}

// A value from its UTF-8 is written as the same value from its text: same bytes, same
// characters named.
void PruebaArchivoTransferencia::ValorDesdeUtf8()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, escrito);
    QFETCH(QStringList, sustituidos);

    QStringList desdeUtf8;
    QStringList desdeTexto;
    const QByteArray bytes = Escribe([&](EscritorTransferencia &e) {
        const bool bien = e.EscribeValorUtf8(utf8, false);
        desdeUtf8 = e.Sustituidos();
        return bien && e.EscribeValorUtf8("fin", true) && e.Sustituidos().isEmpty();
    });
    // The same value goes the other way, decoded by Qt first, to serve as the reference for the
    // direct UTF-8 path.
    const QByteArray comoTexto = Escribe([&](EscritorTransferencia &e) {
        const bool bien = e.EscribeValor(QString::fromUtf8(utf8), false);
        desdeTexto = e.Sustituidos();
        return bien && e.EscribeValor(QStringLiteral("fin"), true);
    });
    // Comparing with fixed bytes as well as with the other path catches a mistake that both paths
    // share.
    QCOMPARE(bytes, '"' + escrito + "\",\"fin\"\r\n");
    QCOMPARE(bytes, comoTexto);
    QCOMPARE(desdeUtf8, sustituidos);
    QCOMPARE(desdeUtf8, desdeTexto);
}

void PruebaArchivoTransferencia::LineaDeSeccion()
{
    const QByteArray bytes = Escribe([](EscritorTransferencia &e) {
        // EscribeLinea() puts its text in Windows-1252 but adds no quotes around it, and the
        // double quote stays as it is instead of turning into an accent as in a value.
        return e.EscribeSeccion(Transferencia::TablaRemisiones()) && e.EscribeLinea("€ñ\"");
    });
    QCOMPARE(bytes, QByteArray("\xA0remisiones\xA0\r\n\x80\xF1\"\r\n"));
    // The import must not take a "remisiones" section for the invoices one.
    QVERIFY(!Transferencia::EsLineaSeccionFacturas(Transferencia::LineaSeccion(Transferencia::TablaRemisiones())));
}

void PruebaArchivoTransferencia::ErrorDelDispositivo()
{
    QByteArray bytes;
    // A buffer opened for reading refuses every write, which stands in for a device that fails.
    QBuffer soloLectura(&bytes);
    QVERIFY(soloLectura.open(QIODevice::ReadOnly));
    EscritorTransferencia escritor(&soloLectura);
    // Announces the warning Qt prints for the refused write. It has to come before the write, and
    // the test fails if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QIODevice::write.*"));
    // The result is left unchecked on purpose: what the test demands is that the failure is known
    // by the time Termina() returns.
    escritor.EscribeMarcaInicio();
    QVERIFY(!escritor.Termina());
    QVERIFY2(escritor.Error().startsWith("No se pudo escribir en el archivo"), qPrintable(escritor.Error()));
}

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PruebaArchivoTransferencia)
#include "PruebaArchivoTransferencia.moc"
