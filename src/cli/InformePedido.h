#pragma once
// The PDF report that --informe asks for, written once the order has done its work.
#include "DatosInforme.h"
#include "Informe.h"

class EntornoOrden;
struct Peticion;

// Before any work: an empty text when no report was asked or its file can be written,
// else the reason, so that an order never runs only to fail at its report.
QString RevisaRutaInforme(const Peticion &peticion);

// True when none was asked or it was written; otherwise the reason is told and
// *codigo is the exit code to end with.
bool GuardaInformePedido(const Peticion &peticion, const Informe &informe, const EntornoOrden &entorno,
                         DatosInforme datos, const QString &archivo, int *codigo);

// Before the application object exists: the report needs fonts and a painter, and so a
// graphical application, which must not need a display on a computer without one.
bool PideInforme(int argc, char *argv[]);
void PreparaPantallaSinVentanas();
