#pragma once
// Where a report's run took place: the installation, the server, the database, the
// file and the moment, as the configuration loaded them.
#include "DatosInforme.h"

class BasesDD;
class libRQCM;

void FijaOrigenInforme(DatosInforme *datos, const libRQCM &oLib, const BasesDD &oBases, const QString &stIni,
                       const QString &stArchivo);
