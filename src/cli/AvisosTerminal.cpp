/*
 * Keeps just the latest text; its lone CR is a line break for TextoDeTerminal.
 */
#include "AvisosTerminal.h"

void AvisosTerminal::MuestraRutaIncorrecta(const QString &texto)
{
    m_texto = QStringLiteral("Atención\r") + texto;
}
