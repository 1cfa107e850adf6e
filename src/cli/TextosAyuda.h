#pragma once
// The help of the whole command and of each order, and the short usage that goes with a usage error.
#include "Peticion.h"

#include <QString>

QString NombrePrograma();
// Orden::Ninguna: the whole command.
QString TextoAyuda(Orden orden);
QString TextoUso(Orden orden);
