#pragma once
#include <QString>

// Joins a condition to a where clause: " where " first, " and " after that.
void AgregaCondicion(QString &stWhere, const QString &stCondicion);
