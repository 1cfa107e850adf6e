#pragma once
// A window that lists values by sale: sale, table, column, value and reason.
// It does not block: the user reads it and closes it.
#include <QDialog>
#include <QList>
#include <QString>

class QTableWidget;

class frmListaValores : public QDialog
{
    Q_OBJECT
public:
    struct Renglon
    {
        QString venta;
        QString tabla;
        QString columna;
        QString valor;
        QString motivo;
    };

    // nombre: the window's objectName; the grid's is "mfg" + nombre without its "frm".
    // sinListar: how many more there were than the list holds.
    frmListaValores(const QString &nombre, const QString &titulo, const QString &explicacion,
                    const QList<Renglon> &renglones, qint64 sinListar, QWidget *dueno);

protected:
    QTableWidget *Reja() const { return m_reja; }

private:
    QTableWidget *m_reja = nullptr;
};
