#pragma once
// The window that lists, after an import, what the destination did not take.
#include "frmListaValores.h"

struct ResultadoImportacion;

class frmOmitidos : public frmListaValores
{
    Q_OBJECT
public:
    frmOmitidos(const ResultadoImportacion &resultado, QWidget *dueno);

    QTableWidget *mfgOmitidos = nullptr;
};
