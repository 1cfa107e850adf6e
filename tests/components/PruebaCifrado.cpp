// Stored credentials: authenticated encryption under the installation's key file, and
// values stored under an account's earlier key.
#include "SoportePruebas.h"
#include "Utilerias.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

// Checks that text encrypted for an installation can be read back only with the right key, and
// that the key file is made, kept and reported on as it should be. A temporary folder stands in
// for each test's machine, with two host folders and a path for the account's earlier key.
// Encrypting makes the installation's key file if there is none; decrypting only reads, and can
// fall back on the account's key. Objects made for the same folder share nothing but that file, so
// a value written by one and read by another shows that the key on disk is enough. The replacement
// of XXX in texts is checked at the end.
class PruebaCifrado : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void init();
    // The path of the account's key is static and outlives the test that set it, so it is replaced
    // before the temporary folder goes away.
    void cleanup() { Utilerias::FijaRutaLlaveCuenta(QString()); }
    void IdaYVuelta_data();
    void IdaYVuelta();
    void CadaCifradoEsDistinto();
    void AlteradoEsError_data();
    void AlteradoEsError();
    void OtraInstalacionEsError();
    void LlaveDeLaInstalacion();
    void LlaveDanadaEsError();
    void LlaveAnteriorDeLaCuenta();
    void PrimerasVecesALaVez();
    void CambXXX_data();
    void CambXXX();

private:
    // Encryption for the installation whose host folder is `carpeta` (inside the test's own).
    Utilerias De(const QString &carpeta = QStringLiteral("nodrix")) const;
    QString Llave(const QString &carpeta = QStringLiteral("nodrix")) const;

    // QTemporaryDir deletes its folder when destroyed, so putting a new one here at each init also
    // removes the keys of the test before.
    std::unique_ptr<QTemporaryDir> m_carpeta;
};

// Runs before each data row, so every row starts with both host folders present and no key in
// either.
void PruebaCifrado::init()
{
    m_carpeta = std::make_unique<QTemporaryDir>();
    QDir(m_carpeta->path()).mkpath("nodrix");
    QDir(m_carpeta->path()).mkpath("otra");
    // The account's earlier key would be here; a folder that does not exist yet.
    Utilerias::FijaRutaLlaveCuenta(m_carpeta->filePath("cuenta/expimpventas/clave.bin"));
}

// Gives a new object each time, as a separate run of the program would have; only the folder
// decides which key it uses.
Utilerias PruebaCifrado::De(const QString &carpeta) const
{
    Utilerias utilerias;
    utilerias.FijaCarpetaLlave(m_carpeta->filePath(carpeta));
    return utilerias;
}

QString PruebaCifrado::Llave(const QString &carpeta) const
{
    return m_carpeta->filePath(carpeta + QStringLiteral("/expimpventas.llave"));
}

void PruebaCifrado::IdaYVuelta_data()
{
    QTest::addColumn<QString>("claro");
    QTest::newRow("vacío") << "";
    QTest::newRow("usuario") << "root";
    QTest::newRow("acentos y comillas") << "contraseña de Ñoño 'con' \"comillas\"";
    QTest::newRow("largo") << QString(2000, QLatin1Char('x'));
    // A character outside the basic plane takes two QChar, so it would be damaged by code that
    // converts one QChar at a time.
    QTest::newRow("fuera del plano básico") << QString::fromUtf8("clave\xF0\x9F\x94\x91");
}

// Encrypts with one object and decrypts with another. The stored text begins with "v1:", which
// tells this format from others.
void PruebaCifrado::IdaYVuelta()
{
    QFETCH(QString, claro);
    Utilerias utilerias = De();
    const std::optional<QString> cifrado = utilerias.Encripta(claro);
    QVERIFY2(cifrado.has_value(), qPrintable(utilerias.Error()));
    QVERIFY(cifrado->startsWith(QStringLiteral("v1:")));
    // The empty string is contained in every string, so this check would fail for the empty row.
    if (!claro.isEmpty())
        QVERIFY(!cifrado->contains(claro));
    Utilerias otra = De();
    const std::optional<QString> descifrado = otra.DesEncripta(*cifrado);
    QVERIFY(descifrado.has_value());
    QCOMPARE(*descifrado, claro);
    // The value was opened with the installation's own key, so it must not be marked as needing to
    // be stored again.
    QVERIFY(!otra.DeLlaveAnterior());
}

// Two encryptions of one text must differ, or anyone reading the settings could see which values
// are equal; both must still open.
void PruebaCifrado::CadaCifradoEsDistinto()
{
    Utilerias utilerias = De();
    const QString a = *utilerias.Encripta("root");
    const QString b = *utilerias.Encripta("root");
    QVERIFY(a != b);
    QCOMPARE(*utilerias.DesEncripta(a), QStringLiteral("root"));
    QCOMPARE(*utilerias.DesEncripta(b), QStringLiteral("root"));
}

// The positions follow the layout the row names give: the nonce takes bytes 0 to 23, and byte 30
// is inside the authenticator.
void PruebaCifrado::AlteradoEsError_data()
{
    QTest::addColumn<int>("posicion");   // byte of the decoded box to flip; -1: the text is given whole
    QTest::addColumn<QString>("texto");
    QTest::newRow("primer byte del nonce") << 0 << "";
    QTest::newRow("último byte del nonce") << 23 << "";
    QTest::newRow("autenticador") << 30 << "";
    // Larger than the box on purpose; the test lowers it to the last byte, wherever that is.
    QTest::newRow("último byte del cuerpo") << 1000 << "";
    QTest::newRow("sin prefijo") << -1 << "cm9vdA==";
    QTest::newRow("de otro formato") << -1 << "v2:AAAA";
    QTest::newRow("vacío") << -1 << "";
    QTest::newRow("solo el prefijo") << -1 << "v1:";
    // Correct base64, but its 6 bytes are fewer than the nonce alone needs, so the length must be
    // checked before the box is split.
    QTest::newRow("incompleto") << -1 << "v1:AAAAAAAA";
    QTest::newRow("base64 roto") << -1 << "v1:!!!!****????";
    QTest::newRow("texto claro") << -1 << "root";
}

void PruebaCifrado::AlteradoEsError()
{
    QFETCH(int, posicion);
    QFETCH(QString, texto);
    Utilerias utilerias = De();
    if (posicion >= 0) {
        // Skips the three characters of "v1:" to reach the base64 text of the box.
        QByteArray caja = QByteArray::fromBase64(utilerias.Encripta("secreto")->mid(3).toLatin1());
        const int i = qMin(posicion, int(caja.size()) - 1);
        // Flipping the lowest bit always gives a different byte; writing a fixed value could leave
        // it as it was.
        caja[i] = char(caja.at(i) ^ 0x01);
        texto = QStringLiteral("v1:") + QString::fromLatin1(caja.toBase64());
    }
    const std::optional<QString> descifrado = utilerias.DesEncripta(texto);
    QVERIFY(!descifrado.has_value());
    QVERIFY(!utilerias.Error().isEmpty());
    // A well-formed box that does not open may mean the wrong key, so the message must name the
    // key file. For texts that are not a box this is not asked.
    if (posicion >= 0)
        QVERIFY2(utilerias.Error().contains(Llave()), qPrintable(utilerias.Error()));
}

// Goes through the two ways a value from elsewhere can fail: first the folder has no key, and the
// error says it is missing; then it has its own, and the error says the value belongs to another.
void PruebaCifrado::OtraInstalacionEsError()
{
    const QString cifrado = *De().Encripta("root");
    Utilerias otra = De(QStringLiteral("otra"));
    QVERIFY(!otra.DesEncripta(cifrado).has_value());
    QVERIFY2(otra.Error().contains(Llave(QStringLiteral("otra"))), qPrintable(otra.Error()));
    QVERIFY(otra.Error().contains(QStringLiteral("falta")));
    // Decrypting makes no key: only storing a value does.
    QVERIFY(!QFileInfo::exists(Llave(QStringLiteral("otra"))));
    // Storing a value makes the key, which turns the first case into the second.
    QVERIFY(otra.Encripta("x").has_value());
    QVERIFY(!otra.DesEncripta(cifrado).has_value());
    QVERIFY(otra.Error().contains(QStringLiteral("otra llave")));
}

// Made once, in the host folder, as any file made there: every account that may use
// the installation reads it. Nothing is made in the account's own folders.
void PruebaCifrado::LlaveDeLaInstalacion()
{
    QVERIFY(!QFileInfo::exists(Llave()));
    QVERIFY(De().Encripta("root").has_value());
    const QFileInfo llave(Llave());
    QVERIFY(llave.isFile());
    // The whole file is the key: 32 raw bytes, with no header or text around them.
    QCOMPARE(llave.size(), qint64(32));
    QFile comun(m_carpeta->filePath("nodrix/otro archivo"));
    QVERIFY(comun.open(QIODevice::WriteOnly));
    comun.close();
    // An ordinary file made beside it gives the permissions to expect, so the check does not
    // depend on the settings of the account running the tests.
    QCOMPARE(llave.permissions(), QFileInfo(comun).permissions());
    QVERIFY(!QFileInfo::exists(Utilerias::RutaLlaveCuenta()));
    QVERIFY(!QFileInfo::exists(m_carpeta->filePath("cuenta")));

    QFile archivo(llave.filePath());
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const QByteArray primera = archivo.readAll();
    archivo.close();
    QVERIFY(De().Encripta("otra vez").has_value());
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    // A second value must use the key that is there. A new one would leave the values stored
    // before unreadable.
    QCOMPARE(archivo.readAll(), primera);
}

// Five bytes are not a key, so the file is reported as damaged.
void PruebaCifrado::LlaveDanadaEsError()
{
    const QString cifrado = *De().Encripta("root");
    QFile llave(Llave());
    QVERIFY(llave.open(QIODevice::WriteOnly | QIODevice::Truncate));
    llave.write("corta");
    llave.close();
    Utilerias utilerias = De();
    QVERIFY(!utilerias.DesEncripta(cifrado).has_value());
    QVERIFY(utilerias.Error().contains(Llave()));
    QVERIFY(utilerias.Error().contains(QStringLiteral("dañada")));
    // Encrypting must fail too and not make a new key over the damaged one, which could still be
    // restored from a copy.
    QVERIFY(!utilerias.Encripta("root").has_value());
}

// Values stored when each account had its own key open with that key while it is there.
void PruebaCifrado::LlaveAnteriorDeLaCuenta()
{
    // A value under a key that then becomes the account's, as the earlier version kept it.
    const QString anterior = *De(QStringLiteral("otra")).Encripta("Contraseña vieja");
    // Renaming does not create folders, and init leaves this one out on purpose.
    QVERIFY(QDir().mkpath(QFileInfo(Utilerias::RutaLlaveCuenta()).absolutePath()));
    // Moved, not copied: the key is now only the account's, and neither host folder has one.
    QVERIFY(QFile::rename(Llave(QStringLiteral("otra")), Utilerias::RutaLlaveCuenta()));

    Utilerias utilerias = De();
    QCOMPARE(utilerias.DesEncripta(anterior).value_or(QString()), QStringLiteral("Contraseña vieja"));
    QVERIFY(utilerias.DeLlaveAnterior());
    // Storing the value again is how it moves to the installation's key, which is made at this
    // point.
    const QString nuevo = *utilerias.Encripta("Contraseña vieja");
    QCOMPARE(*utilerias.DesEncripta(nuevo), QStringLiteral("Contraseña vieja"));
    // The answer is about the last value decrypted, so it must go back to false and not stay from
    // the one before.
    QVERIFY(!utilerias.DeLlaveAnterior());

    // Without the account's key the old value no longer opens; the new one still does.
    QVERIFY(QFile::remove(Utilerias::RutaLlaveCuenta()));
    QVERIFY(!utilerias.DesEncripta(anterior).has_value());
    QCOMPARE(*utilerias.DesEncripta(nuevo), QStringLiteral("Contraseña vieja"));
}

// Several programs store their first value at the same moment: one key, every value readable.
void PruebaCifrado::PrimerasVecesALaVez()
{
    constexpr int cuantos = 8;
    QString cifrados[cuantos];
    std::vector<std::unique_ptr<QThread>> hilos;
    for (int i = 0; i < cuantos; ++i) {
        // Each thread has its own object and writes only its own element, so no lock is needed.
        // The index is captured by value because the loop goes on changing it.
        hilos.emplace_back(QThread::create([this, i, &cifrados] {
            cifrados[i] = De().Encripta(QString::number(i)).value_or(QString());
        }));
    }
    // Started only once all exist, so that their searches for the key overlap as much as possible.
    for (auto &hilo : hilos)
        hilo->start();
    // All must have ended before their results are read below.
    for (auto &hilo : hilos)
        QVERIFY(hilo->wait(30000));
    Utilerias utilerias = De();
    // If two threads had each kept a key of their own, only the one left in the file would open
    // its values, and the others would come out as "ilegible".
    for (int i = 0; i < cuantos; ++i)
        QCOMPARE(utilerias.DesEncripta(cifrados[i]).value_or(QStringLiteral("ilegible")), QString::number(i));
}

void PruebaCifrado::CambXXX_data()
{
    QTest::addColumn<QString>("plantilla");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("resultado");
    QTest::newRow("una vez") << "Factura XXX" << "A-15" << "Factura A-15";
    QTest::newRow("varias veces") << "XXX de XXX" << "3" << "3 de 3";
    QTest::newRow("sin marca") << "Listo" << "3" << "Listo";
    // The inserted value is not searched again. Replacing until no mark is left would never end
    // with this row.
    QTest::newRow("valor con marca") << "[XXX]" << "XXX" << "[XXX]";
}

void PruebaCifrado::CambXXX()
{
    QFETCH(QString, plantilla);
    QFETCH(QString, valor);
    QFETCH(QString, resultado);
    QCOMPARE(Utilerias::CambXXX(plantilla, valor), resultado);
}

QTEST_GUILESS_MAIN(PruebaCifrado)
#include "PruebaCifrado.moc"
