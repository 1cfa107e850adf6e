#include "ZonaHoraria.h"

#include <QFileInfo>
#include <QtGlobal>

void FijaZonaHorariaDelEquipo()
{
#if defined(Q_OS_LINUX)
    // ":/etc/localtime" is what the library uses when TZ is unset; Qt reads it the same way.
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}
