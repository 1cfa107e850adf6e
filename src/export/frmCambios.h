#pragma once
// The window that lists, after an export, the values the file carries otherwise
// than the database holds them.
#include "frmListaValores.h"

struct ResultadoExportacion;

class frmCambios : public frmListaValores
{
    Q_OBJECT
public:
    frmCambios(const ResultadoExportacion &resultado, QWidget *dueno);

    QTableWidget *mfgCambios = nullptr;
};
