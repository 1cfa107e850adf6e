/*
 * Holds the state and helpers that the windows share: component objects, file paths, the main
 * window pointer, message boxes and window geometry. The state sits in function-local statics,
 * built on first use and handed out by reference, so the paths can be assigned through their
 * functions. GuardaPosicion and CargaPosicion carry a window's place through the INI section that
 * Seccion picks, while ReduceVentana and RestauraVentana carry it through a button's tag.
 * Positions are stored in twips and converted back to pixels when applied.
 */
#include "Modulo.h"

#include "Configuracion.h"
#include "DeArchivos.h"
#include "DeControles.h"
#include "MsgBoxSkn.h"
#include "Twips.h"
#include "frmInicial.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <limits>
#include <new>

namespace Modulo {

namespace {
const char *const propiedadTag = "tag";

// Returns the pointer by reference so that FijaVentanaPrincipal can assign through it.
frmInicial *&Principal()
{
    static frmInicial *ventana = nullptr;
    return ventana;
}

// The leading number of a text with "." as the decimal point; 0 when there is none.
double ValorInicial(const QString &texto)
{
    const QString limpio = texto.trimmed();
    qsizetype fin = 0;
    if (fin < limpio.size() && (limpio.at(fin) == QLatin1Char('-') || limpio.at(fin) == QLatin1Char('+')))
        ++fin;
    bool punto = false;
    // Stops at a second point or at the first character that is not a digit, so "12.5.3" gives
    // 12.5.
    while (fin < limpio.size() && (limpio.at(fin).isDigit() || (!punto && limpio.at(fin) == QLatin1Char('.')))) {
        punto = punto || limpio.at(fin) == QLatin1Char('.');
        ++fin;
    }
    bool ok = false;
    const double valor = limpio.left(fin).toDouble(&ok);
    return ok ? valor : 0.0;
}

// A strict conversion to a 16-bit whole number: empty, non-numeric or out of range fails.
bool EnteroCorto(const QString &texto, qint16 *valor)
{
    bool ok = false;
    // The user's locale is tried first and the plain format with a point second, so a number
    // written either way converts.
    double numero = QLocale().toDouble(texto.trimmed(), &ok);
    if (!ok)
        numero = texto.trimmed().toDouble(&ok);
    // The half-unit margin matches the rounding: 32767.4 becomes 32767 and passes, while 32767.5
    // would become 32768 and fails.
    if (!ok || numero < std::numeric_limits<qint16>::min() - 0.5 || numero >= std::numeric_limits<qint16>::max() + 0.5)
        return false;
    *valor = static_cast<qint16>(qRound(numero));
    return true;
}

// rqVal of the text as a 16-bit whole number; out of range fails.
bool EnteroCortoRegional(const QString &texto, qint16 *valor)
{
    const double numero = libRQCM::rqVal(texto);
    if (numero < std::numeric_limits<qint16>::min() - 0.5 || numero >= std::numeric_limits<qint16>::max() + 0.5)
        return false;
    *valor = static_cast<qint16>(qRound(numero));
    return true;
}

// The window's tag wins over its object name. With both blank the result is empty, and the callers
// then leave the INI alone.
QString Seccion(const QWidget *frm)
{
    const QString tag = SinNulos(frm->property(propiedadTag).toString());
    return tag.trimmed().isEmpty() ? frm->objectName().trimmed() : tag;
}

int AltoPantallaTwips(const QWidget *frm)
{
    // A window without a screen is measured against the primary one; with no screen at all the
    // height is 0.
    const QScreen *pantalla = frm->screen() ? frm->screen() : QGuiApplication::primaryScreen();
    return pantalla ? Twips::DePixeles(pantalla->geometry().height()) : 0;
}
} // namespace

Componentes &Objetos()
{
    static Componentes objetos;
    return objetos;
}

QString &stArchivoIni()
{
    static QString ruta;
    return ruta;
}

QString &stArchivoTxt()
{
    static QString ruta;
    return ruta;
}

frmInicial *VentanaPrincipal() { return Principal(); }

void FijaVentanaPrincipal(frmInicial *ventana) { Principal() = ventana; }

int MuestraMensaje(const QString &stMensaje, int lBotones, const QString &stTitulo, const QString &stAyuda,
                   int lContexto, int byOpcion)
{
    Q_UNUSED(stAyuda)
    Q_UNUSED(lContexto)
    int numero = 0;
    QString descripcion;
    try {
        QWidget *dueno = VentanaPrincipal();
        return static_cast<quint8>(MsgBoxSkn::Muestra(dueno, stMensaje, lBotones, stTitulo, byOpcion));
    } catch (const std::bad_alloc &) {
        numero = 7;
        descripcion = QStringLiteral("No hay memoria suficiente");
    } catch (const std::exception &fallo) {
        numero = 5;
        descripcion = QString::fromLocal8Bit(fallo.what());
    }
    // Reached only after an exception. It passes no owner, so this last notice does not depend on
    // the main window.
    MsgBoxSkn::MuestraSistema(nullptr, QStringLiteral("Error %1, %2").arg(numero).arg(descripcion), 16,
                              QStringLiteral("Error"));
    return 0;
}

bool Confirma(const QString &stMensaje, const QString &stTitulo, bool bNoPorDefecto)
{
    // The flags are 36, or 36 + 256 = 292 when No is to be the default. Only the answer Si gives
    // true.
    const int lBotones = 36 + (bNoPorDefecto ? 256 : 0);
    return MuestraMensaje(stMensaje, lBotones, stTitulo, QString(), 0, 0) == MsgBoxSkn::Si;
}

void Repinta(bool forzar)
{
    static QElapsedTimer reloj;
    // Calls within 30 ms of the last drawing return at once; the first call finds the clock not
    // yet started and goes on.
    if (!forzar && reloj.isValid() && reloj.elapsed() < 30)
        return;
    reloj.start();
    // Clicks and keys stay queued, so the user cannot start another action in the middle of the
    // work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void AbreIni()
{
    if (!DeArchivos::AbreDocumento(stArchivoIni()))
        MuestraMensaje(TextoSinProgramaIni(stArchivoIni()), 64, QStringLiteral("Editar archivo INI"));
}

void ReduceVentana(QWidget *frm, QPushButton *ctl)
{
    // Taken before the window shrinks. RestauraVentana reads the four parts by position, so their
    // order of width, height, x and y must match there.
    const QRect antes = frm->geometry();
    ctl->setProperty(propiedadTag, QStringList{QString::number(Twips::DePixeles(antes.width())),
                                              QString::number(Twips::DePixeles(antes.height())),
                                              QString::number(Twips::DePixeles(antes.x())),
                                              QString::number(Twips::DePixeles(antes.y()))}
                                       .join(QLatin1Char('\t')));
    const int altoTwips = Twips::DePixeles(ctl->height());
    // With a screen of 16200 twips and a button of 450, the top is 16200 - 450 - 500 = 15250.
    const int arribaTwips = AltoPantallaTwips(frm) - altoTwips - 500;
    ctl->show();
    ctl->raise();
    ctl->setText(QStringLiteral("   ") + frm->windowTitle());
    // The caption measured in the button's font, as the window would draw it at that size.
    QFont medida = frm->font();
    medida.setPointSizeF(ctl->font().pointSizeF());
    // The extra 800 twips leave room around the caption.
    const int anchoTwips = Twips::DePixeles(QFontMetrics(medida).horizontalAdvance(ctl->text())) + 800;
    ctl->resize(Twips::APixeles(anchoTwips), ctl->height());
    frm->setGeometry(Twips::APixeles(200), Twips::APixeles(arribaTwips), ctl->width(), ctl->height());
}

void RestauraVentana(QWidget *frm, QPushButton *ctl)
{
    ctl->hide();
    // A tag of 6000, 4500, 300 and 150 gives a window of 6000 by 4500 twips at x 300, y 150. A
    // missing or unreadable part counts as 0.
    const QStringList partes = ctl->property(propiedadTag).toString().split(QLatin1Char('\t'));
    auto parte = [&partes](int i) { return i < partes.size() ? qRound(ValorInicial(partes.at(i))) : 0; };
    frm->setGeometry(Twips::APixeles(parte(2)), Twips::APixeles(parte(3)), Twips::APixeles(parte(0)),
                     Twips::APixeles(parte(1)));
}

bool ArrastraVentana(int nBoton, QWidget *ventana)
{
    if (nBoton != 1)
        return false;
    return DeControles::MoverVentana(ventana);
}

QString SinNulos(const QString &texto)
{
    // Turns a null string into an empty one that is not null.
    return texto.isNull() ? QStringLiteral("") : texto;
}

void GuardaPosicion(QWidget *frm, bool bTamano)
{
    const QString seccion = Seccion(frm);
    if (seccion.isEmpty())
        return;
    const libRQCM &lib = Objetos().libRQCM;
    const QString &ini = stArchivoIni();
    lib.EscribeIni(seccion, QStringLiteral("Ventana"), frm->windowTitle(), ini);
    // y() and x() include the window frame, as move() in CargaPosicion expects; width() and
    // height() leave it out, as resize() does.
    lib.EscribeIni(seccion, QStringLiteral("Linea"), QString::number(Twips::DePixeles(frm->y())), ini);
    lib.EscribeIni(seccion, QStringLiteral("Columna"), QString::number(Twips::DePixeles(frm->x())), ini);
    if (bTamano) {
        lib.EscribeIni(seccion, QStringLiteral("Ancho"), QString::number(Twips::DePixeles(frm->width())), ini);
        lib.EscribeIni(seccion, QStringLiteral("Alto"), QString::number(Twips::DePixeles(frm->height())), ini);
    }
}

void CargaPosicion(QWidget *frm, bool bTamano)
{
    qint16 arriba = 0, izquierda = 0, ancho = 0, alto = 0;
    const QString seccion = Seccion(frm);
    if (!seccion.isEmpty()) {
        const libRQCM &lib = Objetos().libRQCM;
        const QString &ini = stArchivoIni();
        // A value that does not convert puts the window at the top-left corner.
        bool bien = EnteroCortoRegional(lib.LeeIni(seccion, QStringLiteral("Linea"), ini), &arriba);
        // The call stands to the left of && so that it runs even after a bad "Linea".
        bien = EnteroCortoRegional(lib.LeeIni(seccion, QStringLiteral("Columna"), ini), &izquierda) && bien;
        if (bTamano) {
            // A size that does not convert stays 0, which skips the resize below, and it also
            // sends the window to the corner.
            if (!EnteroCorto(lib.LeeIni(seccion, QStringLiteral("Ancho"), ini), &ancho))
                bien = false;
            if (!EnteroCorto(lib.LeeIni(seccion, QStringLiteral("Alto"), ini), &alto))
                bien = false;
        }
        if (!bien)
            arriba = izquierda = 0;
    }
    // A window without a section is moved as well, to 0, 0.
    frm->move(Twips::APixeles(izquierda), Twips::APixeles(arriba));
    if (bTamano && ancho > 0 && alto > 0)
        frm->resize(Twips::APixeles(ancho), Twips::APixeles(alto));
}

} // namespace Modulo
