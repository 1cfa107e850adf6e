#include "ManejadorMysql.h"

#include <QSqlDriver>
#include <QVariant>

MYSQL *ManejadorMysql(const QSqlDatabase &cnn)
{
    if (!cnn.isOpen() || !cnn.driver())
        return nullptr;
    const QVariant manejador = cnn.driver()->handle();
    // Qt names the type by its declaration or by the struct behind the typedef.
    if (!manejador.isValid()
        || (qstrcmp(manejador.typeName(), "MYSQL*") != 0 && qstrcmp(manejador.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(manejador.constData());
}
