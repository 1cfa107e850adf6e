#pragma once
// File operations the program needs from the desktop.
#include <QString>

class DeArchivos
{
public:
    // Opens the file in the program the desktop associates with it, without waiting for
    // that program. False when none could be started for it.
    static bool AbreDocumento(const QString &ruta);
    static bool HayArchivo(const QString &ruta);
    // Exact copy; an older destination is replaced. Error() says why when false.
    bool Copia(const QString &origen, const QString &destino);
    QString Error() const { return m_error; }

private:
    QString m_error;
};
