#pragma once
// The host system's settings store: "nodrixcentral.ini" in its folder, section "Conexion".
#include <QString>

class DelRegistro
{
public:
    // The store's path when the host folder holds it, else the empty text.
    // The folder is normalised in place (trailing separators removed).
    QString BuscarRegistroK4T(QString &ruta);
    // Empty when the value or the store is missing.
    QString DatosK4T(const QString &nombre) const;
    // Only the value's line changes; the file keeps its permissions and owner. False
    // when it cannot write.
    bool GuardaDatosK4T(const QString &nombre, const QString &valor);

    QString Archivo() const { return m_archivo; }
    static QString NombreArchivo() { return QStringLiteral("nodrixcentral.ini"); }
    static QString Seccion() { return QStringLiteral("Conexion"); }

private:
    QString m_archivo;
};
