#pragma once
// The window that lists, after an import, what the destination did not take:
// sale, table, column, value and reason. It does not block: the user reads it and
// closes it.
#include <QDialog>

struct ResultadoImportacion;
class QTableWidget;

class frmOmitidos : public QDialog
{
    Q_OBJECT
public:
    frmOmitidos(const ResultadoImportacion &resultado, QWidget *dueno);

    QTableWidget *mfgOmitidos = nullptr;
};
