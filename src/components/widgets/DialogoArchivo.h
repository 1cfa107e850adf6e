#pragma once
// The open and save dialogs, with a test seam for the next file name.
#include <QList>
#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

class DialogoArchivo
{
public:
    // Empty text when cancelled. `filtro` is in the "Descripción (*.ext)|*.ext" form.
    static QString Abrir(QWidget *dueno, const QString &titulo, const QString &filtro);
    // No question before replacing an existing file; a name without an extension gets
    // the first one of the filter.
    static QString Guardar(QWidget *dueno, const QString &titulo, const QString &filtro);

    // The dialog that Abrir and Guardar run, not yet shown.
    static std::unique_ptr<QFileDialog> Crea(QWidget *dueno, const QString &titulo, const QString &filtro,
                                             bool guardar);

    // Test seam: queued names; while one is left the next dialog returns it at once
    // (empty = cancelled) and is recorded.
    static void ProximoNombre(const QString &ruta);
    struct Registro { QString titulo; QString filtro; bool guardar = false; };
    static QList<Registro> Registrados();
    static void Limpia();
};
