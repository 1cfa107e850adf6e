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
    // The trial run: a file chosen, the whole import done and rolled back, the grid and
    // the counts of what would be stored; afterwards "Importar" takes the same file.
    void RevisaSinImportar();
    // "Importar" after a trial run: ValidaArchivo of the file reviewed.
    bool ImportaRevisado();
    // One grid row for a header read, red when it was not stored.
    void MuestraVenta(const VentaLeida &venta);
    // A listed sale that was refused afterwards: Id 0 and red.
    void MarcaRechazada(int fila);

private:
    // False after telling the user what is wrong with the file.
    // *ventas: the header records the file holds.
    bool RevisaMarcas(const QString &stArchivo, qint64 *ventas);
    QString EligeRuta();
    // False with *error set: nothing of the file was imported. prueba: rolled back at the end.
    bool ImportaArchivo(const QString &stArchivo, qint64 ventas, bool prueba, ResultadoImportacion *resultado,
                        QString *error);
    // After a run: the grid's counts told, the list of what was left out, the report kept.
    void TerminaCorrida(const QString &stArchivo, const ResultadoImportacion &resultado, bool prueba);
    // After a failed run no row may pass for an imported sale.
    void MarcaNoImportadas();
    void PintaRechazada(int fila);

    frmInicial &m_ventana;
};
