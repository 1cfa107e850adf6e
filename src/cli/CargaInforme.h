#pragma once
// The PDF report's module (expimpventas-informe, beside the program), loaded only by a
// run that asks for a report: every other run starts without the graphical libraries.
#include "DatosInforme.h"

#include <QCoreApplication>

#include <memory>

namespace CargaInforme {

// The application of this run, made before anything else: the module's graphical one
// when --informe is among the arguments, else (or when the module cannot be loaded,
// which the order then tells before doing anything) one without a graphical side.
std::unique_ptr<QCoreApplication> CreaAplicacion(int &argc, char **argv);

// Loads the module the first time; empty when it is loaded, else why not.
QString Carga();

// EscribeInformePdf through the module; false with *error set when it fails or the
// module is not loaded.
bool Escribe(const DatosInforme &datos, const QString &ruta, QString *error);

} // namespace CargaInforme
