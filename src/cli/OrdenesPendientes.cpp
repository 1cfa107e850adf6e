#include "Ordenes.h"

// Until the import core is in the build.
int OrdenImportar(const Peticion &, const Informe &informe)
{
    return informe.Falla(CodigoSalida::Fallo, QStringLiteral("La orden todavía no está disponible."));
}
