/*
 * Holds the installation's objects for one order. The constructor settles the INI path, Carga
 * fills the component objects from it, and Conecta then opens the database named in BasesDD, so
 * the calls must keep that order.
 */
#include "EntornoOrden.h"

#include "AvisosTerminal.h"
#include "Configuracion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

EntornoOrden::EntornoOrden(const QString &ini)
    : m_stArchivoIni(ini.isEmpty() ? QDir(CarpetaPrograma()).filePath(QStringLiteral("expimpventas.ini"))
                                   : QFileInfo(ini).absoluteFilePath())
{
}

EntornoOrden::~EntornoOrden()
{
    // The members are destroyed after this body, so BasesDD can still close the connection.
    BasesDD::CierraBdD(cnnBdD);
}

QString EntornoOrden::CarpetaPrograma()
{
    return QCoreApplication::applicationDirPath();
}

bool EntornoOrden::Carga(bool conCredenciales, QString *error)
{
    AvisosTerminal avisos;
    QString errorCredenciales;
    if (!CargaConfiguracion(libRQCM, DelRegistro, BasesDD, Utilerias, QDir::toNativeSeparators(m_stArchivoIni), true,
                            avisos, &errorCredenciales)) {
        *error = avisos.Texto();
        return false;
    }
    // Without conCredenciales the credentials' error is dropped and the load succeeds.
    if (conCredenciales && !errorCredenciales.isEmpty()) {
        *error = errorCredenciales;
        return false;
    }
    return true;
}

bool EntornoOrden::Conecta(QString *error)
{
    if (BasesDD.AbrirBdD(cnnBdD, BasesDD.cMiBase))
        return true;
    *error = BasesDD.Error();
    return false;
}
