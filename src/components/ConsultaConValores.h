#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Prepares sql on a query the caller set up, binds valores in order and runs it
// forward only; false with the driver's reason in *falla.
bool EjecutaConValores(QSqlQuery &consulta, const QString &sql, const QVariantList &valores, QString *falla);
