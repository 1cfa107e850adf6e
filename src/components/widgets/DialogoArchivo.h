#pragma once
// The open and save dialogs, with a test seam for the next file name.
#include <QString>

class QWidget;

class DialogoArchivo
{
public:
    // Empty text when cancelled. `filtro` is in the "Descripción (*.ext)|*.ext" form.
    static QString Abrir(QWidget *dueno, const QString &titulo, const QString &filtro);
    // No question before replacing an existing file; no extension is added.
    static QString Guardar(QWidget *dueno, const QString &titulo, const QString &filtro);

    // Test seam: the next dialog returns this name at once (empty = cancelled).
    static void ProximoNombre(const QString &ruta);
    struct Registro { QString titulo; QString filtro; bool guardar = false; };
    static QList<Registro> Registrados();
    static void Limpia();
};
