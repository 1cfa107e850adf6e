#include "Ordenes.h"

#include "RevisionArchivo.h"

#include <QDir>
#include <QJsonObject>

int OrdenRevisar(const Peticion &peticion, const Informe &informe)
{
    if (const std::optional<FallaArchivo> falla = RevisaArchivo(peticion.archivo))
        return informe.Falla(falla->codigo, falla->motivo);
    informe.Mensaje(QStringLiteral("El archivo es correcto: \"%1\"").arg(QDir::toNativeSeparators(peticion.archivo)));
    return informe.Termina(QJsonObject{{QStringLiteral("archivo"), peticion.archivo}});
}
