#pragma once
// What the window tests on one frame share: their database, a program folder naming
// it, a folder for the test's own files and the main window open in the frame.
#include "ProgramaDePrueba.h"
#include "SoportePruebas.h"
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class frmInicial;

class MarcoDePrueba
{
protected:
    // `boton` is the menu button of the frame (0 export, 1 import).
    explicit MarcoDePrueba(int boton);
    ~MarcoDePrueba();

    // From initTestCase: the regional settings and the database `nombre`.
    void CreaBase(const QString &nombre);
    // From init: a new program folder and files folder and the window in the frame,
    // with a fresh schema first when `reinicia`.
    void Abre(bool reinicia);
    // From cleanup: the window, the files folder and the program folder go.
    void Cierra();

    QString Ruta(const QString &nombre) const { return QDir(m_carpeta->path()).filePath(nombre); }

    std::unique_ptr<BaseDePrueba> m_base;
    std::unique_ptr<ProgramaDePrueba> m_programa;
    std::unique_ptr<frmInicial> m_ventana;
    std::unique_ptr<QTemporaryDir> m_carpeta;

private:
    int m_boton;
};
