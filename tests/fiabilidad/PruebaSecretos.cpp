// The server's password is never written in the clear: not in the settings
// store, the INI file, a log, a message or the JSON of the command line. A
// distinctive password goes in through `credenciales`; then every byte the
// program wrote, to its files and to its outputs, is searched for it.
#include "ArchivoVentas.h"
#include "InstalacionCli.h"
#include "SoportePruebas.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class PruebaSecretos : public QObject
{
    Q_OBJECT

private:
    // The forms a careless program would leave: as is, hex, base64, UTF-16.
    QList<QByteArray> Formas() const;
    void Busca(const QByteArray &donde, const QString &nombre);
    CorridaCli Corre(const QStringList &argumentos, const QByteArray &entrada = {});

    std::unique_ptr<BaseDePrueba> m_base;
    std::unique_ptr<QTemporaryDir> m_carpeta;
    std::unique_ptr<InstalacionCli> m_cli;
    QString m_usuario;
    QString m_contrasena;
    QByteArray m_salidas;   // everything the runs printed

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void NadaEnClaroEnLoEscrito();
};

void PruebaSecretos::initTestCase()
{
    SoportePruebas::FijaRegion();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("fiab_secretos_") + pid);
    m_usuario = QStringLiteral("fiab_sec_") + pid;
    m_contrasena = QStringLiteral("Ñu-Zq7%Kt!w") + pid + QStringLiteral("#ruLeta");
    QVERIFY(m_base->Ejecuta(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(m_usuario)));
    QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(m_usuario, m_contrasena)));
    QVERIFY(m_base->Ejecuta(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'127.0.0.1'").arg(m_base->Nombre(), m_usuario)));
    m_carpeta = std::make_unique<QTemporaryDir>();
    QVERIFY(m_carpeta->isValid());
    m_cli = std::make_unique<InstalacionCli>(m_base->Nombre(), SoportePruebas::Puerto(),
                                             m_carpeta->filePath(QStringLiteral("instalacion")));
}

void PruebaSecretos::cleanupTestCase()
{
    if (m_base)
        m_base->Ejecuta(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(m_usuario));
}

QList<QByteArray> PruebaSecretos::Formas() const
{
    const QByteArray utf8 = m_contrasena.toUtf8();
    QList<QByteArray> formas{utf8, utf8.toHex(), utf8.toHex().toUpper(), utf8.toBase64(),
                             QByteArray(reinterpret_cast<const char *>(m_contrasena.utf16()), m_contrasena.size() * 2),
                             m_contrasena.toLatin1()};
    // Base64 of the password inside a longer text starts at any of three offsets.
    for (int corrimiento = 1; corrimiento <= 2; ++corrimiento)
        formas << (QByteArray(corrimiento, 'x') + utf8).toBase64().mid(4);
    // Long enough that a match is the password and nothing else.
    formas << utf8.mid(2, utf8.size() - 4);
    return formas;
}

void PruebaSecretos::Busca(const QByteArray &donde, const QString &nombre)
{
    for (const QByteArray &forma : Formas())
        QVERIFY2(!donde.contains(forma), qPrintable(QStringLiteral("la contraseña está en %1 (como %2)").arg(nombre, QString::fromLatin1(forma))));
}

CorridaCli PruebaSecretos::Corre(const QStringList &argumentos, const QByteArray &entrada)
{
    const CorridaCli corrida = m_cli->Ejecuta(argumentos, entrada);
    m_salidas += corrida.salida + corrida.errores;
    return corrida;
}

void PruebaSecretos::NadaEnClaroEnLoEscrito()
{
    const QString archivo = m_carpeta->filePath(QStringLiteral("ventas.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(archivo, ArchivoVentas(m_base->Conexion()).Ventas(ArchivoVentas::Numeradas(6, 1)).Bytes()));
    const QString roto = m_carpeta->filePath(QStringLiteral("roto.qrx"));
    QVERIFY(SoportePruebas::EscribeBytes(roto, QByteArrayLiteral("\xA0qRX\xA0\r\n\"facturas\",-1\r\n\xA0Qrx\xA0\r\n")));

    // The host system's file: its other accounts keep reading it.
    const QFileDevice::Permissions permisos = QFileInfo(m_cli->Almacen()).permissions();

    // Stored from standard input, then used by every order.
    CorridaCli c = Corre({QStringLiteral("credenciales"), QStringLiteral("--usuario"), m_usuario, QStringLiteral("--json")},
                         m_contrasena.toUtf8() + "\n");
    QVERIFY2(c.codigo == 0, c.errores.constData());
    QCOMPARE(QJsonDocument::fromJson(c.salida).object().value(QStringLiteral("usuario")).toString(), m_usuario);
    c = Corre({QStringLiteral("importar"), archivo, QStringLiteral("--si"), QStringLiteral("--json")});
    QVERIFY2(c.codigo == 0, c.errores.constData());
    c = Corre({QStringLiteral("importar"), archivo, QStringLiteral("--prueba"), QStringLiteral("--json")});
    QVERIFY2(c.codigo == 0, c.errores.constData());
    c = Corre({QStringLiteral("exportar"), m_carpeta->filePath(QStringLiteral("salida.qrx")), QStringLiteral("--si"),
               QStringLiteral("--json")});
    QVERIFY2(c.codigo == 0, c.errores.constData());
    c = Corre({QStringLiteral("importar"), roto, QStringLiteral("--si"), QStringLiteral("--json")});
    QCOMPARE(c.codigo, 1);

    // Failing connections: the password refused by the server, then no server at all.
    QVERIFY(m_base->Ejecuta(QStringLiteral("ALTER USER '%1'@'127.0.0.1' IDENTIFIED BY 'otra-distinta'").arg(m_usuario)));
    c = Corre({QStringLiteral("exportar"), m_carpeta->filePath(QStringLiteral("negada.qrx")), QStringLiteral("--si"),
               QStringLiteral("--json")});
    QCOMPARE(c.codigo, 1);
    QVERIFY2(c.errores.contains(m_usuario.toUtf8()), c.errores.constData());
    QVERIFY(m_base->Ejecuta(QStringLiteral("ALTER USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(m_usuario, m_contrasena)));
    QFile almacen(m_cli->Almacen());
    QVERIFY(almacen.open(QIODevice::ReadOnly));
    QByteArray texto = almacen.readAll();
    almacen.close();
    const QByteArray puerto = "MySQLPuerto=" + QByteArray::number(SoportePruebas::Puerto());
    QVERIFY(texto.contains(puerto));
    QVERIFY(SoportePruebas::EscribeBytes(m_cli->Almacen(), QByteArray(texto).replace(puerto, "MySQLPuerto=1")));
    c = Corre({QStringLiteral("importar"), archivo, QStringLiteral("--si"), QStringLiteral("--json")});
    QCOMPARE(c.codigo, 1);
    c = Corre({QStringLiteral("revisar"), archivo, QStringLiteral("--json")});
    c = Corre({QStringLiteral("--help")});

    // The store holds it encrypted, with the permissions it had.
    QVERIFY(almacen.open(QIODevice::ReadOnly));
    texto = almacen.readAll();
    QVERIFY2(texto.contains("MySQLPassword=v1:"), texto.constData());
    QCOMPARE(almacen.permissions(), permisos);

    Busca(m_salidas, QStringLiteral("lo que imprimió el programa"));
    int archivos = 0;
    QDirIterator todo(m_carpeta->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (todo.hasNext()) {
        QFile escrito(todo.next());
        if (escrito.fileName() == m_cli->Programa())
            continue;
        QVERIFY(escrito.open(QIODevice::ReadOnly));
        Busca(escrito.readAll(), escrito.fileName());
        ++archivos;
    }
    QVERIFY(archivos >= 4);   // at least the INI, the store, the key and a transfer file
}

QTEST_GUILESS_MAIN(PruebaSecretos)
#include "PruebaSecretos.moc"
