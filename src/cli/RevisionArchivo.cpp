/*
 * Turns the result of the marker check into an exit code and a Spanish reason, or into nothing
 * when the file is valid. A missing marker means ArchivoIncorrecto, whereas a file that cannot be
 * read is a plain Fallo.
 */
#include "RevisionArchivo.h"

#include "RevisionMarcas.h"

#include <QDir>

std::optional<FallaArchivo> RevisaArchivo(const QString &archivo)
{
    const QString ruta = QDir::toNativeSeparators(archivo);
    // The windows say: El archivo "<ruta>" CR LF Es incorrecto.
    const QString incorrecto = QStringLiteral("El archivo \"%1\" Es incorrecto: %2").arg(ruta);
    switch (RevisaMarcas(archivo)) {
    case ResultadoMarcas::Valido:
        return std::nullopt;
    case ResultadoMarcas::SinMarcaInicio:
        return FallaArchivo{CodigoSalida::ArchivoIncorrecto,
                            incorrecto.arg(QStringLiteral("su primera línea no es la marca de inicio."))};
    case ResultadoMarcas::SinMarcaFin:
        return FallaArchivo{CodigoSalida::ArchivoIncorrecto,
                            incorrecto.arg(QStringLiteral("termina sin la marca de fin."))};
    case ResultadoMarcas::NoLegible:
        // Leaves the switch for the common return below, which also gives the function a value
        // after its last case.
        break;
    }
    return FallaArchivo{CodigoSalida::Fallo, QStringLiteral("No se puede leer el archivo \"%1\".").arg(ruta)};
}
