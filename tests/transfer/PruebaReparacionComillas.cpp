// Quote repair of an import copy, checked against the byte-by-byte scan it replaces.
#include "ReparacionComillas.h"
#include "SoportePruebas.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>

namespace {

// Position by position in ascending order, each window seeing earlier replacements.
QByteArray ReparaUnoPorUno(QByteArray bytes)
{
    // A match needs three bytes, so two quotes at the very end stay. In """"| positions 0 and 1
    // see a third quote and do nothing, and position 2 sees ""| and replaces the last two. The
    // size is signed, so an empty array never enters the loop.
    for (qsizetype p = 0; p + 2 < bytes.size(); ++p) {
        if (bytes[p] == '"' && bytes[p + 1] == '"' && (bytes[p + 2] == ' ' || bytes[p + 2] == '|')) {
            bytes[p] = char(0xB4);
            bytes[p + 1] = char(0xB4);
        }
    }
    return bytes;
}

QByteArray Contenido(const QString &ruta)
{
    // A file that can't be opened gives a text that no row expects, so the failure can't pass for
    // an empty file.
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray("ilegible");
}

} // namespace

class PruebaReparacionComillas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and each data row. The path is the same every
    // time, so tests share the file and each one has to write its own content first.
    void init() { QVERIFY(m_dir.isValid()); m_ruta = m_dir.filePath("copia.txt"); }
    void Casos_data();
    void Casos();
    void IgualQueUnoPorUnoAlAzar();
    void SoloCambiaLaCopia();
    void CopiaInexistente();

private:
    // Deleted with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_ruta;
};

void PruebaReparacionComillas::Casos_data()
{
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QByteArray>("despues");
    QTest::newRow("dos comillas y blanco") << QByteArray("\"a\"\" b\"") << QByteArray("\"a\xB4\xB4 b\"");
    QTest::newRow("dos comillas y barra") << QByteArray("\"\"|x") << QByteArray("\xB4\xB4|x");
    // Two quotes before a comma are an ordinary empty value and must survive.
    QTest::newRow("dos comillas y coma") << QByteArray("\"\",\"x\"") << QByteArray("\"\",\"x\"");
    QTest::newRow("dos comillas al fin de línea") << QByteArray("\"a\",\"\"\r\n") << QByteArray("\"a\",\"\"\r\n");
    // Only the two quotes right before the blank change; the first one has a quote in third place.
    QTest::newRow("tres comillas y blanco") << QByteArray("x\"\"\" y") << QByteArray("x\"\xB4\xB4 y");
    QTest::newRow("cuatro comillas y barra") << QByteArray("\"\"\"\"|") << QByteArray("\"\"\xB4\xB4|");
    QTest::newRow("seguidas") << QByteArray("\"\" \"\"|\"\" ") << QByteArray("\xB4\xB4 \xB4\xB4|\xB4\xB4 ");
    QTest::newRow("al final del archivo") << QByteArray("ab\"\"") << QByteArray("ab\"\"");
    QTest::newRow("vacío") << QByteArray() << QByteArray();
}

// Every case with blocks small enough that matches straddle their edges.
void PruebaReparacionComillas::Casos()
{
    QFETCH(QByteArray, antes);
    QFETCH(QByteArray, despues);
    // The row also checks the reference scan itself, on which the random test relies.
    QCOMPARE(ReparaUnoPorUno(antes), despues);
    // Block sizes 1 and 2 can't hold a whole three-byte match, so those runs pass only if state is
    // carried from block to block.
    for (qint64 bloque : {qint64(1), qint64(2), qint64(3), qint64(4), kBloqueReparacion}) {
        QVERIFY(SoportePruebas::EscribeBytes(m_ruta, antes));
        QString error;
        QVERIFY2(ReparaComillas(m_ruta, &error, {}, bloque), qPrintable(error));
        QVERIFY2(Contenido(m_ruta) == despues, qPrintable(QStringLiteral("bloque %1").arg(bloque)));
    }
}

void PruebaReparacionComillas::IgualQueUnoPorUnoAlAzar()
{
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    QRandomGenerator azar(20131008);
    // Long runs without a match too, so that stretches are passed over whole.
    const char alfabeto[] = {'"', '"', '"', ' ', '|', ',', 'a', '\r', '\n', 'a', 'a', 'a', 'a', 'a', 'a', 'a'};
    const qint64 bloques[] = {1, 2, 3, 5, 8, 63, 64, 65, 66, 130, kBloqueReparacion};
    for (int vuelta = 0; vuelta < 1500; ++vuelta) {
        QByteArray bytes(azar.bounded(0, vuelta % 2 ? 60 : 400), Qt::Uninitialized);
        // bounded excludes its upper end, so this gives 9 to 16. The first nine letters already
        // hold every kind of byte; a higher number only adds more 'a', which lowers the share of
        // quotes from 3 in 9 to 3 in 16.
        const int letras = azar.bounded(9, int(sizeof alfabeto) + 1);
        for (char &b : bytes)
            b = alfabeto[azar.bounded(letras)];
        const qint64 bloque = bloques[azar.bounded(int(std::size(bloques)))];
        QVERIFY(SoportePruebas::EscribeBytes(m_ruta, bytes));
        QString error;
        QVERIFY2(ReparaComillas(m_ruta, &error, {}, bloque), qPrintable(error));
        // The message carries the block size and the input in hexadecimal, enough to rebuild the
        // failing case.
        QVERIFY2(Contenido(m_ruta) == ReparaUnoPorUno(bytes),
                 qPrintable(QStringLiteral("bloque %1, entrada %2").arg(bloque).arg(QString(bytes.toHex()))));
    }
}

// The import repairs its own copy; the file it was copied from stays as it was.
void PruebaReparacionComillas::SoloCambiaLaCopia()
{
    const QString original = m_dir.filePath("ventas.qrx");
    // Two places to repair come before the long run, 2"" with a blank and ""| with the bar. A
    // third is added after 3 MiB of plain letters.
    QByteArray bytes = "\xA0qRX\xA0\r\n\"M\",\"Tubo 2\"\" x\",\"\"|\"\r\n";
    bytes += QByteArray(3 * 1024 * 1024, 'x') + "\"\" \r\n\xA0Qrx\xA0\r\n";
    QVERIFY(SoportePruebas::EscribeBytes(original, bytes));
    // QFile::copy refuses to overwrite, and an earlier test may have left a file at this path.
    QFile::remove(m_ruta);
    QVERIFY(QFile::copy(original, m_ruta));

    QList<qint64> avances;
    qint64 total = 0;
    QString error;
    QVERIFY2(ReparaComillas(m_ruta, &error, [&](qint64 hecho, qint64 de) { avances << hecho; total = de; }), qPrintable(error));
    QCOMPARE(Contenido(original), bytes);
    QCOMPARE(Contenido(m_ruta), ReparaUnoPorUno(bytes));
    // Makes sure the sample really held something to repair.
    QVERIFY(Contenido(m_ruta) != bytes);
    QCOMPARE(total, qint64(bytes.size()));
    // The count follows from the sample, slightly over 3 MiB, and the default block size; changing
    // either one changes this number.
    QCOMPARE(avances.size(), 4);
    QCOMPARE(avances.last(), total);
}

void PruebaReparacionComillas::CopiaInexistente()
{
    const QString ruta = m_dir.filePath("no-existe.txt");
    QString error;
    // A missing copy must give an error that names the path, and must not be created by the
    // attempt to open it.
    QVERIFY(!ReparaComillas(ruta, &error));
    QVERIFY2(error.contains(ruta), qPrintable(error));
    QVERIFY(!QFile::exists(ruta));
}

QTEST_GUILESS_MAIN(PruebaReparacionComillas)
#include "PruebaReparacionComillas.moc"
