// The window functions: reduction to a bar and back, position persistence, the description window.
#include "ProgramaDePrueba.h"

#include "Modulo.h"
#include "MsgBoxSkn.h"
#include "SoportePruebas.h"
#include "Twips.h"
#include "frmDescripcion.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {
// Frees a window that may already have freed itself. Pending deferred deletes are delivered first;
// if one destroys the window, the QPointer turns null and the final delete does nothing. Deleting
// the raw pointer instead would free it twice.
void Elimina(QWidget *ventana)
{
    QPointer<QWidget> vigilada(ventana);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete vigilada.data();
}
} // namespace

// Qt Test runs initTestCase once before the others and calls a slot ending in _data to fill the
// table for the slot of the same name, which then runs once per row. Each test builds its own
// ProgramaDePrueba before touching a window, and checks results through widget state, the ini
// values or the recorded message boxes.
class PruebaVentanas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SoportePruebas::FijaRegion();
        // An inch is 1440 twips, so the conversion must give exactly the screen's logical dots per
        // inch. The later tests build on this scale: at 96 dpi a pixel is 15 twips.
        QCOMPARE(Twips::APixeles(1440), QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    }

    void ReduceYRestaura()
    {
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        QWidget ventana(nullptr, Qt::FramelessWindowHint);
        ventana.setWindowTitle(QStringLiteral("Exportar-importar ventas   v 1.0.1"));
        ventana.setGeometry(Twips::Rectangulo(1500, 1200, 10935, 8550));
        auto *boton = new QPushButton(&ventana);
        boton->setGeometry(0, 0, 300, Twips::APixeles(420));
        boton->hide();
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        // Read back after the window is exposed, so the comparison after restoring uses the
        // geometry it really had, not the one requested.
        const QRect antes = ventana.geometry();

        Modulo::ReduceVentana(&ventana, boton);

        const int altoPantalla = Twips::DePixeles(ventana.screen()->geometry().height());
        // Twips land on whole pixels: within one pixel.
        QVERIFY(qAbs(Twips::DePixeles(ventana.x()) - 200) < Twips::PorPixel());
        // The bar's bottom edge, not its top, is what sits 500 twips above the bottom of the
        // screen, hence the added height. The tolerance is needed because 200 twips at 96 dpi is
        // 13.33 pixels: landing on pixel 13 reads back as 195.
        QVERIFY(qAbs(Twips::DePixeles(ventana.y() + ventana.height()) - (altoPantalla - 500)) < Twips::PorPixel());
        QCOMPARE(ventana.height(), boton->height());
        QCOMPARE(ventana.width(), boton->width());
        QVERIFY(boton->isVisible());
        QCOMPARE(boton->text(), QStringLiteral("   Exportar-importar ventas   v 1.0.1"));
        // The button's tag carries the old geometry in twips, separated by tabs, in the order
        // width, height, x, y. At 96 dpi the requested 10935 by 8550 window is 729 by 570 pixels,
        // so its size converts back without loss.
        const QStringList tag = boton->property("tag").toString().split(QLatin1Char('\t'));
        QCOMPARE(tag, (QStringList{QString::number(Twips::DePixeles(antes.width())),
                                   QString::number(Twips::DePixeles(antes.height())),
                                   QString::number(Twips::DePixeles(antes.x())),
                                   QString::number(Twips::DePixeles(antes.y()))}));

        Modulo::RestauraVentana(&ventana, boton);
        QCOMPARE(ventana.geometry(), antes);
        QVERIFY(!boton->isVisible());
    }

    void CargaPosicion_data()
    {
        QTest::addColumn<QStringList>("valores");   // Linea, Columna, Ancho, Alto; empty list = no section
        QTest::addColumn<QPoint>("posicion");        // twips
        QTest::addColumn<QSize>("tamano");            // twips; (0, 0) = the design size

        QTest::newRow("completa") << QStringList{"1500", "3000", "6000", "4500"} << QPoint(3000, 1500) << QSize(6000, 4500);
        // An unreadable width discards the position too, although line and column are valid. The
        // next row expects the same when both sizes are missing.
        QTest::newRow("ancho no numérico") << QStringList{"1500", "3000", "ancho", "4500"} << QPoint(0, 0) << QSize();
        QTest::newRow("sin ancho ni alto") << QStringList{"1500", "3000", "", ""} << QPoint(0, 0) << QSize();
        // A zero width is still a number, so the position is applied and only the size stays as
        // designed.
        QTest::newRow("ancho cero") << QStringList{"1500", "3000", "0", "4500"} << QPoint(3000, 1500) << QSize();
        // One line value out of range sends both coordinates to 0, even with a valid column, yet
        // the size is still applied.
        QTest::newRow("línea fuera de rango") << QStringList{"40000", "3000", "6000", "4500"} << QPoint(0, 0)
                                              << QSize(6000, 4500);
        // Only the leading number counts: "1500 twips" is read as 1500.
        QTest::newRow("línea con texto") << QStringList{"1500 twips", "3000", "6000", "4500"} << QPoint(3000, 1500)
                                         << QSize(6000, 4500);
        QTest::newRow("sin sección") << QStringList() << QPoint(0, 0) << QSize();
    }

    void CargaPosicion()
    {
        QFETCH(QStringList, valores);
        QFETCH(QPoint, posicion);
        QFETCH(QSize, tamano);
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        const QStringList claves = {"Linea", "Columna", "Ancho", "Alto"};
        // Empty values are not written, so the row without width and height tests absent keys
        // rather than blank ones.
        for (int i = 0; i < valores.size(); ++i)
            if (!valores.at(i).isEmpty())
                programa.EscribeIni(QStringLiteral("frmPrueba"), claves.at(i), valores.at(i));
        if (!valores.isEmpty())
            programa.EscribeIni(QStringLiteral("frmPrueba"), QStringLiteral("Ventana"), QStringLiteral("Prueba"));

        QWidget ventana;
        ventana.setObjectName(QStringLiteral("frmPrueba"));
        const QSize diseno(Twips::APixeles(5000), Twips::APixeles(3000));
        ventana.resize(diseno);
        // A starting point no row expects, so a result of (0, 0) proves that CargaPosicion moved
        // the window.
        ventana.move(77, 55);
        Modulo::CargaPosicion(&ventana, true);

        QCOMPARE(ventana.pos(), QPoint(Twips::APixeles(posicion.x()), Twips::APixeles(posicion.y())));
        // A default QSize is invalid and counts as empty, which is how rows ask for the design
        // size.
        QCOMPARE(ventana.size(), tamano.isEmpty() ? diseno : QSize(Twips::APixeles(tamano.width()), Twips::APixeles(tamano.height())));
    }

    void GuardaPosicionEnLaSeccionDeLaVentana_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("seccion");
        QTest::newRow("sin tag: el nombre") << QString() << QStringLiteral("frmPrueba");
        QTest::newRow("tag en blanco: el nombre") << QStringLiteral("   ") << QStringLiteral("frmPrueba");
        QTest::newRow("con tag") << QStringLiteral("Otra") << QStringLiteral("Otra");
    }

    void GuardaPosicionEnLaSeccionDeLaVentana()
    {
        QFETCH(QString, tag);
        QFETCH(QString, seccion);
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        QWidget ventana;
        // The spaces around the name must not reach the ini section: the rows without a usable tag
        // expect plain "frmPrueba".
        ventana.setObjectName(QStringLiteral(" frmPrueba "));
        ventana.setProperty("tag", tag);
        ventana.setWindowTitle(QStringLiteral("Título"));
        ventana.setGeometry(Twips::Rectangulo(1200, 900, 6000, 4500));

        Modulo::GuardaPosicion(&ventana, true);

        QCOMPARE(programa.LeeIni(seccion, QStringLiteral("Ventana")), QStringLiteral("Título"));
        QCOMPARE(programa.LeeIni(seccion, QStringLiteral("Linea")), QString::number(Twips::DePixeles(ventana.y())));
        QCOMPARE(programa.LeeIni(seccion, QStringLiteral("Columna")), QString::number(Twips::DePixeles(ventana.x())));
        // Literal values work here because 6000 and 4500 twips are whole pixels at 96 dpi, 400 and
        // 300, and survive the round trip.
        QCOMPARE(programa.LeeIni(seccion, QStringLiteral("Ancho")), QStringLiteral("6000"));
        QCOMPARE(programa.LeeIni(seccion, QStringLiteral("Alto")), QStringLiteral("4500"));
    }

    void DescripcionSinArchivo()
    {
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        QFile::remove(programa.Txt());
        QPointer<frmDescripcion> ventana = new frmDescripcion;

        ventana->Muestra();

        const QList<MsgBoxSkn::Registro> cajas = MsgBoxSkn::Registrados();
        QCOMPARE(cajas.size(), 1);
        QCOMPARE(cajas.first().mensaje, QStringLiteral("No existe el archivo de ayuda"));
        QCOMPARE(cajas.first().titulo, QStringLiteral("Error"));
        QCOMPARE(cajas.first().botones, 16);
        QVERIFY(cajas.first().sistema);
        // Deferred deletes wait for the event loop, so they are forced here. The test never
        // deletes the window itself: with no file to show, Muestra must leave it to be destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ventana.isNull());
    }

    void DescripcionTextoSinInterpretar()
    {
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        // Holds both HTML and RTF marks. If the control interpreted either, toPlainText would no
        // longer return the same string.
        const QString texto = QStringLiteral("<b>No es negrita</b>\n{\\rtf1 tampoco}\nAcentos: áéíóú ñ");
        programa.EscribeDescripcion(texto);
        auto *ventana = new frmDescripcion;

        ventana->Muestra();

        QVERIFY(MsgBoxSkn::Registrados().isEmpty());
        QVERIFY(ventana->isVisible());
        QCOMPARE(ventana->windowTitle(), QStringLiteral("Descripción del programa"));
        QCOMPARE(ventana->rtbTexto->toPlainText(), texto);
        QVERIFY(ventana->rtbTexto->isReadOnly());
        ventana->close();
        Elimina(ventana);
    }

    void DescripcionRecuperaTamanoYPosicion()
    {
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        auto *primera = new frmDescripcion;
        primera->Muestra();
        QVERIFY(QTest::qWaitForWindowExposed(primera));
        primera->move(Twips::APixeles(1800), Twips::APixeles(1200));
        primera->resize(Twips::APixeles(7500), Twips::APixeles(5250));
        const QPoint posicion = primera->pos();
        const QSize tamano = primera->size();
        primera->close();
        Elimina(primera);
        // Read after closing, since it is the close that must store the geometry; 7500 twips is
        // 500 pixels at 96 dpi.
        QCOMPARE(programa.LeeIni(QStringLiteral("frmDescripcion"), QStringLiteral("Ancho")), QStringLiteral("7500"));
        QCOMPARE(programa.LeeIni(QStringLiteral("frmDescripcion"), QStringLiteral("Ventana")),
                 QStringLiteral("Descripción del programa"));

        auto *segunda = new frmDescripcion;
        // Checked before Muestra: the constructor alone must restore the saved geometry. The size
        // is compared again once exposed, to catch a change made while showing.
        QCOMPARE(segunda->pos(), posicion);
        QCOMPARE(segunda->size(), tamano);
        segunda->Muestra();
        QVERIFY(QTest::qWaitForWindowExposed(segunda));
        QCOMPARE(segunda->size(), tamano);
        segunda->close();
        Elimina(segunda);
    }

    void DescripcionCargadaSinMostrarGuardaAlCerrar()
    {
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        auto *ventana = new frmDescripcion;
        // Closing must store all five keys even though Muestra was never called.
        ventana->close();
        Elimina(ventana);
        for (const char *clave : {"Ventana", "Linea", "Columna", "Ancho", "Alto"})
            QVERIFY2(!programa.LeeIni(QStringLiteral("frmDescripcion"), QString::fromLatin1(clave)).isEmpty(), clave);
    }

    void DescripcionMuyPequenaSinTamanosNegativos()
    {
        ProgramaDePrueba programa(QStringLiteral("sin_base"));
        auto *ventana = new frmDescripcion;
        ventana->Muestra();
        ventana->resize(1, 1);
        // Lets pending resize events reach the window before the text box is measured.
        QCoreApplication::processEvents();
        QVERIFY(ventana->rtbTexto->width() >= 0);
        QVERIFY(ventana->rtbTexto->height() >= 0);
        ventana->close();
        Elimina(ventana);
    }
};

QTEST_MAIN(PruebaVentanas)
#include "PruebaVentanas.moc"
