// Stored credentials: authenticated encryption under the user's own key file.
#include "SoportePruebas.h"
#include "Utilerias.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class PruebaCifrado : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void init();
    void cleanup() { Utilerias::FijaRutaClave(QString()); }
    void IdaYVuelta_data();
    void IdaYVuelta();
    void CadaCifradoEsDistinto();
    void AlteradoEsError_data();
    void AlteradoEsError();
    void OtraLlaveEsError();
    void LlaveSoloDelDueno();
    void LlaveDanadaEsError();
    void CambXXX_data();
    void CambXXX();

private:
    std::unique_ptr<QTemporaryDir> m_carpeta;
};

void PruebaCifrado::init()
{
    m_carpeta = std::make_unique<QTemporaryDir>();
    // A folder that does not exist yet: the first use makes it.
    Utilerias::FijaRutaClave(m_carpeta->filePath("config/expimpventas/clave.bin"));
}

void PruebaCifrado::IdaYVuelta_data()
{
    QTest::addColumn<QString>("claro");
    QTest::newRow("vacío") << "";
    QTest::newRow("usuario") << "root";
    QTest::newRow("acentos y comillas") << "contraseña de Ñoño 'con' \"comillas\"";
    QTest::newRow("largo") << QString(2000, QLatin1Char('x'));
    QTest::newRow("fuera del plano básico") << QString::fromUtf8("clave\xF0\x9F\x94\x91");
}

void PruebaCifrado::IdaYVuelta()
{
    QFETCH(QString, claro);
    Utilerias utilerias;
    const std::optional<QString> cifrado = utilerias.Encripta(claro);
    QVERIFY2(cifrado.has_value(), qPrintable(utilerias.Error()));
    QVERIFY(cifrado->startsWith(QStringLiteral("v1:")));
    if (!claro.isEmpty())
        QVERIFY(!cifrado->contains(claro));
    const std::optional<QString> descifrado = Utilerias().DesEncripta(*cifrado);
    QVERIFY(descifrado.has_value());
    QCOMPARE(*descifrado, claro);
}

void PruebaCifrado::CadaCifradoEsDistinto()
{
    Utilerias utilerias;
    const QString a = *utilerias.Encripta("root");
    const QString b = *utilerias.Encripta("root");
    QVERIFY(a != b);
    QCOMPARE(*utilerias.DesEncripta(a), QStringLiteral("root"));
    QCOMPARE(*utilerias.DesEncripta(b), QStringLiteral("root"));
}

void PruebaCifrado::AlteradoEsError_data()
{
    QTest::addColumn<int>("posicion");   // byte of the decoded box to flip; -1: the text is given whole
    QTest::addColumn<QString>("texto");
    QTest::newRow("primer byte del nonce") << 0 << "";
    QTest::newRow("último byte del nonce") << 23 << "";
    QTest::newRow("autenticador") << 30 << "";
    QTest::newRow("último byte del cuerpo") << 1000 << "";
    QTest::newRow("sin prefijo") << -1 << "cm9vdA==";
    QTest::newRow("de otro formato") << -1 << "v2:AAAA";
    QTest::newRow("vacío") << -1 << "";
    QTest::newRow("solo el prefijo") << -1 << "v1:";
    QTest::newRow("incompleto") << -1 << "v1:AAAAAAAA";
    QTest::newRow("base64 roto") << -1 << "v1:!!!!****????";
    QTest::newRow("texto claro") << -1 << "root";
}

void PruebaCifrado::AlteradoEsError()
{
    QFETCH(int, posicion);
    QFETCH(QString, texto);
    Utilerias utilerias;
    if (posicion >= 0) {
        QByteArray caja = QByteArray::fromBase64(utilerias.Encripta("secreto")->mid(3).toLatin1());
        const int i = qMin(posicion, int(caja.size()) - 1);
        caja[i] = char(caja.at(i) ^ 0x01);
        texto = QStringLiteral("v1:") + QString::fromLatin1(caja.toBase64());
    }
    const std::optional<QString> descifrado = utilerias.DesEncripta(texto);
    QVERIFY(!descifrado.has_value());
    QVERIFY(!utilerias.Error().isEmpty());
}

void PruebaCifrado::OtraLlaveEsError()
{
    const QString cifrado = *Utilerias().Encripta("root");
    Utilerias::FijaRutaClave(m_carpeta->filePath("otro usuario/clave.bin"));
    Utilerias utilerias;
    QVERIFY(!utilerias.DesEncripta(cifrado).has_value());
    QVERIFY(utilerias.Error().contains(QStringLiteral("llave")));
}

void PruebaCifrado::LlaveSoloDelDueno()
{
    QVERIFY(!QFileInfo::exists(Utilerias::RutaClave()));
    QVERIFY(Utilerias().Encripta("root").has_value());
    const QFileInfo llave(Utilerias::RutaClave());
    QVERIFY(llave.isFile());
    QCOMPARE(llave.size(), qint64(32));
    const QFileDevice::Permissions ajenos = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther
                                            | QFileDevice::ExeOther | QFileDevice::ExeOwner;
    QCOMPARE(llave.permissions() & ajenos, QFileDevice::Permissions());
    QVERIFY(llave.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // The key is made once and then reused.
    QFile archivo(llave.filePath());
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const QByteArray primera = archivo.readAll();
    archivo.close();
    QVERIFY(Utilerias().Encripta("otra vez").has_value());
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QCOMPARE(archivo.readAll(), primera);
}

void PruebaCifrado::LlaveDanadaEsError()
{
    const QString cifrado = *Utilerias().Encripta("root");
    QFile llave(Utilerias::RutaClave());
    QVERIFY(llave.open(QIODevice::WriteOnly | QIODevice::Truncate));
    llave.write("corta");
    llave.close();
    Utilerias utilerias;
    QVERIFY(!utilerias.DesEncripta(cifrado).has_value());
    QVERIFY(utilerias.Error().contains(Utilerias::RutaClave()));
    QVERIFY(!utilerias.Encripta("root").has_value());
}

void PruebaCifrado::CambXXX_data()
{
    QTest::addColumn<QString>("plantilla");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("resultado");
    QTest::newRow("una vez") << "Factura XXX" << "A-15" << "Factura A-15";
    QTest::newRow("varias veces") << "XXX de XXX" << "3" << "3 de 3";
    QTest::newRow("sin marca") << "Listo" << "3" << "Listo";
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
