/*
 * Grows a where clause in place, choosing the joining word by a case-insensitive search for
 * "where".
 */
#include "AgregaCondicion.h"

void AgregaCondicion(QString &stWhere, const QString &stCondicion)
{
    if (stWhere.toLower().contains(QLatin1String("where")))
        stWhere += QStringLiteral(" and ");
    else
        stWhere = QStringLiteral(" where ");
    if (!stCondicion.isEmpty())
        stWhere += stCondicion;
}
