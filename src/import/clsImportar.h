#pragma once
// The import frame's procedures over the main window's controls: the frame and
// its grid, the choice and check of a transfer file, and the import run with its
// closing messages. One object per action.
#include <QString>

class frmInicial;
struct ResultadoImportacion;
struct VentaLeida;

class clsImportar
{
public:
    explicit clsImportar(frmInicial &ventana);

    void CreaReja();
    void PreparaMarco();
    // True only when a file was chosen and ValidaArchivo gave true for it.
    bool EligeArchivo();
    // True only when the file was valid, the user confirmed and every new sale
    // of it was stored and posted.
    bool ValidaArchivo(const QString &stArchivo);
    // One grid row for a header read, red when it was not stored.
    void MuestraVenta(const VentaLeida &venta);
    // A listed sale that was refused afterwards: Id 0 and red.
    void MarcaRechazada(int fila);

private:
    // False after telling the user what is wrong with the file.
    bool RevisaMarcas(const QString &stArchivo);
    // False with *error set: nothing of the file was imported.
    bool ImportaArchivo(const QString &stArchivo, ResultadoImportacion *resultado, QString *error);
    // After a failed run no row may pass for an imported sale.
    void MarcaNoImportadas();
    void PintaRechazada(int fila);

    frmInicial &m_ventana;
};
