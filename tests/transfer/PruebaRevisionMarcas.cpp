// The marker check that decides whether a file can be imported at all.
#include "RevisionMarcas.h"
#include "SoportePruebas.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks RevisaMarcas, which classifies a file by its first line and by a later line that is
// exactly the end marker, and which can also count header lines. Contenido writes each table row
// to a temporary file, compares the result and, where the row gives one, the count; two further
// tests use paths that can't be read. The declaration makes ResultadoMarcas usable as a table
// column and has to come before the class, at global scope.
Q_DECLARE_METATYPE(ResultadoMarcas)

namespace {
// The start and end markers differ only in the case of their letters, so the comparison has to
// respect case.
const QByteArray kInicio = "\xA0qRX\xA0";
const QByteArray kFin = "\xA0Qrx\xA0";
// Neither of these lines begins with the "M" tag, so they add nothing to the header count.
const QByteArray kListas = "\"facturas\",1\r\n\"Factura\"\r\n";
} // namespace

class PruebaRevisionMarcas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void Contenido_data();
    void Contenido();
    void NoLegible();
    void SinPermisoDeLectura();

private:
    QTemporaryDir m_dir;
};

// In the row "encabezados y partidas" the headers 1, 2 and 7 give 3. The "M" inside the detail
// value does not count, nor does header 9, which stands after the end marker.
void PruebaRevisionMarcas::Contenido_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ResultadoMarcas>("resultado");
    QTest::addColumn<qint64>("encabezados");   // -1: not looked at
    const QByteArray crlf = "\r\n";
    QTest::newRow("mínimo") << kInicio + crlf + kFin + crlf << ResultadoMarcas::Valido << qint64(0);
    QTest::newRow("con listas y sección") << kInicio + crlf + kListas + "\xA0" "facturas\xA0\r\n\"M\",\"1\"\r\n" + kFin + crlf
                                          << ResultadoMarcas::Valido << qint64(1);
    // Headers are counted up to the end marker; detail lines and a tag inside a value are not.
    QTest::newRow("encabezados y partidas")
        << kInicio + crlf + kListas + "\xA0" "facturas\xA0\r\n\"M\",\"1\"\r\n\"D\",\"1\"\r\n\"M\",\"2\"\r\n"
               "\xA0" "remisiones\xA0\r\n\"M\",\"7\"\r\n\"D\",\"\"\"M\",\"\r\n" + kFin + crlf + "\"M\",\"9\"\r\n"
        << ResultadoMarcas::Valido << qint64(3);
    QTest::newRow("CR solo") << kInicio + "\r" + kFin + "\r" << ResultadoMarcas::Valido << qint64(-1);
    QTest::newRow("fin sin salto final") << kInicio + crlf + kFin << ResultadoMarcas::Valido << qint64(-1);
    QTest::newRow("líneas tras la marca de fin") << kInicio + crlf + kFin + crlf + "basura\r\n\xA0x" << ResultadoMarcas::Valido << qint64(-1);
    // Three near misses come before the real marker: a section line, the marker with a blank after
    // it, and the marker with an extra 0xA0 ahead. The search must go on past each of them.
    QTest::newRow("otras líneas con 0xA0 antes")
        << kInicio + crlf + "\xA0remisiones\xA0\r\n" + kFin + " \r\n\xA0" + kFin + crlf + kFin + crlf << ResultadoMarcas::Valido << qint64(-1);
    // The 700 KiB line makes the reading cross block edges before the end marker turns up.
    QTest::newRow("línea larga entre bloques") << kInicio + crlf + QByteArray(700 * 1024, 'x') + crlf + kFin + crlf
                                               << ResultadoMarcas::Valido << qint64(-1);
    // The marker counts only as a whole line, not as the last part of one.
    QTest::newRow("marca de fin dentro de una línea") << kInicio + crlf + "\"x\"," + kFin + crlf << ResultadoMarcas::SinMarcaFin << qint64(-1);
    QTest::newRow("fin con blanco") << kInicio + crlf + kFin + " \r\n" << ResultadoMarcas::SinMarcaFin << qint64(-1);
    QTest::newRow("solo la marca de inicio") << kInicio + crlf << ResultadoMarcas::SinMarcaFin << qint64(-1);
    // The first line is judged before the end is looked for, so the end marker present here
    // doesn't alter the result.
    QTest::newRow("marca de fin en la primera línea") << kFin + crlf + kFin + crlf << ResultadoMarcas::SinMarcaInicio << qint64(-1);
    QTest::newRow("marca de orden de bytes") << "\xEF\xBB\xBF" + kInicio + crlf + kFin + crlf << ResultadoMarcas::SinMarcaInicio << qint64(-1);
    QTest::newRow("blanco antes") << " " + kInicio + crlf + kFin + crlf << ResultadoMarcas::SinMarcaInicio << qint64(-1);
    QTest::newRow("blanco después") << kInicio + " \r\n" + kFin + crlf << ResultadoMarcas::SinMarcaInicio << qint64(-1);
    // Without a CR the whole content is a single line, which is therefore not the start marker.
    QTest::newRow("LF solo no termina la línea") << kInicio + "\n" + kFin + "\n" << ResultadoMarcas::SinMarcaInicio << qint64(-1);
    // The comparison is made on bytes: in UTF-8 the 0xA0 character takes two, C2 A0, and no longer
    // matches.
    QTest::newRow("marca en UTF-8") << QByteArray("\xC2\xA0qRX\xC2\xA0\r\n\xC2\xA0Qrx\xC2\xA0\r\n") << ResultadoMarcas::SinMarcaInicio << qint64(-1);
    QTest::newRow("vacío") << QByteArray() << ResultadoMarcas::SinMarcaInicio << qint64(-1);
}

void PruebaRevisionMarcas::Contenido()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ResultadoMarcas, resultado);
    QFETCH(qint64, encabezados);
    QVERIFY(m_dir.isValid());
    const QString ruta = m_dir.filePath(QStringLiteral("ventas.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(ruta, bytes));
    // Starts at -1, and the count is compared only for rows that expect 0 or more.
    qint64 contados = -1;
    QCOMPARE(RevisaMarcas(ruta, &contados), resultado);
    if (encabezados >= 0)
        QCOMPARE(contados, encabezados);
    // Closed again: the file can be removed at once.
    QVERIFY(QFile::remove(ruta));
}

void PruebaRevisionMarcas::NoLegible()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(RevisaMarcas(m_dir.filePath("no-existe.qrx")), ResultadoMarcas::NoLegible);
    // A directory exists but can't be read as a file, and must give the same result as a missing
    // path.
    QCOMPARE(RevisaMarcas(m_dir.path()), ResultadoMarcas::NoLegible);
}

void PruebaRevisionMarcas::SinPermisoDeLectura()
{
    QVERIFY(m_dir.isValid());
    const QString ruta = m_dir.filePath("cerrado.qrx");
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    archivo.write(kInicio + "\r\n" + kFin + "\r\n");
    archivo.close();
    // The content is valid and already closed, so the permission is the only thing left that can
    // make the check fail.
    QVERIFY(archivo.setPermissions(QFileDevice::WriteOwner));
    // Some users, such as root, can read despite the permissions. The test is skipped for them,
    // because the file would be read and found valid.
    if (QFile(ruta).open(QIODevice::ReadOnly))
        QSKIP("this user reads files without read permission");
    QCOMPARE(RevisaMarcas(ruta), ResultadoMarcas::NoLegible);
}

QTEST_GUILESS_MAIN(PruebaRevisionMarcas)
#include "PruebaRevisionMarcas.moc"
