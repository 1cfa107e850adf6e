// File checks and the exact copy that the import works on.
#include "DeArchivos.h"
#include "SoportePruebas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Checks DeArchivos against real files, each test working in its own QTemporaryDir, which is
// removed when the test ends. Qt Test pairs a slot with the one of the same name ending in _data
// and runs it once per row, fetching the columns by name. The copy tests cover both success,
// compared byte for byte, and failure, where the error text must contain the path at fault.
class PruebaDeArchivos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void HayArchivo_data();
    void HayArchivo();
    void CopiaExactaQueReemplaza_data();
    void CopiaExactaQueReemplaza();
    void CopiaSinCarpetaDestino();
    void CopiaSinOrigen();

private:
};

void PruebaDeArchivos::HayArchivo_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("hay");
    QTest::newRow("archivo") << "ventas.qrx" << true;
    QTest::newRow("archivo vacío") << "vacío.qrx" << true;
    QTest::newRow("carpeta") << "carpeta" << false;
    QTest::newRow("no existe") << "otro.qrx" << false;
    QTest::newRow("nombre vacío") << "" << false;
}

void PruebaDeArchivos::HayArchivo()
{
    QFETCH(QString, nombre);
    QFETCH(bool, hay);
    QTemporaryDir raiz;
    QVERIFY(SoportePruebas::EscribeBytes(raiz.filePath("ventas.qrx"), "x"));
    QVERIFY(SoportePruebas::EscribeBytes(raiz.filePath("vacío.qrx"), ""));
    QDir(raiz.path()).mkdir("carpeta");
    // An empty name is passed as a null QString, because joining it to the folder would yield the
    // folder's own path and repeat the "carpeta" case.
    QCOMPARE(DeArchivos::HayArchivo(nombre.isEmpty() ? QString() : raiz.filePath(nombre)), hay);
}

void PruebaDeArchivos::CopiaExactaQueReemplaza_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The literals are split after \xED and \x93 because a hex escape would otherwise swallow the
    // following "a" or "c" as another digit. QByteArrayLiteral keeps the embedded zero byte, and
    // the mixed \r\n and \n would expose any text-mode conversion.
    QTest::newRow("pocos bytes") << QByteArrayLiteral("M,\"Ferreter\xED" "a\",\r\n\x00\x93" "comillas\x94\n");
    // More than one block of the copy, and not a whole number of them.
    QByteArray grande;
    // Increasing numbers keep the content from repeating, so a lost or swapped block changes the
    // result. The loop stops at 2621447 bytes or slightly more.
    for (int i = 0; grande.size() < (5 << 19) + 7; ++i)
        grande += QByteArray::number(i) + ',';
    QTest::newRow("varios bloques") << grande;
}

void PruebaDeArchivos::CopiaExactaQueReemplaza()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir raiz;
    QVERIFY(SoportePruebas::EscribeBytes(raiz.filePath("ventas.qrx"), bytes));
    // The old destination is longer than the short row's data, so leftover "v" bytes would show if
    // it were overwritten without being truncated.
    QVERIFY(SoportePruebas::EscribeBytes(raiz.filePath("Temporal131008.txt"), QByteArray(4096, 'v')));

    DeArchivos archivos;
    QVERIFY2(archivos.Copia(raiz.filePath("ventas.qrx"), raiz.filePath("Temporal131008.txt")),
             qPrintable(archivos.Error()));
    QFile copia(raiz.filePath("Temporal131008.txt"));
    QVERIFY(copia.open(QIODevice::ReadOnly));
    QCOMPARE(copia.readAll(), bytes);
    QFile original(raiz.filePath("ventas.qrx"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), bytes);
}

void PruebaDeArchivos::CopiaSinCarpetaDestino()
{
    QTemporaryDir raiz;
    QVERIFY(SoportePruebas::EscribeBytes(raiz.filePath("ventas.qrx"), "x"));
    DeArchivos archivos;
    const QString destino = raiz.filePath("no hay carpeta/Temporal131008.txt");
    QVERIFY(!archivos.Copia(raiz.filePath("ventas.qrx"), destino));
    QVERIFY2(archivos.Error().contains(destino), qPrintable(archivos.Error()));
    QVERIFY(!QFileInfo::exists(destino));
}

void PruebaDeArchivos::CopiaSinOrigen()
{
    QTemporaryDir raiz;
    // The destination exists beforehand to prove that a missing source makes the copy fail before
    // the old content is touched.
    QVERIFY(SoportePruebas::EscribeBytes(raiz.filePath("destino.txt"), "se queda"));
    DeArchivos archivos;
    QVERIFY(!archivos.Copia(raiz.filePath("no existe.qrx"), raiz.filePath("destino.txt")));
    QVERIFY(archivos.Error().contains(raiz.filePath("no existe.qrx")));
    QFile destino(raiz.filePath("destino.txt"));
    QVERIFY(destino.open(QIODevice::ReadOnly));
    QCOMPARE(destino.readAll(), QByteArray("se queda"));
}

QTEST_GUILESS_MAIN(PruebaDeArchivos)
#include "PruebaDeArchivos.moc"
