/*
 * Checks a transfer file's markers without any configuration or database, passing on
 * RevisaArchivo's code and reason when the check fails.
 */
#include "Ordenes.h"

#include "RevisionArchivo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

int OrdenRevisar(const Peticion &peticion, const Informe &informe)
{
    if (const std::optional<FallaArchivo> falla = RevisaArchivo(peticion.archivo))
        return informe.Falla(falla->codigo, falla->motivo);
    // The message repeats the path as it was typed, with native separators; only the JSON gets it
    // absolute.
    informe.Mensaje(QStringLiteral("El archivo es correcto: \"%1\"").arg(QDir::toNativeSeparators(peticion.archivo)));
    // The whole path, as exportar and importar give it.
    const QString archivo = QDir::toNativeSeparators(QFileInfo(peticion.archivo).absoluteFilePath());
    return informe.Termina(QJsonObject{{QStringLiteral("archivo"), archivo}});
}
