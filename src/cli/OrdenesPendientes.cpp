#include "Ordenes.h"

// Until the export and import cores are in the build.
int OrdenExportar(const Peticion &, const Informe &informe)
{
    return informe.Falla(CodigoSalida::Fallo, QStringLiteral("La orden todavía no está disponible."));
}

int OrdenImportar(const Peticion &, const Informe &informe)
{
    return informe.Falla(CodigoSalida::Fallo, QStringLiteral("La orden todavía no está disponible."));
}
