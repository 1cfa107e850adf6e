#pragma once
// Whether a file can be a sales transfer file: its first line is exactly the
// start marker, and some later line is exactly the end marker. Nothing else is
// examined and nothing after the end marker is read.
#include <QString>

enum class ResultadoMarcas {
    Valido,
    SinMarcaInicio,   // empty, or the first line is not exactly the start marker
    SinMarcaFin,      // the end of the file comes before any end marker line
    NoLegible,        // missing, a folder, or it cannot be opened or read
};

// encabezados, when given: the header records before the end marker (lines that start
// with the quoted header tag), for the user's confirmation and the progress of the run.
ResultadoMarcas RevisaMarcas(const QString &ruta, qint64 *encabezados = nullptr);
