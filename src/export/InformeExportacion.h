#pragma once
// The report of an export: the sales written, as the database holds them now.
#include "DatosInforme.h"
#include "EscritorVentas.h"

#include <QList>
#include <QSqlDatabase>

// Where it ran is for the caller to fill. False with *error set when the sales
// cannot be read again.
bool InformeDeExportacion(const QSqlDatabase &cnn, const ResultadoExportacion &resultado, DatosInforme *datos,
                          QString *error);
