/*
 * Takes a password for the server and stores it with a user name through GuardaCredenciales. The
 * user comes from the request or, failing that, from what loading the configuration left in
 * BasesDD, so the load has to come first. LeeContrasena chooses between a hidden double prompt and
 * one line of piped input. Each failure leaves through informe.Falla with the text put in error.
 */
#include "Ordenes.h"

#include "Configuracion.h"
#include "EntornoOrden.h"
#include "Terminal.h"

#include <QJsonObject>

namespace {

// From the terminal without echo and twice; otherwise the first line of standard input.
std::optional<QString> LeeContrasena(const QString &usuario, QString *error)
{
    // Piped input has nobody to ask twice, so one line is enough. An empty line passes as an empty
    // password; only the end of input is an error.
    if (!Terminal::EntradaEsTerminal()) {
        std::optional<QString> linea = Terminal::LeeLinea();
        if (!linea)
            *error = QStringLiteral("No llegó la contraseña por la entrada estándar: no se guardó nada.");
        return linea;
    }
    Terminal::EscribeErrores(QStringLiteral("Contraseña del servidor para %1: ").arg(usuario));
    std::optional<QString> primera = Terminal::LeeLineaOculta();
    if (!primera) {
        *error = QStringLiteral("No se escribió la contraseña: no se guardó nada.");
        return std::nullopt;
    }
    Terminal::EscribeErrores(QStringLiteral("Escríbala otra vez: "));
    std::optional<QString> segunda = Terminal::LeeLineaOculta();
    // Input that ends at the second prompt counts as a mismatch, because segunda is tested before
    // it is compared.
    const bool iguales = segunda && *segunda == *primera;
    if (segunda)
        segunda->fill(QLatin1Char('\0'));
    if (!iguales) {
        primera->fill(QLatin1Char('\0'));
        *error = QStringLiteral("Las dos contraseñas no son iguales: no se guardó nada.");
        return std::nullopt;
    }
    return primera;
}

} // namespace

int OrdenCredenciales(const Peticion &peticion, const Informe &informe)
{
    EntornoOrden entorno(peticion.ini);
    QString error;
    // Credentials that cannot be read any more are exactly what this order mends.
    if (!entorno.Carga(false, &error))
        return informe.Falla(CodigoSalida::Fallo, error);
    // The stored user is the fallback only when the request has none: a blank one given explicitly
    // is kept, and stops at the check below.
    const QString usuario = peticion.usuario.value_or(entorno.BasesDD.cUsuario);
    if (usuario.trimmed().isEmpty())
        return informe.Falla(CodigoSalida::Fallo,
                             QStringLiteral("No se pudo leer el usuario guardado en %1; indíquelo con --usuario.")
                                 .arg(entorno.DelRegistro.Archivo()));

    std::optional<QString> contrasena = LeeContrasena(usuario, &error);
    if (!contrasena)
        return informe.Falla(CodigoSalida::Fallo, error);
    const bool guardado = GuardaCredenciales(entorno.DelRegistro, entorno.Utilerias, usuario, *contrasena, &error);
    // Overwritten before guardado is looked at, so that the failure path does it too.
    contrasena->fill(QLatin1Char('\0'));
    entorno.BasesDD.cPassword.fill(QLatin1Char('\0'));
    if (!guardado)
        return informe.Falla(CodigoSalida::Fallo, error);

    informe.Mensaje(QStringLiteral("Usuario y contraseña del servidor guardados en %1").arg(entorno.DelRegistro.Archivo()));
    return informe.Termina(QJsonObject{{QStringLiteral("usuario"), usuario}});
}
