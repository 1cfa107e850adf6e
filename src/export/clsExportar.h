#pragma once
// The export frame's procedures over the main window's controls. One object per action.
#include <QString>

class frmInicial;

class clsExportar
{
public:
    explicit clsExportar(frmInicial &ventana);

    void CreaReja();
    void PreparaMarco();
    void BuscarVentas();
    void TextoPasar(const QString &stTexto);
    void MarcarDesmarcar(int inRen);
    bool EligeArchivo();

private:
    frmInicial &m_ventana;
};
