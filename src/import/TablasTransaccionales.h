#pragma once
// The import undoes everything when something fails, and only tables with
// transactions can be undone. A table of another engine (MyISAM, Aria, MEMORY)
// would keep rows the program then says were not written.
#include <QSqlDatabase>
#include <QString>

// False with *error set when a table the import writes cannot roll back (the
// message names each one and the statement that converts it) or the server
// cannot be asked.
bool RevisaTablasTransaccionales(const QSqlDatabase &cnn, QString *error);
