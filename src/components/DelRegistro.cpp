/*
 * Finds the settings file in a folder and reads or writes its values through libRQCM.
 * BuscarRegistroK4T has to run first: it sets m_archivo, and while that is empty reads give an
 * empty text and writes return false.
 */
#include "DelRegistro.h"

#include "libRQCM.h"

#include <QDir>
#include <QFileInfo>

QString DelRegistro::BuscarRegistroK4T(QString &ruta)
{
    // Cleared first, so a failed search leaves no earlier store in use.
    m_archivo.clear();
    QString carpeta = QDir::fromNativeSeparators(ruta.trimmed());
    // Stops at one character, which keeps the root "/" whole.
    while (carpeta.size() > 1 && carpeta.endsWith(QLatin1Char('/')))
        carpeta.chop(1);
    ruta = QDir::toNativeSeparators(carpeta);
    if (carpeta.isEmpty())
        return QString();
    const QFileInfo almacen(QDir(carpeta), NombreArchivo());
    if (!almacen.isFile())
        return QString();
    m_archivo = almacen.absoluteFilePath();
    return m_archivo;
}

QString DelRegistro::DatosK4T(const QString &nombre) const
{
    if (m_archivo.isEmpty())
        return QString();
    return libRQCM().LeeIni(Seccion(), nombre, m_archivo);
}

bool DelRegistro::GuardaDatosK4T(const QString &nombre, const QString &valor)
{
    // The file is the host system's: its other accounts keep reading it as before.
    return !m_archivo.isEmpty() && libRQCM().EscribeIni(Seccion(), nombre, valor, m_archivo);
}
