#pragma once
// The marker check of a transfer file, with the reason the terminal gives when it fails.
#include "CodigoSalida.h"

#include <QString>

#include <optional>

struct FallaArchivo
{
    CodigoSalida codigo;
    QString motivo;
};

// Empty when the file starts with the start marker and holds the end marker.
std::optional<FallaArchivo> RevisaArchivo(const QString &archivo);
