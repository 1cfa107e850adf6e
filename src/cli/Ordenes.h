#pragma once
// One function per order; each gives the exit code.
#include "Informe.h"
#include "Peticion.h"

int OrdenExportar(const Peticion &peticion, const Informe &informe);
int OrdenImportar(const Peticion &peticion, const Informe &informe);
int OrdenRevisar(const Peticion &peticion, const Informe &informe);
int OrdenCredenciales(const Peticion &peticion, const Informe &informe);
