/*
 * Shows message boxes described by a numeric code, in the program's skin or as Qt's own box, and
 * returns the number of the chosen answer. The lowest four bits of the code select the buttons,
 * the next four the icon, and bits 8 and 9 the default button. Muestra and MuestraSistema share
 * the helpers for buttons, default and closing, so a code means the same in both. After
 * PreparaRespuestas neither opens a box: RespuestaDePrueba records the request and answers from a
 * queue, until Limpia.
 */
#include "MsgBoxSkn.h"

#include "DialogoSkn.h"
#include "EtiquetaTexto.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

struct Boton
{
    QString texto;
    int respuesta;
};

// The buttons of a code (its lowest four bits), in order.
QList<Boton> BotonesDe(int codigo)
{
    const Boton aceptar{QStringLiteral("Aceptar"), 1}, cancelar{QStringLiteral("Cancelar"), 2},
        anular{QStringLiteral("Anular"), 3}, reintentar{QStringLiteral("Reintentar"), 4},
        omitir{QStringLiteral("Omitir"), 5}, si{QStringLiteral("Sí"), MsgBoxSkn::Si}, no{QStringLiteral("No"), MsgBoxSkn::No};
    // Codes without a case of their own fall to Aceptar alone. The list is thus never empty, which
    // the default index and last() rely on.
    switch (codigo & 0x0F) {
    case 1: return {aceptar, cancelar};
    case 2: return {anular, reintentar, omitir};
    case 3: return {si, no, cancelar};
    case 4: return {si, no};
    case 5: return {reintentar, cancelar};
    default: return {aceptar};
    }
}

int IndicePorDefecto(int codigo, int cuantos)
{
    // Code 260 is 256 + 4: Sí and No, with index 1, so No is the default. Code 772 asks for index
    // 3 and is held to 1, the last of its two buttons.
    return qBound(0, (codigo >> 8) & 0x03, cuantos - 1);
}

// What closing the box without a button means: Cancel where there is one, else the last button.
int RespuestaAlCerrar(const QList<Boton> &botones)
{
    // Code 3 closes as Cancelar (2), code 4 as No, code 2 as Omitir (5) and code 0 as Aceptar (1).
    for (const Boton &b : botones)
        if (b.respuesta == 2)
            return 2;
    return botones.last().respuesta;
}

QStyle::StandardPixmap IconoDe(int codigo)
{
    // Code 52 is 48 + 4, so it shows the warning icon. SP_CustomBase serves as "no icon", and
    // CajaSkn tests for it.
    switch (codigo & 0xF0) {
    case 16: return QStyle::SP_MessageBoxCritical;
    case 32: return QStyle::SP_MessageBoxQuestion;
    case 48: return QStyle::SP_MessageBoxWarning;
    case 64: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_CustomBase;
    }
}

QWidget *Dueno(QWidget *dueno)
{
    return dueno ? dueno->window() : QApplication::activeWindow();
}

struct Prueba
{
    // Kept apart from the queue so that test mode goes on after the last answer is used.
    bool activa = false;
    QList<int> respuestas;
    QList<MsgBoxSkn::Registro> registros;
};
Prueba &EstadoPrueba()
{
    static Prueba prueba;
    return prueba;
}

// Under test: records the box and answers from the queue; 0 (or an empty queue) is Enter.
int RespuestaDePrueba(const QString &mensaje, int botones, const QString &titulo, bool sistema, int opcion)
{
    Prueba &prueba = EstadoPrueba();
    prueba.registros.append({mensaje, titulo, botones, sistema, opcion});
    // A queued answer other than 0 is returned as it is, without checking that the box has such a
    // button.
    const int respuesta = prueba.respuestas.isEmpty() ? 0 : prueba.respuestas.takeFirst();
    if (respuesta != 0)
        return respuesta;
    const QList<Boton> lista = BotonesDe(botones);
    return lista.at(IndicePorDefecto(botones, static_cast<int>(lista.size()))).respuesta;
}

// The skinned box: the title strip and border of the main window, the program's buttons.
class CajaSkn : public DialogoSkn
{
public:
    CajaSkn(QWidget *dueno, const QString &mensaje, int botones, const QString &titulo)
        : DialogoSkn(dueno, titulo)
        , m_botones(BotonesDe(botones))
    {
        setObjectName(QStringLiteral("MsgBoxSkn"));
        auto *principal = new QVBoxLayout(this);
        // The layout knows nothing of the painted title strip, so the top margin has to clear it.
        principal->setContentsMargins(18, AltoTitulo() + 14, 18, 14);
        principal->setSpacing(14);

        auto *cuerpo = new QHBoxLayout;
        cuerpo->setSpacing(14);
        const QStyle::StandardPixmap icono = IconoDe(botones);
        if (icono != QStyle::SP_CustomBase) {
            auto *imagen = new QLabel(this);
            imagen->setObjectName(QStringLiteral("icono"));
            imagen->setPixmap(style()->standardIcon(icono).pixmap(40, 40));
            imagen->setAlignment(Qt::AlignTop);
            cuerpo->addWidget(imagen, 0, Qt::AlignTop);
        }
        auto *texto = new QLabel(EtiquetaTexto::LineasVisibles(mensaje), this);
        texto->setObjectName(QStringLiteral("mensaje"));
        // Plain text keeps a message containing "<" or "&lt;" from being read as markup.
        texto->setTextFormat(Qt::PlainText);
        texto->setWordWrap(true);
        texto->setMinimumWidth(260);
        texto->setMaximumWidth(560);
        texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cuerpo->addWidget(texto, 1);
        principal->addLayout(cuerpo);

        auto *fila = new QHBoxLayout;
        fila->addStretch(1);
        const int porDefecto = IndicePorDefecto(botones, static_cast<int>(m_botones.size()));
        for (int i = 0; i < m_botones.size(); ++i) {
            auto *boton = new QPushButton(m_botones.at(i).texto, this);
            boton->setObjectName(QStringLiteral("boton%1").arg(i));
            boton->setMinimumWidth(96);
            boton->setMinimumHeight(28);
            const int respuesta = m_botones.at(i).respuesta;
            // The answer is captured by value because the click comes after the loop has ended.
            // done() makes it the result of exec().
            QObject::connect(boton, &QPushButton::clicked, this, [this, respuesta] { done(respuesta); });
            fila->addWidget(boton);
            if (i == porDefecto) {
                boton->setDefault(true);
                // Set in every box, since the index is held within a list that is never empty;
                // Enfoca uses the pointer unchecked.
                m_porDefecto = boton;
            }
        }
        fila->addStretch(1);
        principal->addLayout(fila);
    }

    void Enfoca() { m_porDefecto->setFocus(Qt::OtherFocusReason); }

protected:
    void showEvent(QShowEvent *evento) override
    {
        QDialog::showEvent(evento);
        // Puts the focus on the default button each time the box is shown, so the space bar
        // answers it as Enter does.
        Enfoca();
    }

    // Escape and closing the window both end here. QDialog's own version would return 0, which is
    // no button's answer.
    void reject() override { done(RespuestaAlCerrar(m_botones)); }

private:
    QList<Boton> m_botones;
    QPushButton *m_porDefecto = nullptr;
};

QMessageBox::Icon IconoSistema(int codigo)
{
    // Same codes as IconoDe; keep the two in step so that both kinds of box show the same icon.
    switch (codigo & 0xF0) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

int MsgBoxSkn::Muestra(QWidget *dueno, const QString &mensaje, int botones, const QString &titulo, int opcion)
{
    // Tested before any widget is built, so no window appears under test.
    if (EnPrueba())
        return RespuestaDePrueba(mensaje, botones, titulo, false, opcion);
    CajaSkn caja(dueno, mensaje, botones, titulo);
    return caja.exec();
}

int MsgBoxSkn::MuestraSistema(QWidget *dueno, const QString &mensaje, int botones, const QString &titulo)
{
    if (EnPrueba())
        return RespuestaDePrueba(mensaje, botones, titulo, true, 0);
    QMessageBox caja(IconoSistema(botones), titulo, EtiquetaTexto::LineasVisibles(mensaje), QMessageBox::NoButton, Dueno(dueno));
    caja.setTextFormat(Qt::PlainText);
    const QList<Boton> lista = BotonesDe(botones);
    QList<QPushButton *> creados;
    for (const Boton &b : lista) {
        // Qt may arrange the buttons by role and platform, so their order on screen can differ
        // from the list. `creados` keeps the list's order, and the code below matches buttons to
        // answers by index.
        const QMessageBox::ButtonRole papel = b.respuesta == 2 ? QMessageBox::RejectRole
                                              : b.respuesta == No ? QMessageBox::NoRole
                                                                  : QMessageBox::AcceptRole;
        creados.append(caja.addButton(b.texto, papel));
    }
    caja.setDefaultButton(creados.at(IndicePorDefecto(botones, static_cast<int>(creados.size()))));
    // Set by hand because Qt finds an escape button by itself only in some cases; Anular,
    // Reintentar and Omitir all have the accept role, which gives it none.
    for (int i = 0; i < lista.size(); ++i)
        if (lista.at(i).respuesta == RespuestaAlCerrar(lista))
            caja.setEscapeButton(creados.at(i));
    caja.exec();
    // With added buttons the value of exec() is not an answer number, so the clicked button is
    // looked up. If there is none, indexOf gives -1 and the closing answer is used.
    const int elegido = static_cast<int>(creados.indexOf(qobject_cast<QPushButton *>(caja.clickedButton())));
    return elegido >= 0 ? lista.at(elegido).respuesta : RespuestaAlCerrar(lista);
}

void MsgBoxSkn::PreparaRespuestas(const QList<int> &respuestas)
{
    Prueba &prueba = EstadoPrueba();
    prueba.activa = true;
    // Adds behind answers still waiting. An empty list just turns test mode on, and each box then
    // takes its default button.
    prueba.respuestas += respuestas;
}

QList<MsgBoxSkn::Registro> MsgBoxSkn::Registrados() { return EstadoPrueba().registros; }

// Clears the queue and the record and ends test mode, so the next call opens a real box.
void MsgBoxSkn::Limpia() { EstadoPrueba() = Prueba(); }

bool MsgBoxSkn::EnPrueba() { return EstadoPrueba().activa; }
