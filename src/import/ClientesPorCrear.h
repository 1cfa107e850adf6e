#pragma once
// Which customer keys of the stored sales no customer has yet: the posting pass
// creates those, and the report names them.
#include "VentasLeidas.h"

#include <QSqlDatabase>
#include <QStringList>

// In the order of their first sale. Keys compare as the table compares them (case and
// trailing blanks aside). False with *error set when the customers cannot be read.
bool ClientesPorCrear(const QSqlDatabase &cnn, const VentasLeidas &ventas, QStringList *nuevos, QString *error);
