#pragma once
// The PDF report that --informe asks for, written once the order has done its work.
#include "DatosInforme.h"
#include "Informe.h"

class EntornoOrden;
struct Peticion;

// Before any work: an empty text when no report was asked or it can be written (its
// file and the report module), else the reason, so that an order never runs only to
// fail at its report.
QString RevisaRutaInforme(const Peticion &peticion);

// True when none was asked or it was written; otherwise the reason is told and
// *codigo is the exit code to end with.
bool GuardaInformePedido(const Peticion &peticion, const Informe &informe, const EntornoOrden &entorno,
                         DatosInforme datos, const QString &archivo, int *codigo);
