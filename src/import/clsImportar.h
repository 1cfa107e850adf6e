#pragma once
// The import frame's procedures over the main window's controls. One object per action.
#include <QString>

class frmInicial;

class clsImportar
{
public:
    explicit clsImportar(frmInicial &ventana);

    void CreaReja();
    void PreparaMarco();
    bool EligeArchivo();
    bool ValidaArchivo(const QString &stArchivo);

private:
    frmInicial &m_ventana;
};
