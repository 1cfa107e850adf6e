/*
 * Fills in a report's origin: the host folder is read again from the INI, while server and
 * database come from oBases, which must be loaded before. The moment is that of the call.
 */
#include "OrigenInforme.h"

#include "BasesDD.h"
#include "Configuracion.h"
#include "libRQCM.h"

#include <QDir>
#include <QFileInfo>

void FijaOrigenInforme(DatosInforme *datos, const libRQCM &oLib, const BasesDD &oBases, const QString &stIni,
                       const QString &stArchivo)
{
    datos->instalacion =
        QDir::toNativeSeparators(oLib.LeeIni(SeccionConfiguracion(), QStringLiteral("Ruta de Nodrix Central"), stIni));
    datos->servidor = oBases.cRuta;
    datos->base = oBases.cMiBase;
    datos->archivo = QDir::toNativeSeparators(QFileInfo(stArchivo).absoluteFilePath());
    datos->momento = QDateTime::currentDateTime();
}
