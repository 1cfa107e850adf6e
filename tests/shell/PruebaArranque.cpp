// The window's load and first activation: caption and controls, the wrong host folder,
// a connection that cannot be opened, unreadable credentials, the confirmation box.
#include "ProgramaDePrueba.h"

#include "BasesDD.h"
#include "Configuracion.h"
#include "Modulo.h"
#include "MsgBoxSkn.h"
#include "SoportePruebas.h"
#include "frmCredenciales.h"
#include "frmInicial.h"
#include "libRQCM.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Builds the real main window against a prepared configuration and checks what it does while
// loading and when it is first activated. Loading happens in the constructor and reads the
// settings; connecting waits for the activation that MuestraActiva brings about. Settings and
// queued answers must therefore be ready before the window is built. Message boxes and credential
// dialogs leave a record instead of waiting for a person, and the tests read that record
// afterwards.
class PruebaArranque : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }

    void CargaDeLaVentana()
    {
        // Declared before the program and the window, so it is destroyed last and the window is
        // gone before its database.
        BaseDePrueba base(QStringLiteral("prueba_arranque_carga"));
        ProgramaDePrueba programa(base.Nombre());
        frmInicial ventana;
        QVERIFY(ventana.Cargado());

        QCOMPARE(ventana.windowTitle(), QStringLiteral("Exportar-importar ventas   v %1.%2.%3")
                                            .arg(EXPIMP_VERSION_MAJOR).arg(EXPIMP_VERSION_MINOR).arg(EXPIMP_VERSION_PATCH));
        QCOMPARE(ventana.property("tag").toString(), QStringLiteral("1"));
        // The label separates its two lines with a bare carriage return, so the expected text
        // needs \r and not \n.
        QCOMPARE(ventana.lblMuestra->text(), QStringLiteral(" Servidor: 127.0.0.1\r  Base de datos: ") + base.Nombre());
        QCOMPARE(ventana.FormatoPesos, QStringLiteral("##,###,##0.00"));
        const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        for (QLineEdit *fecha : ventana.mskFecha) {
            QCOMPARE(fecha->text(), hoy);
            QCOMPARE(fecha->inputMask(), libRQCM::MascaraFecha());
        }
        QVERIFY(ventana.Label6->text().isEmpty());
        QVERIFY(ventana.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
        // Nothing is connected before the first activation.
        QVERIFY(!ventana.cnnBdD.isOpen());
        // The same connection is checked on both sides of this call, which shows that the
        // activation opens it and not the constructor.
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        QVERIFY(ventana.cnnBdD.isOpen());
        QCOMPARE(ventana.cnnBdD.databaseName(), base.Nombre());
    }

    void CarpetaHostIncorrecta_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::newRow("no editar") << int(MsgBoxSkn::No);
        QTest::newRow("editar") << int(MsgBoxSkn::Si);
    }

    void CarpetaHostIncorrecta()
    {
        QFETCH(int, respuesta);
        // No database is created for this name: loading stops at the wrong folder, before anything
        // would connect.
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        const QString ruta = QDir(programa.Carpeta()).filePath(QStringLiteral("no_existe"));
        // Written before the window exists, because the constructor already reads it. The folder
        // is inside the program's own test folder and is never created.
        programa.EscribeIni(QStringLiteral("Configuración"), QStringLiteral("Ruta de Nodrix Central"), ruta);
        // Both boxes come up while the window is being built: the first tells the error, the
        // second asks whether to edit the file and gets the answer of this row.
        MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Aceptar, respuesta});

        frmInicial ventana;

        QVERIFY(!ventana.Cargado());
        const QList<MsgBoxSkn::Registro> cajas = MsgBoxSkn::Registrados();
        QCOMPARE(cajas.size(), 2);
        QCOMPARE(cajas.at(0).titulo, QStringLiteral("Atención"));
        QCOMPARE(cajas.at(0).botones, 16);
        QCOMPARE(cajas.at(0).mensaje, TextoRutaIncorrecta(programa.Ini(), ruta));
        QVERIFY(cajas.at(0).mensaje.contains(programa.Ini()));
        QVERIFY(cajas.at(0).sistema);
        QCOMPARE(cajas.at(1).titulo, QStringLiteral("Editar INI"));
        QCOMPARE(cajas.at(1).mensaje, QStringLiteral("¿Desea editar el archivo de configuración?"));
        QCOMPARE(cajas.at(1).botones, 36);
        QVERIFY(cajas.at(1).sistema);
        // The window was not set up and nothing asks before it goes.
        QVERIFY(ventana.windowTitle().indexOf(QStringLiteral("   v ")) < 0);
        // The wrong path is only reported; no settings file is made there.
        QVERIFY(!QFileInfo::exists(QDir(ruta).filePath(QStringLiteral("nodrixcentral.ini"))));
        // Showing a window that failed to load must neither connect nor bring up another box, so
        // the count stays at 2.
        ventana.show();
        QVERIFY(!ventana.cnnBdD.isValid());
        QCOMPARE(MsgBoxSkn::Registrados().size(), 2);
        if (!ProgramaDePrueba::HayAbridorDePrueba())
            return;
        // The opening may show up late, so yes is polled for. For no, the test waits 300 ms and
        // expects that nothing was opened in that time.
        if (respuesta == MsgBoxSkn::Si)
            QTRY_COMPARE(programa.Abiertos(), QStringList{programa.Ini()});
        else
            QVERIFY(!QTest::qWaitFor([&] { return !programa.Abiertos().isEmpty(); }, 300));
    }

    void FalloDeConexion_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("puerto");   // 0: the test server's
        QTest::newRow("base inexistente") << "prueba_arranque_no_existe" << 0;
        // Here the port is what fails: 1 replaces the test server's port, while the row above
        // keeps the right port and asks for a database that does not exist.
        QTest::newRow("sin servidor") << "mysql" << 1;
    }

    // Not a refused login: told, not asked.
    void FalloDeConexion()
    {
        QFETCH(QString, base);
        QFETCH(int, puerto);
        ProgramaDePrueba programa(base);
        // Only a port other than 0 is stored; otherwise the window uses the port of the test
        // server, and puertoUsado holds whichever the message must name.
        if (puerto != 0)
            programa.GuardaEnAlmacen(QStringLiteral("MySQLPuerto"), QString::number(puerto), false);
        const QString puertoUsado = QString::number(puerto != 0 ? puerto : SoportePruebas::Puerto());
        frmInicial ventana;
        QVERIFY(ventana.Cargado());
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));

        // Polled, because the box may come up only after MuestraActiva has returned.
        QTRY_COMPARE(MsgBoxSkn::Registrados().size(), 1);
        const MsgBoxSkn::Registro caja = MsgBoxSkn::Registrados().first();
        QCOMPARE(caja.botones, 16);
        // The message has to name the server, port, user and database, so that the reader can tell
        // which setting is wrong.
        for (const QString &dato : {SoportePruebas::Servidor(), puertoUsado, SoportePruebas::Usuario(), base})
            QVERIFY2(caja.mensaje.contains(dato), qPrintable(dato + QStringLiteral(" en ") + caja.mensaje));
        QVERIFY(frmCredenciales::Registrados().isEmpty());
        QVERIFY(!ventana.cnnBdD.isOpen());
        // The program stays open, and says so when asked for data.
        QVERIFY(ventana.isVisible());
        ventana.txtCliente->setText(QStringLiteral("C1"));
        // isHidden looks at the label's own state. isVisible would also depend on whether the
        // frame around it is shown.
        QVERIFY(!ventana.lblNombreCte->isHidden());
        QCOMPARE(ventana.lblNombreCte->text(), BasesDD::SinConexion());
        MsgBoxSkn::PreparaRespuestas({MsgBoxSkn::Si});
        // The double click adds two boxes to the one of the failed start: a question, answered
        // yes, and then the notice that there is no connection. That makes 3, with the notice at
        // index 2.
        QTest::mouseDClick(ventana.lblMuestra, Qt::LeftButton);
        QCOMPARE(MsgBoxSkn::Registrados().size(), 3);
        QCOMPARE(MsgBoxSkn::Registrados().at(2).mensaje, BasesDD::SinConexion());
    }

    // Credentials that cannot be read, or that the server refuses: the window asks for
    // them, stores them and connects; cancelling leaves it open without a connection.
    void PideCredenciales_data()
    {
        QTest::addColumn<QString>("caso");             // what is wrong with the stored ones
        QTest::addColumn<QStringList>("contrasenas");  // typed into each dialog; "-" cancels
        QTest::addColumn<bool>("conectada");
        QTest::newRow("usuario ilegible, contraseña buena") << "ilegible" << QStringList{""} << true;
        QTest::newRow("contraseña negada, contraseña buena") << "negada" << QStringList{""} << true;
        // Each refused password brings the dialog up again, so three entries mean three dialogs,
        // and only the last one connects.
        QTest::newRow("negada dos veces, luego buena") << "negada" << QStringList{"Otra-1", "Otra-2", ""} << true;
        QTest::newRow("ilegible, cancelado") << "ilegible" << QStringList{"-"} << false;
        QTest::newRow("negada, otra negada y cancelado") << "negada" << QStringList{"Otra-1", "-"} << false;
    }

    void PideCredenciales()
    {
        QFETCH(QString, caso);
        QFETCH(QStringList, contrasenas);
        QFETCH(bool, conectada);
        BaseDePrueba base(QStringLiteral("prueba_arranque_credenciales"));
        ProgramaDePrueba programa(base.Nombre());
        // Either the stored user is a text that cannot be read back, or the stored password is
        // readable but the server refuses it. The rest of the settings stay good, so the dialog
        // has a single cause.
        if (caso == QLatin1String("ilegible"))
            programa.GuardaEnAlmacen(QStringLiteral("MySQLUsuario"), QStringLiteral("v1:no-es-de-esta-llave"), false);
        else
            programa.GuardaEnAlmacen(QStringLiteral("MySQLPassword"), QStringLiteral("Secreto-123"), true);
        // One answer for each expected dialog. The last member is false for "-", which cancels the
        // dialog instead of accepting it.
        QList<frmCredenciales::Respuesta> respuestas;
        for (const QString &contrasena : contrasenas)
            respuestas.append({SoportePruebas::Usuario(), contrasena, contrasena != QLatin1String("-")});
        frmCredenciales::PreparaRespuestas(respuestas);

        frmInicial ventana;
        QVERIFY(ventana.Cargado());
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        QTRY_COMPARE(frmCredenciales::Registrados().size(), contrasenas.size());
        QTRY_COMPARE(ventana.cnnBdD.isOpen(), conectada);
        // Gives a dialog too many the time to appear. The count is compared again below, because
        // the polling above stops as soon as the expected number is reached.
        QTest::qWait(50);

        const QList<frmCredenciales::Registro> dialogos = frmCredenciales::Registrados();
        QCOMPARE(dialogos.size(), contrasenas.size());
        const QString primero = dialogos.first().motivo;
        // The first reason depends on the cause. Unreadable data names the store and the entry; a
        // refusal names the user and the database but must not show the password, and the user
        // comes already filled in.
        if (caso == QLatin1String("ilegible")) {
            QVERIFY2(primero.contains(programa.Almacen()), qPrintable(primero));
            QVERIFY(primero.contains(QStringLiteral("MySQLUsuario")));
        } else {
            QVERIFY2(primero.contains(SoportePruebas::Usuario()) && primero.contains(base.Nombre()), qPrintable(primero));
            QVERIFY(!primero.contains(QStringLiteral("Secreto-123")));
            QCOMPARE(dialogos.first().usuario, SoportePruebas::Usuario());
        }
        for (const frmCredenciales::Registro &dialogo : dialogos)
            QVERIFY(dialogo.passwordOculta);
        // A refusal after the dialog is asked again, never told in a box; so is cancelling.
        QVERIFY(MsgBoxSkn::Registrados().isEmpty());
        QVERIFY(ventana.isVisible());
        if (!conectada)
            return;
        QCOMPARE(ventana.cnnBdD.databaseName(), base.Nombre());
        // Stored, encrypted, for the next start.
        frmCredenciales::Limpia();
        // With no answers queued, a second window has to connect from what the first one stored,
        // and the dialog record has to stay empty.
        frmCredenciales::PreparaRespuestas({});
        frmInicial siguiente;
        QVERIFY(siguiente.Cargado());
        QVERIFY(ProgramaDePrueba::MuestraActiva(siguiente));
        QVERIFY(siguiente.cnnBdD.isOpen());
        QVERIFY(frmCredenciales::Registrados().isEmpty());
    }

    // The dialog itself, on screen: the password hidden, no user no answer.
    void DialogoDeCredenciales()
    {
        frmCredenciales dialogo(nullptr, QStringLiteral("Motivo\rsegunda línea"), QStringLiteral("ventas"));
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
        // The \r in the reason is turned into \n for the label.
        QCOMPARE(dialogo.lblMotivo->text(), QStringLiteral("Motivo\nsegunda línea"));
        QCOMPARE(dialogo.txtPassword->echoMode(), QLineEdit::Password);
        // The user is already given here, so the focus goes to the password.
        QVERIFY(dialogo.txtPassword->hasFocus());
        QVERIFY(dialogo.cmdAceptar->isEnabled());
        // A user made only of blanks counts as none. Typing "ana" after it enables the button
        // again.
        dialogo.txtUsuario->setText(QStringLiteral("  "));
        QVERIFY(!dialogo.cmdAceptar->isEnabled());
        QTest::keyClicks(dialogo.txtUsuario, QStringLiteral("ana"));
        QVERIFY(dialogo.cmdAceptar->isEnabled());
    }

    void Confirma_data()
    {
        QTest::addColumn<bool>("noPorDefecto");
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<int>("botones");
        QTest::addColumn<bool>("resultado");
        // 292 is 36 + 256: asking for No as the default adds 256 to the buttons. The answer 0
        // takes the default, so the same 0 gives false here and true in the row with 36.
        QTest::newRow("No por defecto, Enter") << true << 0 << 292 << false;
        QTest::newRow("No por defecto, Sí") << true << int(MsgBoxSkn::Si) << 292 << true;
        QTest::newRow("Sí por defecto, Enter") << false << 0 << 36 << true;
        QTest::newRow("Sí por defecto, No") << false << int(MsgBoxSkn::No) << 36 << false;
    }

    void Confirma()
    {
        QFETCH(bool, noPorDefecto);
        QFETCH(int, respuesta);
        QFETCH(int, botones);
        QFETCH(bool, resultado);
        // The record and the queue of answers are shared by the whole program, so the test clears
        // them before and after itself.
        MsgBoxSkn::Limpia();
        MsgBoxSkn::PreparaRespuestas({respuesta});

        QCOMPARE(Modulo::Confirma(QStringLiteral("¿Seguro?"), QStringLiteral("Pregunta"), noPorDefecto), resultado);

        const QList<MsgBoxSkn::Registro> cajas = MsgBoxSkn::Registrados();
        QCOMPARE(cajas.size(), 1);
        QCOMPARE(cajas.first().botones, botones);
        QCOMPARE(cajas.first().opcion, 0);
        // An ordinary question does not set this flag, unlike the two boxes of the wrong folder in
        // CarpetaHostIncorrecta.
        QVERIFY(!cajas.first().sistema);
        MsgBoxSkn::Limpia();
    }

    void MuestraMensajePasaLaOpcion()
    {
        MsgBoxSkn::Limpia();
        MsgBoxSkn::PreparaRespuestas({});
        // With no answer queued the box returns Aceptar. The last argument, 5, must reach the box
        // as its opcion; Confirma leaves that at 0.
        QCOMPARE(Modulo::MuestraMensaje(QStringLiteral("Ventas importadas"), 64, QStringLiteral("Listo"),
                                        QStringLiteral("ayuda.hlp"), 12, 5),
                 MsgBoxSkn::Aceptar);
        const MsgBoxSkn::Registro caja = MsgBoxSkn::Registrados().first();
        QCOMPARE(caja.mensaje, QStringLiteral("Ventas importadas"));
        QCOMPARE(caja.titulo, QStringLiteral("Listo"));
        QCOMPARE(caja.botones, 64);
        QCOMPARE(caja.opcion, 5);
        MsgBoxSkn::Limpia();
    }
};

// The windows under test need a full QApplication, which this macro creates before it runs the
// tests.
QTEST_MAIN(PruebaArranque)
#include "PruebaArranque.moc"
