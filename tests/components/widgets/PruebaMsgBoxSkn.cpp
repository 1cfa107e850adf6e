// The message boxes as the user meets them: captions, icon, default button, Enter and Escape.
#include "MsgBoxSkn.h"

#include "SoportePruebas.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Shows message boxes through MsgBoxSkn and answers them with a key, as a user would. Both ways of
// showing a box block until it closes, so Teclas first calls AlAparecer, which leaves a timer
// behind; the timer fires inside the box's own event loop, notes what the box shows in a Visto and
// presses the key. Only then does the call return, and the answer and the notes are compared with
// the data row.
struct Visto
{
    QStringList botones;
    QString mensaje;
    bool icono = false;
};

// Once the modal box is up: what it shows, then the key.
void AlAparecer(Qt::Key tecla, Visto *visto)
{
    // The lambda keeps only the pointer, so the Visto must outlive the box; in Teclas it is a
    // local that does.
    QTimer::singleShot(0, [tecla, visto] {
        QWidget *caja = QApplication::activeModalWidget();
        QVERIFY(caja);
        for (QPushButton *boton : caja->findChildren<QPushButton *>())
            if (boton->isVisible())
                visto->botones << boton->text();
        // The skinned box is recognised by its label named "mensaje"; the system one is a
        // QMessageBox and is asked for its text directly.
        if (auto *mensaje = caja->findChild<QLabel *>(QStringLiteral("mensaje")))
            visto->mensaje = mensaje->text();
        else if (auto *sistema = qobject_cast<QMessageBox *>(caja))
            visto->mensaje = sistema->text();
        auto *icono = caja->findChild<QLabel *>(QStringLiteral("icono"));
        visto->icono = icono && !icono->pixmap().isNull();
        // For a QMessageBox this replaces the result of the label search above, because its icon
        // is a property of the box.
        if (auto *sistema = qobject_cast<QMessageBox *>(caja))
            visto->icono = sistema->icon() != QMessageBox::NoIcon;
        // The key goes to the widget with the focus, so Enter acts on the button the box really
        // chose as default.
        QTest::keyClick(caja->focusWidget() ? caja->focusWidget() : caja, tecla);
    });
}
} // namespace

class PruebaMsgBoxSkn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SoportePruebas::FijaRegion();
        MsgBoxSkn::Limpia();
    }

    void Teclas_data()
    {
        QTest::addColumn<bool>("sistema");
        QTest::addColumn<int>("botones");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<bool>("icono");
        const QStringList siNo = {QStringLiteral("Sí"), QStringLiteral("No")};
        for (const bool sistema : {false, true}) {
            const char *caja = sistema ? "sistema" : "con piel";
            QTest::addRow("%s: Sí/No, Enter", caja) << sistema << 36 << int(Qt::Key_Return) << 6 << siNo << true;
            // 292 is 36 plus 256. The captions stay the same, but Enter now answers 7 instead of
            // 6, so the added part moves the default button to No.
            QTest::addRow("%s: Sí/No con No por defecto, Enter", caja) << sistema << 292 << int(Qt::Key_Return) << 7 << siNo << true;
            QTest::addRow("%s: Aceptar, Enter", caja) << sistema << 64 << int(Qt::Key_Return) << 1
                                                      << QStringList{QStringLiteral("Aceptar")} << true;
            // Code 0 shows the same single button and gives the same answer as 64 but no icon, so
            // a missing icon is checked as well as a present one.
            QTest::addRow("%s: sin icono", caja) << sistema << 0 << int(Qt::Key_Return) << 1
                                                 << QStringList{QStringLiteral("Aceptar")} << false;
        }
        QTest::newRow("con piel: Escape es No") << false << 36 << int(Qt::Key_Escape) << 7 << siNo << true;
    }

    void Teclas()
    {
        QFETCH(bool, sistema);
        QFETCH(int, botones);
        QFETCH(int, tecla);
        QFETCH(int, respuesta);
        QFETCH(QStringList, titulos);
        QFETCH(bool, icono);
        Visto visto;
        AlAparecer(Qt::Key(tecla), &visto);

        const QString mensaje = QStringLiteral("Primera línea\rSegunda <b>línea</b>");
        const int obtenida = sistema ? MsgBoxSkn::MuestraSistema(nullptr, mensaje, botones, QStringLiteral("Título"))
                                     : MsgBoxSkn::Muestra(nullptr, mensaje, botones, QStringLiteral("Título"));

        QCOMPARE(obtenida, respuesta);
        QCOMPARE(visto.botones, titulos);
        QCOMPARE(visto.icono, icono);
        // The carriage return arrives as a line feed, and the tags come back as typed, neither
        // removed nor escaped.
        QCOMPARE(visto.mensaje, QStringLiteral("Primera línea\nSegunda <b>línea</b>"));
        QVERIFY(MsgBoxSkn::Registrados().isEmpty());
    }
};

QTEST_MAIN(PruebaMsgBoxSkn)
#include "PruebaMsgBoxSkn.moc"
