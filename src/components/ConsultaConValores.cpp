/*
 * Runs one parameterised statement; a failed prepare skips binding and execution, so *falla gets
 * the first failure.
 */
#include "ConsultaConValores.h"

#include <QSqlError>

bool EjecutaConValores(QSqlQuery &consulta, const QString &sql, const QVariantList &valores, QString *falla)
{
    // Has to be set before prepare.
    consulta.setForwardOnly(true);
    bool bien = consulta.prepare(sql);
    for (int i = 0; bien && i < valores.size(); ++i)
        consulta.bindValue(i, valores.at(i));
    bien = bien && consulta.exec();
    if (!bien)
        *falla = consulta.lastError().text();
    return bien;
}
