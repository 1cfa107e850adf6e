/*
 * Asks on standard error, which leaves standard output to the results, and reads one line as the
 * answer. Without a terminal on the input it returns at once, so a script is not left waiting.
 */
#include "Confirmacion.h"

#include "Informe.h"
#include "Terminal.h"

Respuesta PreguntaEnTerminal(const QString &pregunta)
{
    if (!Terminal::EntradaEsTerminal())
        return Respuesta::SinTerminal;
    Terminal::EscribeErrores(TextoDeTerminal(pregunta) + QStringLiteral(" [s/N] "));
    // No line at all counts as an empty answer, and so as No.
    const QString respuesta = Terminal::LeeLinea().value_or(QString()).trimmed().toLower();
    const bool si = respuesta == QLatin1String("s") || respuesta == QLatin1String("si")
                    || respuesta == QStringLiteral("sí");
    return si ? Respuesta::Si : Respuesta::No;
}

bool HayQuienConteste()
{
    return Terminal::EntradaEsTerminal();
}

QString TextoNoConfirmado(const QString &pregunta, Respuesta respuesta)
{
    if (respuesta == Respuesta::SinTerminal)
        return QStringLiteral("No se puede preguntar \"%1\": la entrada estándar no es una terminal. "
                              "Use --si para confirmar de antemano. No se hizo nada.")
            .arg(pregunta);
    return QStringLiteral("No se confirmó: no se hizo nada.");
}
