#pragma once
// What an import run says to the user: its counts, and the report of it.
#include "DatosInforme.h"
#include "ResultadoImportacion.h"

#include <QStringList>

// "Leídas del archivo: 3", "Importadas: 2", "Ya estaban en esta base de datos: 1",
// "Rechazadas por un error: 0"; a trial run says "Se importarían".
QStringList CuentasImportacion(const ResultadoImportacion &resultado, bool prueba);
// The plain sentence when no sale went in ("Ninguna venta nueva: las 318 ya estaban en
// esta base de datos."); empty when some did.
QString SinVentasNuevas(const ResultadoImportacion &resultado, bool prueba);

// One line for a value or row the destination did not take: where, what and why.
QString TextoOmision(const OmisionImportacion &omision);

// Every sale with what happened to it, the totals of those stored, the customers
// created and the values left out. Where it ran is for the caller to fill.
DatosInforme InformeDeImportacion(const ResultadoImportacion &resultado, bool prueba);
