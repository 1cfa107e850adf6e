#pragma once
// The export frame's procedures over the main window's controls: the search and
// its grid, the marks, and the writing of the transfer file. One object per action.
#include "TipoVenta.h"

#include <QDate>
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
    // Column 7 of the row, and the row's text grey while it is left out.
    void PonMarca(int fila, const QString &stTexto);
    // "320 ventas encontradas, 318 marcadas" on the status line.
    void MuestraCuenta();
    // False after telling which date box holds a date that does not exist.
    bool LeeFechas(QDate *desde, QDate *hasta);
    // False with *error set; the target is then left as it was.
    bool EscribeVentas(const QString &stArchivo, ResultadoExportacion *resultado, QString *error);
    QList<ClaveVenta> VentasMarcadas() const;

    frmInicial &m_ventana;
};
