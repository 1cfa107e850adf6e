// The main window: main menu focus and drop zone, the INI writes of its buttons, the file
// drop, the customer lookup, key preview, the chrome and the ways to close it.
#include "ProgramaDePrueba.h"

#include "EtiquetaSoltar.h"
#include "Modulo.h"
#include "MsgBoxSkn.h"
#include "RejaFlex.h"
#include "SoportePruebas.h"
#include "Twips.h"
#include "frmDescripcion.h"
#include "frmInicial.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {
const QString hintSoltar = QStringLiteral("Puede arrastrar y soltar aquí el archivo del cual desea importar ventas");

// Hidden windows are passed over, because a closed description window may still be in the list
// while it waits to be deleted. Returns null when none is showing.
QWidget *VentanaDescripcion()
{
    for (QWidget *ventana : QApplication::topLevelWidgets())
        if (qobject_cast<frmDescripcion *>(ventana) && ventana->isVisible())
            return ventana;
    return nullptr;
}

void CierraDescripciones()
{
    for (QWidget *ventana : QApplication::topLevelWidgets())
        if (qobject_cast<frmDescripcion *>(ventana))
            ventana->close();
    // Deletions put off until the event loop runs are carried out now, since the loop may not turn
    // before the next test looks through the windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Drags `datos` onto the label: entering, then dropping when the label accepted it.
bool Suelta(QWidget *destino, QMimeData *datos)
{
    const QPoint centro = destino->rect().center();
    // Copy and move are both offered. A drop that ended as a move would tell the source that it
    // may remove its file, so Suelta gives true only when the label settles on copy.
    QDragEnterEvent entrada(centro, Qt::CopyAction | Qt::MoveAction, datos, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(destino, &entrada);
    if (!entrada.isAccepted())
        return false;
    QDropEvent suelta(QPointF(centro), Qt::CopyAction | Qt::MoveAction, datos, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(destino, &suelta);
    return suelta.isAccepted() && suelta.dropAction() == Qt::CopyAction;
}

int ConexionesDelPrograma()
{
    int n = 0;
    // Counts by the prefix of the name, so connections opened under other names, whoever holds
    // them, do not disturb the number. Each match adds one, since true converts to 1.
    for (const QString &nombre : QSqlDatabase::connectionNames())
        n += nombre.startsWith(QLatin1String("cnnBdD_"));
    return n;
}
} // namespace

// The tests share one database, and each builds its own ProgramaDePrueba before the window. That
// order matters in both directions: the configuration is in place when the window loads, and the
// window is destroyed before it.
class PruebaMenuPrincipal : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BaseDePrueba> m_base;

    // The INI is asked for by a double click on the window or from the logo's menu.
    static void LasDosManerasDePedirElIni()
    {
        // Columns and rows go to the table of the test being prepared, so this shared function
        // works when a _data slot calls it.
        QTest::addColumn<bool>("porMenu");
        QTest::newRow("doble click en la ventana") << false;
        QTest::newRow("menú del logo") << true;
    }

    // A failed check in here returns only to the caller, so the tests that use it look at
    // QTest::currentTestFailed() before they go on.
    static void PideElIni(frmInicial &ventana, bool porMenu)
    {
        if (porMenu) {
            QTest::mouseClick(ventana.imgLogoVentana, Qt::LeftButton);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // The second entry is the one that edits the INI; MenuDelLogoYSeccionAlCerrar checks
            // that order. Triggering an action from code does not close its menu, so the menu is
            // closed afterwards.
            menu->actions().at(1)->trigger();
            menu->close();
        } else {
            // A point near the lower left corner, which is bare window background. On a control
            // such as the drop zone the double click would not open the INI.
            QTest::mouseDClick(&ventana, Qt::LeftButton, Qt::NoModifier, QPoint(20, ventana.height() - 20));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        SoportePruebas::FijaRegion();
        m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_menu_principal"));
        // The second client has a quote in its key, for the lookup test. The values travel as
        // parameters, so they need no escaping here.
        QVERIFY(m_base->Ejecuta(QStringLiteral("INSERT INTO clientes (Clave, Nombre) VALUES (?, ?), (?, ?)"),
                                {"C1", "Juan Pérez", "C'1", "Comilla"}));
    }

    // Runs after each test, even a failed one, so a description window left open is not found by
    // the next test that looks for one.
    void cleanup() { CierraDescripciones(); }

    void FocoSegunUltimaOpcion_data()
    {
        QTest::addColumn<QString>("opcion");
        QTest::addColumn<int>("boton");
        QTest::newRow("exportar") << "0" << 0;
        QTest::newRow("importar") << "1" << 1;
        // The third button is accepted as a remembered choice even though pressing it does not
        // write one. Anything outside 0 to 2, such as 7, -1 or x, falls back to the first.
        QTest::newRow("salir") << "2" << 2;
        QTest::newRow("texto") << "x" << 0;
        QTest::newRow("fuera de rango") << "7" << 0;
        QTest::newRow("negativo") << "-1" << 0;
        QTest::newRow("sin clave") << "" << 0;
    }

    void FocoSegunUltimaOpcion()
    {
        QFETCH(QString, opcion);
        QFETCH(int, boton);
        ProgramaDePrueba programa(m_base->Nombre(), opcion);
        frmInicial ventana;
        QVERIFY(ventana.Cargado());
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));

        QCOMPARE(QApplication::focusWidget(), ventana.cmdBoton[boton]);
        // The drop zone belongs to the import choice, so it shows only when the second button has
        // the focus.
        QCOMPARE(ventana.lblDragDrop->isVisible(), boton == 1);
        QCOMPARE(ventana.lblDragDrop->text(), hintSoltar);
        // A missing choice is also written to the INI as 0, so the file shows the key from then
        // on.
        if (opcion.isEmpty())
            QCOMPARE(programa.LeeIni(QStringLiteral("Configuración"), QStringLiteral("Ultima opción")), QStringLiteral("0"));
        QVERIFY(MsgBoxSkn::Registrados().isEmpty());
    }

    void ZonaSoltarSigueAlFoco()
    {
        ProgramaDePrueba programa(m_base->Nombre(), QStringLiteral("1"));
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        QVERIFY(ventana.lblDragDrop->isVisible());

        // The keys go to whatever has the focus, as they would from the keyboard. Tab leads from
        // the second button to the third and hides the zone; Shift+Tab comes back and shows it
        // again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ventana.cmdBoton[2]);
        QVERIFY(!ventana.lblDragDrop->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(ventana.lblDragDrop->isVisible());
        // The focus is moved from code this time, with no key involved, which shows that the zone
        // follows the focus itself.
        ventana.cmdBoton[0]->setFocus();
        QVERIFY(!ventana.lblDragDrop->isVisible());
    }

    void BotonesEscribenUltimaOpcion_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("boton");
        QTest::addColumn<QString>("despues");
        QTest::newRow("exportar") << "1" << 0 << "0";
        QTest::newRow("importar") << "0" << 1 << "1";
        QTest::newRow("salir no escribe") << "1" << 2 << "1";
    }

    void BotonesEscribenUltimaOpcion()
    {
        QFETCH(QString, antes);
        QFETCH(int, boton);
        QFETCH(QString, despues);
        ProgramaDePrueba programa(m_base->Nombre(), antes);
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));

        QTest::mouseClick(ventana.cmdBoton[boton], Qt::LeftButton);

        QCOMPARE(programa.LeeIni(QStringLiteral("Configuración"), QStringLiteral("Ultima opción")), despues);
        // "&Salir" closes without a question.
        QVERIFY(MsgBoxSkn::Registrados().isEmpty());
        // Only the third button closes the window. With the other two it stays open to show their
        // frames.
        QCOMPARE(ventana.isVisible(), boton != 2);
    }

    void ArchivoSoltadoPasaAImportar()
    {
        // The remembered choice starts as 0 and the focus is then moved by hand, so the 1 found
        // later in the INI was written by the drop.
        ProgramaDePrueba programa(m_base->Nombre(), QStringLiteral("0"));
        const QString archivo = QDir(programa.Carpeta()).filePath(QStringLiteral("ventas soltadas.qrx"));
        QFile sinMarcas(archivo);
        QVERIFY(sinMarcas.open(QIODevice::WriteOnly));
        sinMarcas.write("no es un archivo de ventas\r\n");
        sinMarcas.close();
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        ventana.cmdBoton[1]->setFocus();
        QVERIFY(ventana.lblDragDrop->isVisible());

        auto *datos = new QMimeData;
        // The drag events carry just a pointer to this object, so it has to outlive the call to
        // Suelta, and the test remains its owner.
        datos->setUrls({QUrl::fromLocalFile(archivo)});
        QVERIFY(Suelta(ventana.lblDragDrop, datos));
        delete datos;

        const QString ruta = QDir::toNativeSeparators(archivo);
        QCOMPARE(ventana.lblDragDrop->text(), ruta);
        QCOMPARE(programa.LeeIni(QStringLiteral("Configuración"), QStringLiteral("Ultima opción")), QStringLiteral("1"));
        QVERIFY(ventana.frmMarco[1]->isVisible());
        QVERIFY(!ventana.cmdBoton[1]->isVisible());
        // The dropped file is the one checked; not being a transfer file, it is refused
        // and the choice stays open.
        QCOMPARE(ventana.lblArchivo->text(), ruta);
        const QList<MsgBoxSkn::Registro> cajas = MsgBoxSkn::Registrados();
        QCOMPARE(cajas.size(), 1);
        QVERIFY2(cajas.first().mensaje.contains(QLatin1Char('"') + ruta + QLatin1Char('"')), qPrintable(cajas.first().mensaje));
        QVERIFY(ventana.cmdArchivo->isEnabled());
        // Going back to the menu puts the hint back on the zone, in place of the path of the
        // dropped file.
        ventana.MuestraMenu();
        QCOMPARE(ventana.lblDragDrop->text(), hintSoltar);
    }

    void ArrastreSinArchivosRechazado_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<bool>("conArchivo");
        QTest::newRow("texto sobre la zona del menú") << "lblDragDrop" << false;
        QTest::newRow("texto sobre el archivo") << "lblArchivo" << false;
        QTest::newRow("archivo sobre la zona del menú") << "lblDragDrop" << true;
        QTest::newRow("archivo sobre el archivo") << "lblArchivo" << true;
    }

    void ArrastreSinArchivosRechazado()
    {
        QFETCH(QString, destino);
        QFETCH(bool, conArchivo);
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        // Looked up by name and sent the event directly, so the label inside the import frame can
        // be tried without opening that frame first.
        auto *etiqueta = ventana.findChild<EtiquetaSoltar *>(destino);
        QVERIFY(etiqueta);

        QMimeData datos;
        // The INI is no sales file, yet the drag is accepted: on entering, what counts is that a
        // file is carried. Text that merely reads like a path is refused.
        if (conArchivo)
            datos.setUrls({QUrl::fromLocalFile(programa.Ini())});
        else
            datos.setText(QStringLiteral("/tmp/algo.qrx"));
        QDragEnterEvent entrada(etiqueta->rect().center(), Qt::CopyAction | Qt::MoveAction, &datos, Qt::LeftButton,
                                Qt::NoModifier);
        QCoreApplication::sendEvent(etiqueta, &entrada);

        QCOMPARE(entrada.isAccepted(), conArchivo);
        if (conArchivo)
            QCOMPARE(entrada.dropAction(), Qt::CopyAction);
    }

    void BusquedaDelCliente()
    {
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        QVERIFY(ventana.cnnBdD.isOpen());
        QLineEdit *clave = ventana.txtCliente;

        // Typed in small letters: the box turns them to capitals before the lookup.
        QTest::keyClicks(clave, QStringLiteral("c1"));
        QCOMPARE(clave->text(), QStringLiteral("C1"));
        // The test asks isHidden() because the export frame is not open here. Inside a closed
        // frame isVisible() would be false whatever the lookup had found, while isHidden() tells
        // what was set on the label itself.
        QVERIFY(!ventana.lblNombreCte->isHidden());
        QCOMPARE(ventana.lblNombreCte->text(), QStringLiteral("Juan Pérez"));

        // The lookup follows every change of the text: C1X matches no client and hides the name,
        // and deleting the X brings C1 back.
        QTest::keyClick(clave, Qt::Key_X);
        QVERIFY(ventana.lblNombreCte->isHidden());
        QTest::keyClick(clave, Qt::Key_Backspace);
        QVERIFY(!ventana.lblNombreCte->isHidden());

        // A quote in the key is a value like any other.
        clave->setText(QStringLiteral(" C'1 "));
        QVERIFY(!ventana.lblNombreCte->isHidden());
        QCOMPARE(ventana.lblNombreCte->text(), QStringLiteral("Comilla"));
        clave->setText(QStringLiteral("' OR '1'='1"));
        QVERIFY(ventana.lblNombreCte->isHidden());
        clave->setText(QStringLiteral("   "));
        QVERIFY(ventana.lblNombreCte->isHidden());
    }

    void RejaDeVentasMarcaConTeclaODobleClic_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::newRow("barra espaciadora") << "espacio";
        QTest::newRow("letra") << "letra";
        QTest::newRow("doble click") << "doble";
    }

    void RejaDeVentasMarcaConTeclaODobleClic()
    {
        QFETCH(QString, accion);
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        QTest::mouseClick(ventana.cmdBoton[0], Qt::LeftButton);
        RejaFlex *reja = ventana.mfgVentas;
        // Three made-up sales, added without running a search. The runs of tabs leave columns 3 to
        // 6 empty, so the mark Sí lands in column 7.
        for (int i = 1; i <= 3; ++i)
            reja->AddItem(QStringLiteral("%1\tFact.\tA %1\t\t\t\t\tSí\t%1").arg(i));
        reja->show();
        reja->setFocus();
        reja->SetRow(2);

        // Done twice, because the same action has to mark and unmark: Sí becomes No the first time
        // and Sí again the second.
        for (int vez = 0; vez < 2; ++vez) {
            if (accion == QLatin1String("espacio"))
                QTest::keyClick(reja, Qt::Key_Space);
            else if (accion == QLatin1String("letra"))
                QTest::keyClick(reja, Qt::Key_Q);
            else
                QTest::mouseDClick(reja->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   reja->visualRect(reja->model()->index(1, 2)).center());
            // The model counts from 0 without the heading while TextMatrix counts the heading as
            // row 0, so model row 1, the one double-clicked, is row 2 here. The click falls on
            // column 2, yet the mark in column 7 changes.
            QCOMPARE(reja->TextMatrix(2, 7), vez == 0 ? QStringLiteral("No") : QStringLiteral("Sí"));
        }
        QCOMPARE(reja->TextMatrix(1, 7), QStringLiteral("Sí"));
        QCOMPARE(reja->TextMatrix(3, 7), QStringLiteral("Sí"));
    }

    void TeclasDeLasCajas_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("siguiente");
        QTest::newRow("Enter en la fecha inicial") << "mskFecha(0)" << int(Qt::Key_Return) << "mskFecha(1)";
        QTest::newRow("flecha abajo en la fecha inicial") << "mskFecha(0)" << int(Qt::Key_Down) << "mskFecha(1)";
        QTest::newRow("flecha arriba en la fecha final") << "mskFecha(1)" << int(Qt::Key_Up) << "mskFecha(0)";
        QTest::newRow("Enter en Remisiones") << "chkTipo(1)" << int(Qt::Key_Return) << "txtCliente";
        QTest::newRow("Enter en el cliente") << "txtCliente" << int(Qt::Key_Enter) << "cmdBuscarVtas";
    }

    void TeclasDeLasCajas()
    {
        QFETCH(QString, control);
        QFETCH(int, tecla);
        QFETCH(QString, siguiente);
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        // The frame is opened by hand, without pressing the button, so that its boxes can take the
        // focus; a control inside a hidden frame could not.
        ventana.cmdBoton[0]->hide();
        ventana.frmMarco[0]->show();
        auto *origen = ventana.findChild<QWidget *>(control);
        origen->setFocus();
        QCOMPARE(QApplication::focusWidget(), origen);

        QTest::keyClick(origen, Qt::Key(tecla));

        QCOMPARE(QApplication::focusWidget()->objectName(), siguiente);
    }

    void FechasSoloDigitos()
    {
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        ventana.frmMarco[0]->show();
        QLineEdit *fecha = ventana.mskFecha[0];
        fecha->setFocus();
        fecha->selectAll();
        // Letters are mixed in with the digits. They are ignored, and 1, 5, 0, 3, 2, 0, 2, 4 fill
        // the places around the slashes, which need no typing, giving 15/03/2024.
        QTest::keyClicks(fecha, QStringLiteral("a1b5c0d3x2y0z2w4"));
        QCOMPARE(fecha->text(), QStringLiteral("15/03/2024"));
    }

    void FocoSeleccionaElTexto_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("cliente") << "txtCliente";
        QTest::newRow("fecha inicial") << "mskFecha(0)";
        QTest::newRow("fecha final") << "mskFecha(1)";
    }

    void FocoSeleccionaElTexto()
    {
        QFETCH(QString, control);
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        ventana.frmMarco[0]->show();
        auto *caja = ventana.findChild<QLineEdit *>(control);
        // The client box starts empty and gets some text, since with an empty box "everything is
        // selected" would hold without proving anything. The check at the end guards the date
        // boxes against the same.
        if (caja == ventana.txtCliente)
            caja->setText(QStringLiteral("ABC"));
        caja->deselect();

        caja->setFocus();

        // The comparison is repeated for a while, which allows for a selection made a moment after
        // the focus arrives.
        QTRY_COMPARE(caja->selectedText(), caja->text());
        QVERIFY(!caja->text().isEmpty());
    }

    void TeclaF1_data()
    {
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<bool>("abre");
        // F1 counts only without modifiers, so the combinations with Shift and Ctrl must open
        // nothing.
        QTest::newRow("sola") << int(Qt::NoModifier) << true;
        QTest::newRow("con Shift") << int(Qt::ShiftModifier) << false;
        QTest::newRow("con Ctrl") << int(Qt::ControlModifier) << false;
    }

    void TeclaF1()
    {
        QFETCH(int, modificadores);
        QFETCH(bool, abre);
        ProgramaDePrueba programa(m_base->Nombre());
        programa.EscribeDescripcion(QStringLiteral("Ayuda del programa"));
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::KeyboardModifiers(modificadores));

        QWidget *descripcion = VentanaDescripcion();
        QCOMPARE(descripcion != nullptr, abre);
        if (descripcion)
            QCOMPARE(static_cast<frmDescripcion *>(descripcion)->rtbTexto->toPlainText(), QStringLiteral("Ayuda del programa"));
        // Modeless: the main window still takes keys.
        QVERIFY(ventana.isEnabled());
    }

    void VentanaOcupadaNoAtiendeTeclasNiCromo()
    {
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        QWidget *foco = QApplication::focusWidget();
        // Disabling the window stands for a long task in progress. F1, Alt+F4 and the close image
        // must all be without effect, and no question may appear.
        ventana.setEnabled(false);

        QTest::keyClick(foco, Qt::Key_F1);
        QTest::keyClick(foco, Qt::Key_F4, Qt::AltModifier);
        QTest::mouseClick(ventana.CerrarVentana, Qt::LeftButton);

        QVERIFY(!VentanaDescripcion());
        QVERIFY(MsgBoxSkn::Registrados().isEmpty());
        QVERIFY(ventana.isVisible());
    }

    void MenuDelLogoYSeccionAlCerrar()
    {
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        QCOMPARE(ventana.imgLogoVentana->toolTip(), QStringLiteral("Menú de opciones generales"));

        QTest::mouseClick(ventana.imgLogoVentana, Qt::LeftButton);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("mnUno"));
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Descripción del programa"));
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Editar archivo INI de configuración"));
        menu->close();
        QVERIFY(!VentanaDescripcion());

        QTest::mouseClick(ventana.cmdBoton[2], Qt::LeftButton);
        QVERIFY(!ventana.isVisible());
        // The description window was not opened in this test, yet closing the main window leaves
        // its title and width in the INI. The section is therefore written on closing and does not
        // depend on that window having been used.
        QCOMPARE(programa.LeeIni(QStringLiteral("frmDescripcion"), QStringLiteral("Ventana")),
                 QStringLiteral("Descripción del programa"));
        QVERIFY(!programa.LeeIni(QStringLiteral("frmDescripcion"), QStringLiteral("Ancho")).isEmpty());
    }

    void AbreElIniDesdeLaVentanaYElMenu_data() { LasDosManerasDePedirElIni(); }

    void AbreElIniDesdeLaVentanaYElMenu()
    {
        QFETCH(bool, porMenu);
        if (!ProgramaDePrueba::HayAbridorDePrueba())
            QSKIP("el abridor de prueba sólo sustituye a xdg-open");
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));

        PideElIni(ventana, porMenu);
        if (QTest::currentTestFailed())
            return;

        // The opener is another process, so its log is read again until the INI's path shows up.
        QTRY_COMPARE(programa.Abiertos(), QStringList{programa.Ini()});
        QVERIFY(!VentanaDescripcion());
    }

    void ReduceYRestauraConSusBotones()
    {
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        const QRect antes = ventana.geometry();
        QVERIFY(ventana.MinimizarVentana->isVisible());
        QVERIFY(ventana.CerrarVentana->isVisible());
        QVERIFY(!ventana.RestaurarForma->isVisible());

        QTest::mouseClick(ventana.MinimizarVentana, Qt::LeftButton);
        QVERIFY(ventana.RestaurarForma->isVisible());
        QCOMPARE(ventana.RestaurarForma->text(), QStringLiteral("   ") + ventana.windowTitle());
        QCOMPARE(ventana.size(), ventana.RestaurarForma->size());
        const int altoPantalla = Twips::DePixeles(ventana.screen()->geometry().height());
        // The reduced window sits 200 twips from the left edge and ends 500 twips above the bottom
        // of the screen. Whole pixels cannot always hit these values, so less than one pixel of
        // difference is allowed: with 15 twips to a pixel, 200 becomes 13 pixels, that is 195.
        QVERIFY(qAbs(Twips::DePixeles(ventana.x()) - 200) < Twips::PorPixel());
        // QRect::bottom() is the last row inside the window, one less than top plus height, which
        // is why 1 is added.
        QVERIFY(qAbs(Twips::DePixeles(ventana.geometry().bottom() + 1) - (altoPantalla - 500)) < Twips::PorPixel());

        QTest::mouseClick(ventana.RestaurarForma, Qt::LeftButton);
        QCOMPARE(ventana.geometry(), antes);
        QVERIFY(!ventana.RestaurarForma->isVisible());
    }

    void ArrastraLaVentanaConElRaton()
    {
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        const QPoint antes = ventana.pos();
        // A point on the bare background, away from the controls, since a press on a control would
        // go to that control.
        const QPoint agarre(40, ventana.height() - 30);

        QTest::mousePress(&ventana, Qt::LeftButton, Qt::NoModifier, agarre);
        QTest::mouseMove(&ventana, agarre + QPoint(30, 20));
        QTest::mouseRelease(&ventana, Qt::LeftButton, Qt::NoModifier, agarre + QPoint(30, 20));

        // Where the window system cannot take the move over, the window follows the mouse.
        QTRY_COMPARE(ventana.pos(), antes + QPoint(30, 20));
    }

    void BarraReducidaSeArrastraYUnClicRestaura()
    {
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        const QRect antes = ventana.geometry();
        QTest::mouseClick(ventana.MinimizarVentana, Qt::LeftButton);
        const QPoint reducida = ventana.pos();
        // The bar is a button that also serves as a handle. Releasing it after a drag must
        // therefore not count as the click that restores the window.
        QPushButton *barra = ventana.RestaurarForma;
        const QPoint agarre(20, barra->height() / 2);

        QTest::mousePress(barra, Qt::LeftButton, Qt::NoModifier, agarre);
        // The 60 and 40 pixels are well beyond Qt's usual distance for telling a drag from an
        // unsteady click.
        QTest::mouseMove(barra, agarre + QPoint(60, -40));
        QTest::mouseRelease(barra, Qt::LeftButton, Qt::NoModifier, agarre + QPoint(60, -40));

        // Dragged: moved, still reduced.
        QTRY_COMPARE(ventana.pos(), reducida + QPoint(60, -40));
        QVERIFY(barra->isVisible());
        QCOMPARE(ventana.size(), barra->size());

        // A click without a drag restores the window as it was before the reduction.
        QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, agarre);
        QVERIFY(!barra->isVisible());
        QCOMPARE(ventana.geometry(), antes);
    }

    void EnterPulsaElBotonConElFoco_data()
    {
        QTest::addColumn<int>("boton");
        QTest::addColumn<int>("tecla");
        // The two Enter keys have different codes in Qt, Key_Return on the main keyboard and
        // Key_Enter on the numeric pad, so both have to be handled. A push button outside a dialog
        // answers by itself to the space bar only.
        QTest::newRow("Exportar con Enter del teclado principal") << 0 << int(Qt::Key_Return);
        QTest::newRow("Importar con Enter del teclado numérico") << 1 << int(Qt::Key_Enter);
    }

    void EnterPulsaElBotonConElFoco()
    {
        QFETCH(int, boton);
        QFETCH(int, tecla);
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        ventana.cmdBoton[boton]->setFocus();
        QTest::keyClick(ventana.cmdBoton[boton], Qt::Key(tecla));
        QVERIFY(ventana.frmMarco[boton]->isVisible());
        QVERIFY(!ventana.cmdBoton[boton]->isVisible());
        if (boton == 0) {
            // In the export frame Enter still moves on from an entry box.
            QCOMPARE(QApplication::focusWidget(), ventana.mskFecha[0]);
            QTest::keyClick(ventana.mskFecha[0], Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), ventana.mskFecha[1]);
        }
    }

    void DobleClicAbreElIniSoloEnElFondo_data()
    {
        QTest::addColumn<QString>("objetivo");
        QTest::addColumn<bool>("abre");
        QTest::newRow("fondo de la ventana") << QString() << true;
        QTest::newRow("zona para soltar") << QStringLiteral("lblDragDrop") << false;
        QTest::newRow("marco de importar") << QStringLiteral("frmMarco(1)") << false;
        QTest::newRow("archivo del marco") << QStringLiteral("lblArchivo") << false;
        QTest::newRow("etiqueta del marco") << QStringLiteral("Label4") << false;
    }

    void DobleClicAbreElIniSoloEnElFondo()
    {
        QFETCH(QString, objetivo);
        QFETCH(bool, abre);
        if (!ProgramaDePrueba::HayAbridorDePrueba())
            QSKIP("el abridor de prueba sólo sustituye a xdg-open");
        ProgramaDePrueba programa(m_base->Nombre(), QStringLiteral("1"));
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        // These targets are inside the import frame, which has to be opened before they can be
        // clicked. The drop zone instead needs the menu still showing, with the import button
        // focused, which the remembered choice 1 provides.
        if (objetivo.startsWith(QLatin1String("frmMarco")) || objetivo == QLatin1String("lblArchivo")
            || objetivo == QLatin1String("Label4"))
            ventana.cmdBoton[1]->click();
        QWidget *donde = objetivo.isEmpty() ? &ventana : ventana.findChild<QWidget *>(objetivo);
        QVERIFY(donde && donde->isVisible());
        // A frame's own background: a corner clear of its controls.
        const QPoint punto = objetivo.isEmpty() ? QPoint(20, ventana.height() - 20)
                             : objetivo.startsWith(QLatin1String("frmMarco")) ? QPoint(donde->width() - 6, donde->height() - 4)
                                                                              : donde->rect().center();
        QTest::mouseDClick(donde, Qt::LeftButton, Qt::NoModifier, punto);
        QCOMPARE(programa.Abiertos(), abre ? QStringList{programa.Ini()} : QStringList());
        QVERIFY(MsgBoxSkn::Registrados().isEmpty());
    }

    void SinProgramaParaElIniLoDice_data() { LasDosManerasDePedirElIni(); }

    void SinProgramaParaElIniLoDice()
    {
        QFETCH(bool, porMenu);
        if (!ProgramaDePrueba::HayAbridorDePrueba())
            QSKIP("el abridor de prueba sólo sustituye a xdg-open");
        ProgramaDePrueba programa(m_base->Nombre());
        programa.AbridorSinPrograma();
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        // Prepared before the INI is asked for, because the message box comes up while that
        // request is being handled.
        MsgBoxSkn::PreparaRespuestas({0});
        PideElIni(ventana, porMenu);
        // If the menu did not appear, no request was made, and the checks below would only add
        // misleading failures.
        if (QTest::currentTestFailed())
            return;
        const QList<MsgBoxSkn::Registro> cajas = MsgBoxSkn::Registrados();
        QCOMPARE(cajas.size(), 1);
        QCOMPARE(cajas.first().titulo, QStringLiteral("Editar archivo INI"));
        QVERIFY2(cajas.first().mensaje.startsWith(QStringLiteral("Ningún programa de este equipo abrió el archivo de "
                                                                 "configuración:\r\n")
                                                  + QDir::toNativeSeparators(programa.Ini())),
                 qPrintable(cajas.first().mensaje));
    }

    void ManerasDeCerrar_data()
    {
        QTest::addColumn<QString>("manera");
        QTest::addColumn<int>("respuesta");   // 0 = Enter on the default button
        QTest::addColumn<bool>("pregunta");
        QTest::addColumn<bool>("cierra");
        // Closing from the taskbar asks nothing and closes nothing: the window is minimised and
        // its database stays open.
        QTest::newRow("sistema: se reduce") << "sistema" << 0 << false << false;
        QTest::newRow("imagen, Sí") << "imagen" << int(MsgBoxSkn::Si) << true << true;
        QTest::newRow("imagen, No") << "imagen" << int(MsgBoxSkn::No) << true << false;
        QTest::newRow("imagen, Enter es No") << "imagen" << 0 << true << false;
        QTest::newRow("Alt+F4, Sí") << "altf4" << int(MsgBoxSkn::Si) << true << true;
        QTest::newRow("Alt+F4, No") << "altf4" << int(MsgBoxSkn::No) << true << false;
        QTest::newRow("por código, Sí") << "codigo" << int(MsgBoxSkn::Si) << true << true;
        QTest::newRow("Salir") << "salir" << 0 << false << true;
    }

    void ManerasDeCerrar()
    {
        QFETCH(QString, manera);
        QFETCH(int, respuesta);
        QFETCH(bool, pregunta);
        QFETCH(bool, cierra);
        ProgramaDePrueba programa(m_base->Nombre());
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        // The rows without a question prepare an answer too; it is left unused, since the count of
        // boxes must be zero there.
        MsgBoxSkn::PreparaRespuestas({respuesta});

        if (manera == QLatin1String("sistema")) {
            // What the window system sends when the taskbar closes the window.
            QCloseEvent delSistema;
            // Sent to the native window's object and not to the widget, because that is where a
            // system request comes in. ventana.close(), used in another row, starts from the
            // widget and does lead to the question.
            QCoreApplication::sendEvent(ventana.windowHandle(), &delSistema);
        }
        else if (manera == QLatin1String("imagen"))
            QTest::mouseClick(ventana.CerrarVentana, Qt::LeftButton);
        else if (manera == QLatin1String("altf4"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
        else if (manera == QLatin1String("codigo"))
            ventana.close();
        else
            QTest::mouseClick(ventana.cmdBoton[2], Qt::LeftButton);

        const QList<MsgBoxSkn::Registro> cajas = MsgBoxSkn::Registrados();
        QCOMPARE(cajas.size(), pregunta ? 1 : 0);
        if (pregunta) {
            QCOMPARE(cajas.first().mensaje, QStringLiteral("¿Desea cerrar este programa?"));
            QCOMPARE(cajas.first().titulo, QStringLiteral("Finalizar"));
            QCOMPARE(cajas.first().botones, 36 + 256);
            QVERIFY(!cajas.first().sistema);
        }
        QCOMPARE(ventana.isVisible(), !cierra);
        // The connection shares the window's fate: closed along with it, and still open when the
        // answer was No or the window was minimised.
        QCOMPARE(ventana.cnnBdD.isOpen(), !cierra);
        if (manera == QLatin1String("sistema"))
            QVERIFY(ventana.windowState() & Qt::WindowMinimized);
    }

    void PrimeraActivacionUnaSolaVez()
    {
        ProgramaDePrueba programa(m_base->Nombre());
        const int antes = ConexionesDelPrograma();
        frmInicial ventana;
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));
        const QString conexion = ventana.cnnBdD.connectionName();
        QLabel *cerrar = ventana.CerrarVentana;
        // Showing the window for the first time opens exactly one connection for the program. It
        // is compared with the number from before, so connections left by other tests do not
        // matter.
        QCOMPARE(ConexionesDelPrograma(), antes + 1);

        // Hiding and showing the window activates it a second time. The connection must keep its
        // name and the close label must be the same object, so the set-up done on first activation
        // was not repeated.
        ventana.hide();
        QVERIFY(ProgramaDePrueba::MuestraActiva(ventana));

        QCOMPARE(ventana.cnnBdD.connectionName(), conexion);
        QCOMPARE(ventana.CerrarVentana, cerrar);
        QCOMPARE(ConexionesDelPrograma(), antes + 1);
        // Counting the labels by name would reveal a second one laid over the first, which the
        // pointer comparison alone might miss.
        QCOMPARE(ventana.findChildren<QLabel *>(QStringLiteral("CerrarVentana")).size(), 1);
    }
};

QTEST_MAIN(PruebaMenuPrincipal)
#include "PruebaMenuPrincipal.moc"
