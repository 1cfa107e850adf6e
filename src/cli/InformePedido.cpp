#include "InformePedido.h"

#include "EntornoOrden.h"
#include "InformePdf.h"
#include "OrigenInforme.h"
#include "Peticion.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

QString RevisaRutaInforme(const Peticion &peticion)
{
    if (peticion.informe.isEmpty())
        return QString();
    QSaveFile prueba(peticion.informe);
    if (!prueba.open(QIODevice::WriteOnly))
        return QStringLiteral("No se puede escribir el informe %1: %2; no se hizo nada.")
            .arg(QDir::toNativeSeparators(QFileInfo(peticion.informe).absoluteFilePath()), prueba.errorString());
    prueba.cancelWriting();
    return QString();
}

bool GuardaInformePedido(const Peticion &peticion, const Informe &informe, const EntornoOrden &entorno,
                         DatosInforme datos, const QString &archivo, int *codigo)
{
    if (peticion.informe.isEmpty())
        return true;
    FijaOrigenInforme(&datos, entorno.libRQCM, entorno.BasesDD, entorno.stArchivoIni(), archivo);
    QString error;
    if (!EscribeInformePdf(datos, peticion.informe, &error)) {
        *codigo = informe.Falla(CodigoSalida::Fallo,
                                QStringLiteral("La orden terminó, pero el informe no se guardó.\n") + error);
        return false;
    }
    informe.Mensaje(QStringLiteral("Informe: \"%1\"")
                        .arg(QDir::toNativeSeparators(QFileInfo(peticion.informe).absoluteFilePath())));
    return true;
}

bool PideInforme(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--informe") == 0 || std::strncmp(argv[i], "--informe=", 10) == 0)
            return true;
    return false;
}

void PreparaPantallaSinVentanas()
{
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // Windows' own platform works in any console; elsewhere a display may be missing.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}
