/*
 * Goes round between the dialog, the encrypted store and the connection until the server accepts,
 * the user cancels or the connection fails for a reason other than refused access.
 */
#include "PeticionCredenciales.h"

#include "Configuracion.h"
#include "frmCredenciales.h"

bool ConectaPidiendoCredenciales(QWidget *dueno, Modulo::Componentes &objetos, QSqlDatabase &cnn, QString *motivo)
{
    BasesDD &bases = objetos.BasesDD;
    for (;;) {
        QString usuario = bases.cUsuario;
        QString password;
        if (!frmCredenciales::Pide(dueno, *motivo, &usuario, &password)) {
            motivo->clear();
            return false;
        }
        QString error;
        const bool guardadas = GuardaCredenciales(objetos.DelRegistro, objetos.Utilerias, usuario, password, &error);
        // Taken over even when storing failed, so that the attempt below uses what was just typed.
        bases.cUsuario = usuario;
        bases.cPassword = password;
        if (!guardadas)
            Modulo::MuestraMensaje(error + QStringLiteral("\r\rSe usan sólo mientras el programa siga abierto."), 48,
                                   QStringLiteral("Usuario y contraseña del servidor"));
        if (bases.AbrirBdD(cnn, bases.cMiBase))
            return true;
        *motivo = bases.Error();
        if (!bases.AccesoDenegado())
            return false;
    }
}
