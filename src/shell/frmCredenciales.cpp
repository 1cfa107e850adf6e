/*
 * Builds the dialog that asks for the server's user and password, and runs it through Pide, which
 * copies the fields out only on acceptance. A state shared by the whole process can take the
 * user's place: after PreparaRespuestas, Pide schedules Contesta, which records what is shown,
 * writes in the next answer and presses a button. Limpia ends that mode.
 */
#include "frmCredenciales.h"

#include "EtiquetaTexto.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
struct Prueba
{
    // Kept apart from the list of answers, because an exhausted list must still cancel dialogs
    // instead of waiting for a user.
    bool activa = false;
    QList<frmCredenciales::Respuesta> respuestas;
    QList<frmCredenciales::Registro> registros;
};
Prueba &EstadoPrueba()
{
    static Prueba prueba;
    return prueba;
}
} // namespace

frmCredenciales::frmCredenciales(QWidget *dueno, const QString &motivo, const QString &usuario)
    : DialogoSkn(dueno, QStringLiteral("Usuario y contraseña del servidor"))
{
    setObjectName(QStringLiteral("frmCredenciales"));
    auto *principal = new QVBoxLayout(this);
    // The title's height is added to the top margin so that the contents start below it.
    principal->setContentsMargins(18, AltoTitulo() + 14, 18, 14);
    principal->setSpacing(12);

    lblMotivo = new QLabel(EtiquetaTexto::LineasVisibles(motivo), this);
    lblMotivo->setObjectName(QStringLiteral("lblMotivo"));
    // The reason can carry a server's error text; as plain text, a "<" in it is not taken for
    // markup.
    lblMotivo->setTextFormat(Qt::PlainText);
    lblMotivo->setWordWrap(true);
    lblMotivo->setMinimumWidth(360);
    lblMotivo->setMaximumWidth(560);
    lblMotivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    principal->addWidget(lblMotivo);
    auto *indicacion = new QLabel(QStringLiteral("Escriba el usuario y la contraseña del servidor. Se guardan "
                                                 "cifrados en el archivo de conexión de Nodrix Central, para "
                                                 "todos los usuarios de esta instalación."),
                                  this);
    indicacion->setWordWrap(true);
    principal->addWidget(indicacion);

    auto *campos = new QFormLayout;
    txtUsuario = new QLineEdit(usuario, this);
    txtUsuario->setObjectName(QStringLiteral("txtUsuario"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    campos->addRow(QStringLiteral("&Usuario:"), txtUsuario);
    campos->addRow(QStringLiteral("&Contraseña:"), txtPassword);
    principal->addLayout(campos);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    cmdAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setDefault(true);
    cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    for (QPushButton *boton : {cmdAceptar, cmdCancelar}) {
        boton->setMinimumWidth(96);
        boton->setMinimumHeight(28);
        botones->addWidget(boton);
    }
    botones->addStretch(1);
    principal->addLayout(botones);

    // A blank user is no user.
    auto habilita = [this] { cmdAceptar->setEnabled(!txtUsuario->text().trimmed().isEmpty()); };
    connect(txtUsuario, &QLineEdit::textChanged, this, habilita);
    // Run once by hand, since the initial text was set before the signal was connected.
    habilita();
    connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    (usuario.trimmed().isEmpty() ? txtUsuario : txtPassword)->setFocus(Qt::OtherFocusReason);
}

bool frmCredenciales::Pide(QWidget *dueno, const QString &motivo, QString *usuario, QString *password)
{
    frmCredenciales dialogo(dueno, motivo, *usuario);
    // The zero timer fires once exec() runs its event loop, so the answer reaches a dialog already
    // open.
    if (EstadoPrueba().activa)
        QTimer::singleShot(0, &dialogo, [&dialogo] { dialogo.Contesta(); });
    // On a cancel the caller's user and password stay as they were.
    const bool aceptado = dialogo.exec() == QDialog::Accepted;
    if (aceptado) {
        *usuario = dialogo.txtUsuario->text().trimmed();
        *password = dialogo.txtPassword->text();
    }
    return aceptado;
}

void frmCredenciales::Contesta()
{
    Prueba &prueba = EstadoPrueba();
    // Recorded before the answer is written in, so it holds what the user would have found.
    prueba.registros.append({lblMotivo->text(), txtUsuario->text(), txtPassword->echoMode() == QLineEdit::Password});
    if (prueba.respuestas.isEmpty()) {
        cmdCancelar->click();
        return;
    }
    const Respuesta respuesta = prueba.respuestas.takeFirst();
    // Changing the user also enables or disables Aceptar. An answer to be accepted therefore needs
    // a user that is not blank, as click() does nothing on a disabled button.
    txtUsuario->setText(respuesta.usuario);
    txtPassword->setText(respuesta.password);
    (respuesta.aceptar ? cmdAceptar : cmdCancelar)->click();
}

void frmCredenciales::PreparaRespuestas(const QList<Respuesta> &respuestas)
{
    Prueba &prueba = EstadoPrueba();
    prueba.activa = true;
    // Added to the end, so answers from several calls are used in order.
    prueba.respuestas += respuestas;
}

QList<frmCredenciales::Registro> frmCredenciales::Registrados() { return EstadoPrueba().registros; }

// Discards pending answers and records alike, and turns activa off.
void frmCredenciales::Limpia() { EstadoPrueba() = Prueba(); }
