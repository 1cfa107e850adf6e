#pragma once
// The part of a transfer file before its records: the start line, the four
// column lists and the first section line, which sets the kind of the records.
#include "EstadoImportacion.h"

#include <QString>

class LectorTransferencia;

// Reads from the start of the (repaired) copy. Sizes every list and its value
// buffer. False with *error saying what is wrong and on which line when a count
// is not a positive whole number or the file ends inside the lists.
// *sinVentas is true when the line after the lists is already the end marker.
bool LeeListas(LectorTransferencia &lector, EstadoImportacion &estado, bool *sinVentas, QString *error);
