#pragma once
// Storing a new row of the posting: whole or not at all.
#include <QString>

class ConjuntoDatos;

// Stores the set's new row. Fails with *error set, naming `que` ("el movimiento de
// cargo", ...) and the table, when a value was left out (a posting row is never
// stored with less than it should hold) or the server refused the row.
bool GuardaFilaCompleta(ConjuntoDatos &rs, const QString &que, QString *error);
