// Opening and closing the connection; what the user reads when it cannot be opened.
#include "BasesDD.h"
#include "ConexionPrueba.h"
#include "SoportePruebas.h"

#include <QTest>

#include <memory>

// Checks that opening and closing leave the expected number of connections registered in Qt, that
// a failed opening is explained without showing the password, and that work on a connection that
// is not open is refused with a fixed message. initTestCase creates the database behind m_base, so
// it has to run before the tests. The data functions supply rows of settings or actions, and the
// matching tests build their own BasesDD and QSqlDatabase for each row. Connection counts are
// compared with one taken at the start of the same test, since m_base may hold connections of its
// own.
class PruebaConexion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_base.reset(); }
    void AbreYCierra();
    void FallaSinMostrarLaContrasena_data();
    void FallaSinMostrarLaContrasena();
    void SinConexion_data();
    void SinConexion();

private:
    std::unique_ptr<BaseDePrueba> m_base;
};

void PruebaConexion::initTestCase()
{
    SoportePruebas::FijaRegion();
    // The name is repeated in the rows of FallaSinMostrarLaContrasena_data, so both places change
    // together.
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_conexion"));
}

void PruebaConexion::AbreYCierra()
{
    const int conexiones = QSqlDatabase::connectionNames().size();
    BasesDD bases = BasesDelServidorDePrueba();
    QSqlDatabase cnn;
    QVERIFY2(bases.AbrirBdD(cnn, m_base->Nombre()), qPrintable(bases.Error()));
    QVERIFY(cnn.isOpen());
    QCOMPARE(cnn.databaseName(), m_base->Nombre());

    // Four-byte characters travel whole.
    const QString nombre = QString::fromUtf8("Pérez \xF0\x9F\x98\x80 Ñandú");
    // The bytes F0 9F 98 80 are one character in UTF-8, which a three-byte character set could not
    // hold. The value is read back through m_base, not through cnn.
    QVERIFY(bases.Ejecuta(cnn, QStringLiteral("INSERT INTO clientes (Clave, Nombre) VALUES (?, ?)"), {"C1", nombre}));
    QCOMPARE(m_base->Valor("SELECT Nombre FROM clientes WHERE Clave = 'C1'").toString(), nombre);

    // Opening again on the same variable replaces the connection, it does not pile up.
    QVERIFY(bases.AbrirBdD(cnn, m_base->Nombre()));
    // One more than at the start, not two: the name registered by the first opening has to be
    // gone.
    QCOMPARE(QSqlDatabase::connectionNames().size(), conexiones + 1);
    BasesDD::CierraBdD(cnn);
    QVERIFY(!cnn.isValid());
    QCOMPARE(QSqlDatabase::connectionNames().size(), conexiones);
    // Closing a variable that is already closed and invalid has to be harmless.
    BasesDD::CierraBdD(cnn);
}

void PruebaConexion::FallaSinMostrarLaContrasena_data()
{
    QTest::addColumn<int>("puerto");   // 0: the test server's
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("explicacion");   // the Spanish reason, before the server's own
    QTest::newRow("contraseña equivocada") << 0 << "root" << "Secreto#123" << "prueba_conexion"
                                           << "el servidor no aceptó el usuario o la contraseña";
    QTest::newRow("usuario que no existe") << 0 << "cajero" << "Otra$Clave_9" << "prueba_conexion"
                                           << "el servidor no aceptó el usuario o la contraseña";
    QTest::newRow("puerto cerrado") << 1 << "root" << "Clave!ñ" << "prueba_conexion"
                                    << "no se pudo llegar al servidor: revise que esté encendido y que el nombre y el "
                                       "puerto sean los correctos";
    // The login has to succeed with the empty password here, so that the missing database is what
    // the server complains about.
    QTest::newRow("base que no existe") << 0 << "root" << "" << "no_hay_tal_base"
                                        << "la base de datos \"no_hay_tal_base\" no existe en el servidor";
}

void PruebaConexion::FallaSinMostrarLaContrasena()
{
    QFETCH(int, puerto);
    QFETCH(QString, usuario);
    QFETCH(QString, contrasena);
    QFETCH(QString, base);
    QFETCH(QString, explicacion);
    const int conexiones = QSqlDatabase::connectionNames().size();
    BasesDD bases;
    bases.cRuta = SoportePruebas::Servidor();
    // Port 1 is used as it stands, while 0 is replaced by the port that SoportePruebas gives.
    bases.cPuerto = QString::number(puerto ? puerto : SoportePruebas::Puerto());
    bases.cUsuario = usuario;
    bases.cPassword = contrasena;
    QSqlDatabase cnn;
    QVERIFY(!bases.AbrirBdD(cnn, base));
    QVERIFY(!cnn.isOpen());
    // A failed opening must not leave a name registered behind it.
    QCOMPARE(QSqlDatabase::connectionNames().size(), conexiones);

    const QString mensaje = bases.Error();
    QVERIFY2(mensaje.startsWith(QStringLiteral("No se pudo abrir la base de datos.")), qPrintable(mensaje));
    for (const QString &dato : {QStringLiteral("Servidor: ") + bases.cRuta, QStringLiteral("Puerto: ") + bases.cPuerto,
                                QStringLiteral("Usuario: ") + usuario, QStringLiteral("Base de datos: ") + base})
        QVERIFY2(mensaje.contains(dato), qPrintable(mensaje));
    // The server's own reason follows.
    const qsizetype motivo = mensaje.indexOf(QStringLiteral("Motivo: "));
    QVERIFY(motivo >= 0);
    // The label that was searched for has eight characters, hence the + 8 that skips it.
    QVERIFY(!mensaje.mid(motivo + 8).trimmed().isEmpty());
    QVERIFY2(mensaje.mid(motivo + 8).startsWith(explicacion + QStringLiteral(".\r\nRespuesta del servidor: ")),
             qPrintable(mensaje));
    // Every string contains the empty string, so the check would fail on the row without a
    // password.
    if (!contrasena.isEmpty())
        QVERIFY2(!mensaje.contains(contrasena), qPrintable(mensaje));
}

void PruebaConexion::SinConexion_data()
{
    QTest::addColumn<QString>("accion");
    QTest::newRow("consulta sin abrir") << "consulta";
    QTest::newRow("consulta tras cerrar") << "cerrada";
    QTest::newRow("orden sin abrir") << "orden";
}

void PruebaConexion::SinConexion()
{
    QFETCH(QString, accion);
    const QString esperado = QStringLiteral("No hay conexión con la base de datos.");
    BasesDD bases = BasesDelServidorDePrueba();
    // A default-constructed QSqlDatabase is invalid, which stands for a connection never opened.
    QSqlDatabase cnn;
    ConjuntoDatos rs;
    if (accion == QLatin1String("consulta")) {
        QVERIFY(!bases.AbrirTabla(rs, cnn, QStringLiteral("facturas where Id = ?"), {1}));
        QCOMPARE(bases.Error(), esperado);
        QCOMPARE(rs.Error(), esperado);
    } else if (accion == QLatin1String("cerrada")) {
        // Here the variable has held a working connection, so closing it has to bring back the
        // same refusal as never opening it.
        QVERIFY(bases.AbrirBdD(cnn, m_base->Nombre()));
        BasesDD::CierraBdD(cnn);
        QVERIFY(!bases.AbrirTabla(rs, cnn, QStringLiteral("facturas")));
        QCOMPARE(bases.Error(), esperado);
    } else {
        QVERIFY(!bases.Ejecuta(cnn, QStringLiteral("UPDATE contadores SET Ultimo = Ultimo + 1")));
        QCOMPARE(bases.Error(), esperado);
    }
    QVERIFY(!rs.Abierto());
}

QTEST_GUILESS_MAIN(PruebaConexion)
#include "PruebaConexion.moc"
