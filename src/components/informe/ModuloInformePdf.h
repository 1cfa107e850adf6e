#pragma once
// The PDF report as a module of its own, beside the program (expimpventas-informe): a
// program that writes a report only now and then loads the graphical libraries only
// then, and starts without them every other time. Its entry points, by name:
#include "DatosInforme.h"

class QCoreApplication;

// The graphical application the report needs, made in the module so that the program
// itself never links QtGui. `argc` is kept by the application: it must outlive it.
using CreaAplicacionDeInforme = QCoreApplication *(int *argc, char **argv);
inline constexpr char kCreaAplicacionDeInforme[] = "expimp_CreaAplicacionDeInforme";

// EscribeInformePdf of InformePdf.h.
using EscribeInformeDelModulo = bool(const DatosInforme *datos, const QString *ruta, QString *error);
inline constexpr char kEscribeInformeDelModulo[] = "expimp_EscribeInformePdf";
