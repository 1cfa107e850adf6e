/*
 * Handles the report at both ends of an order: RevisaRutaInforme tries the module and the path
 * before the work, and GuardaInformePedido completes the data with its origin and writes the file
 * afterwards. Both do nothing when informe is empty.
 */
#include "InformePedido.h"

#include "CargaInforme.h"
#include "EntornoOrden.h"
#include "OrigenInforme.h"
#include "Peticion.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString RevisaRutaInforme(const Peticion &peticion)
{
    if (peticion.informe.isEmpty())
        return QString();
    QString motivo = CargaInforme::Carga();
    if (motivo.isEmpty()) {
        // QSaveFile writes to a temporary file and replaces the target on commit(). As this one is
        // never committed, the trial leaves an existing report untouched.
        QSaveFile prueba(peticion.informe);
        if (prueba.open(QIODevice::WriteOnly))
            return QString();
        motivo = prueba.errorString();
    }
    return QStringLiteral("No se puede escribir el informe %1: %2; no se hizo nada.")
        .arg(QDir::toNativeSeparators(QFileInfo(peticion.informe).absoluteFilePath()), motivo);
}

bool GuardaInformePedido(const Peticion &peticion, const Informe &informe, const EntornoOrden &entorno,
                         DatosInforme datos, const QString &archivo, int *codigo)
{
    if (peticion.informe.isEmpty())
        return true;
    FijaOrigenInforme(&datos, entorno.libRQCM, entorno.BasesDD, entorno.stArchivoIni(), archivo);
    QString error;
    // *codigo is set just on this path. The order's work is already done, and the message says so
    // to keep it from being taken as undone.
    if (!CargaInforme::Escribe(datos, peticion.informe, &error)) {
        *codigo = informe.Falla(CodigoSalida::Fallo,
                                QStringLiteral("La orden terminó, pero el informe no se guardó.\n") + error);
        return false;
    }
    informe.Mensaje(QStringLiteral("Informe: \"%1\"")
                        .arg(QDir::toNativeSeparators(QFileInfo(peticion.informe).absoluteFilePath())));
    return true;
}
