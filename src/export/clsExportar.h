#pragma once
// The export frame's procedures over the main window's controls: the search and
// its grid, the marks, and the writing of the transfer file. One object per action.
#include "TipoVenta.h"

#include <QList>
#include <QString>

class frmInicial;
struct ResultadoExportacion;

class clsExportar
{
public:
    explicit clsExportar(frmInicial &ventana);

    void CreaReja();
    void PreparaMarco();
    void BuscarVentas();
    void TextoPasar(const QString &stTexto);
    void MarcarDesmarcar(int inRen);
    // True only when a name was chosen, the user confirmed and the file is complete.
    bool EligeArchivo();

private:
    void MuestraControles(bool bVisible);
    // False with *error set; the target is then left as it was.
    bool EscribeVentas(const QString &stArchivo, ResultadoExportacion *resultado, QString *error);
    QList<ClaveVenta> VentasMarcadas() const;

    frmInicial &m_ventana;
};
