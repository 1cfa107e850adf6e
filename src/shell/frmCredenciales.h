#pragma once
// Asks for the server's user and password when the stored ones cannot be read or the
// server refuses them. The password is never shown.
#include "DialogoSkn.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmCredenciales : public DialogoSkn
{
public:
    // `motivo`: why they are asked for; `usuario`: the one written in at first.
    frmCredenciales(QWidget *dueno, const QString &motivo, const QString &usuario);

    QLabel *lblMotivo = nullptr;
    QLineEdit *txtUsuario = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdAceptar = nullptr;
    QPushButton *cmdCancelar = nullptr;

    // Modal. False when cancelled; otherwise the user (trimmed) and the password as typed.
    static bool Pide(QWidget *dueno, const QString &motivo, QString *usuario, QString *password);

    // Test seam: once answers are prepared (until Limpia) each dialog is shown, written
    // into with the next answer and closed with its button; with none left it is
    // cancelled. What it showed is recorded.
    struct Respuesta
    {
        QString usuario;
        QString password;
        bool aceptar = true;
    };
    struct Registro
    {
        QString motivo;
        QString usuario;        // what the user box held when shown
        bool passwordOculta = false;
    };
    static void PreparaRespuestas(const QList<Respuesta> &respuestas);
    static QList<Registro> Registrados();
    static void Limpia();

private:
    void Contesta();
};
