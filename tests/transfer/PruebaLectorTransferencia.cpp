// Reading lines and items: where they end, what they hold, and what a broken file gives.
#include "Cp1252.h"
#include "LectorTransferencia.h"
#include "MarcasTransferencia.h"

#include <QBuffer>
#include <QTest>

namespace {

// ItemsEnBytes: the bytes of every item appended to one block, decoded afterwards.
enum class Lectura { Lineas, Items, ItemsEnBytes };

// Everything the reader hands out until it stops, and its error (empty at a clean end).
QStringList LeeTodo(const QByteArray &bytes, Lectura lectura, QString *error,
                    qsizetype largoMaximo = LectorTransferencia::kLargoMaximo)
{
    // The bytes go in before open, since QBuffer ignores setData while it is open. The buffer is
    // declared ahead of the reader and so is destroyed after it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LectorTransferencia lector(&buffer, largoMaximo);
    QStringList leidos;
    QString texto;
    // The block starts with other content to prove that LeeItem appends and does not overwrite.
    // For items "a" and "b" it grows from "antes" to "antesa" and "antesab", and desde moves from
    // 5 to 6 to mark where the next item begins.
    QByteArray bloque("antes");
    qsizetype desde = bloque.size();
    for (;;) {
        if (lectura == Lectura::ItemsEnBytes) {
            if (!lector.LeeItem(&bloque))
                break;
            leidos << Cp1252::Decodifica(bloque.constData() + desde, bloque.size() - desde);
            desde = bloque.size();
            continue;
        }
        // A false return ends the loop for a clean end and for an error alike; only the error text
        // tells them apart.
        if (!(lectura == Lectura::Lineas ? lector.LeeLinea(&texto) : lector.LeeItem(&texto)))
            break;
        leidos << texto;
    }
    *error = lector.Error();
    return leidos;
}

} // namespace

// Four of the five tests run the reader to its stop through LeeTodo and compare everything it
// handed out. ItemsYLineasMezclados calls the reader directly, because it switches between items
// and lines and looks at the position in between.
class PruebaLectorTransferencia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void Lineas_data();
    void Lineas();
    void Items_data();
    void Items();
    void ItemsYLineasMezclados();
    void LineaDemasiadoLarga_data();
    void LineaDemasiadoLarga();
    void TextoEntreComillasSinCerrar();
};

void PruebaLectorTransferencia::Lineas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lineas");
    QTest::newRow("CR LF") << QByteArray("uno\r\ndos\r\n") << QStringList({"uno", "dos"});
    QTest::newRow("CR solo") << QByteArray("uno\rdos\r") << QStringList({"uno", "dos"});
    // For lines, LF ends nothing unless a CR comes before it, so it stays in the text. The last
    // line counts although no terminator follows it.
    QTest::newRow("LF solo no termina") << QByteArray("uno\ndos\r\ntres") << QStringList({"uno\ndos", "tres"});
    // The first CR ends "a" and the CR LF after it ends an empty line; the two CRs are not merged.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList({"a", "", "b"});
    // Two terminators give two empty lines, and no third one after the last.
    QTest::newRow("líneas vacías") << QByteArray("\r\n\r\n") << QStringList({"", ""});
    QTest::newRow("vacío") << QByteArray() << QStringList();
    // The literal is split after \xA0 because the hex escape would otherwise take in the "fac" of
    // "facturas" as further digits.
    QTest::newRow("windows-1252") << QByteArray("\xA0" "facturas\xA0\r\n\x80\xF1\xD1\xE1\xB4\r\n")
                                  << QStringList({Transferencia::LineaSeccion("facturas"), "€ñÑá´"});
    // The LF of a CR LF arrives in the next block of the file.
    const QByteArray larga(256 * 1024 - 1, 'x');
    // The 262143 letters put the CR at offset 262143, the last byte of a 256 KiB block, and the LF
    // at 262144. If the reader forgot the pending LF, the next line would come out as "\nb".
    QTest::newRow("CR LF entre bloques") << larga + "\r\nb\r\n" << QStringList({QString(larga), "b"});
}

void PruebaLectorTransferencia::Lineas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lineas);
    QString error;
    QCOMPARE(LeeTodo(bytes, Lectura::Lineas, &error), lineas);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void PruebaLectorTransferencia::Items_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("entre comillas") << QByteArray("\"a\",\"b\"\r\n\"c\"\r\n") << QStringList({"a", "b", "c"});
    QTest::newRow("cabeza de lista") << QByteArray("\"facturas\",39\r\n") << QStringList({"facturas", "39"});
    QTest::newRow("coma dentro") << QByteArray("\"5, 10\",\"x\"") << QStringList({"5, 10", "x"});
    QTest::newRow("salto dentro") << QByteArray("\"uno\r\ndos\",\"x\"") << QStringList({"uno\r\ndos", "x"});
    // A quote inside the text closes the item only when a separator or the end of the data
    // follows. The one in 2" x has a blank after it, so it remains part of the value.
    QTest::newRow("comillas sueltas dentro")
        << QByteArray("\"Tubo 2\" x 3\",\"a\"b\"\r\n") << QStringList({"Tubo 2\" x 3", "a\"b"});
    QTest::newRow("vacíos") << QByteArray("\"\",\"\"\r\n") << QStringList({"", ""});
    QTest::newRow("vacíos sin comillas") << QByteArray("a,,b") << QStringList({"a", "", "b"});
    // Blanks and tabs around an unquoted item are dropped on both sides: "\t 8  " gives "8".
    QTest::newRow("blancos antes") << QByteArray("  \"a\",\t 8  ,x\r\n") << QStringList({"a", "8", "x"});
    // Here a lone LF does separate, unlike in the reading of whole lines.
    QTest::newRow("LF separa") << QByteArray("\"a\"\n\"b\"\nc") << QStringList({"a", "b", "c"});
    QTest::newRow("marcas") << QByteArray("\"D\"\r\n\xA0remisiones\xA0\r\n\"M\"\r\n\xA0Qrx\xA0\r\n")
                            << QStringList({"D", Transferencia::LineaSeccion("remisiones"), "M", Transferencia::MarcaFin()});
    QTest::newRow("sin fin de línea") << QByteArray("\"a\",\"b\"") << QStringList({"a", "b"});
    QTest::newRow("solo blancos") << QByteArray("   ") << QStringList();
    // The separator after the item arrives in the next block of the file.
    const QByteArray largo(256 * 1024 - 2, 'y');
    // The opening quote and 262142 letters place the closing quote at offset 262143, so whether it
    // really closes depends on a byte in the next block.
    QTest::newRow("comillas que cierran un bloque") << "\"" + largo + "\",\"z\"" << QStringList({QString(largo), "z"});
    // The 262144 letters fill one block exactly, and the comma is the first byte of the next.
    QTest::newRow("sin comillas hasta el fin de un bloque") << largo + "yy,z" << QStringList({QString(largo + "yy"), "z"});
}

void PruebaLectorTransferencia::Items()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    // Both forms of LeeItem must split the bytes identically, so they share one table.
    for (Lectura lectura : {Lectura::Items, Lectura::ItemsEnBytes}) {
        QString error;
        QCOMPARE(LeeTodo(bytes, lectura, &error), items);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
}

// The import reads the lists item by item and then the section line whole.
void PruebaLectorTransferencia::ItemsYLineasMezclados()
{
    QBuffer buffer;
    buffer.setData("\"remisionesdetalle\",1\r\n\"Partida\"\r\n\r\n\"M\"\r\n");
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LectorTransferencia lector(&buffer);
    QString texto;
    for (const char *esperado : {"remisionesdetalle", "1", "Partida"}) {
        QVERIFY(lector.LeeItem(&texto));
        QCOMPARE(texto, QString(esperado));
    }
    QCOMPARE(lector.Linea(), qint64(3));
    QVERIFY(lector.LeeLinea(&texto));
    QCOMPARE(texto, QString());
    QVERIFY(!Transferencia::EsLineaSeccionFacturas(texto));
    QVERIFY(!lector.Fin());
    QVERIFY(lector.LeeItem(&texto));
    QCOMPARE(texto, QString("M"));
    // The end is reached right after the item "M" because its line end was taken with it; the byte
    // count then equals the whole buffer.
    QVERIFY(lector.Fin());
    QCOMPARE(lector.BytesLeidos(), buffer.size());
}

void PruebaLectorTransferencia::LineaDemasiadoLarga_data()
{
    // The enum travels as int and is cast back in the test, so Lectura needs no metatype.
    QTest::addColumn<int>("lectura");
    QTest::addColumn<qsizetype>("largoMaximo");
    QTest::addColumn<QByteArray>("larga");
    QTest::newRow("línea") << int(Lectura::Lineas) << qsizetype(1000) << QByteArray(5000, 'x');
    QTest::newRow("item sin comillas") << int(Lectura::Items) << qsizetype(1000) << QByteArray(5000, 'x');
    QTest::newRow("item entre comillas") << int(Lectura::Items) << qsizetype(1000) << "\"" + QByteArray(5000, 'x') + "\"";
    QTest::newRow("item entre comillas, en bytes")
        << int(Lectura::ItemsEnBytes) << qsizetype(1000) << "\"" + QByteArray(5000, 'x') + "\"";
    QTest::newRow("tope normal") << int(Lectura::Items) << LectorTransferencia::kLargoMaximo
                                 << QByteArray(LectorTransferencia::kLargoMaximo + 300 * 1024, 'x');
}

void PruebaLectorTransferencia::LineaDemasiadoLarga()
{
    QFETCH(int, lectura);
    QFETCH(qsizetype, largoMaximo);
    QFETCH(QByteArray, larga);
    QString error;
    const QStringList leidos = LeeTodo("a\rb\r" + larga + "\r\nc\r\n", Lectura(lectura), &error, largoMaximo);
    QCOMPARE(leidos, QStringList({"a", "b"}));
    // The blank after the 3 keeps a number such as 30 from matching.
    QVERIFY2(error.startsWith("Línea demasiado larga") && error.contains("línea 3 "), qPrintable(error));
}

void PruebaLectorTransferencia::TextoEntreComillasSinCerrar()
{
    for (Lectura lectura : {Lectura::Items, Lectura::ItemsEnBytes}) {
        QString error;
        const QStringList leidos = LeeTodo("\"a\"\r\n\"b\",\"sin cierre\r\nx\"y", lectura, &error);
        QCOMPARE(leidos, QStringList({"a", "b"}));
        QVERIFY2(error.contains("termina dentro del texto entre comillas") && error.contains("línea 2"), qPrintable(error));
    }
}

QTEST_GUILESS_MAIN(PruebaLectorTransferencia)
#include "PruebaLectorTransferencia.moc"
