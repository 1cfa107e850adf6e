#pragma once
// New rows of one table that the posting writes, gathered for a few multi-row
// inserts. A posting row is stored whole or the posting fails: a value that does
// not fit its column is never left out.
#include "EsquemaTabla.h"
#include "InsercionFilas.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class FilasPorGuardar
{
public:
    // columnas: the program's own names, in the order the values come.
    FilasPorGuardar(const QSqlDatabase &cnn, const QString &tabla, const QStringList &columnas);

    // A value as column i will hold it, when it fits.
    QVariant ComoLoGuarda(int i, const QVariant &valor) const;
    // Converts and keeps a row; dueno says whose it is ("la factura ... (Id 7)") and
    // que what it is ("el movimiento de cargo"). False with *error set naming both,
    // the column, the value and the reason.
    bool Agrega(const QVariantList &valores, const QString &dueno, const QString &que, QString *error);
    // Stores every row kept and forgets them. False with *error naming the row the
    // server refused.
    bool Guarda(const LimitesServidor &limites, QString *error);
    // Forgets the rows kept and not stored.
    void Descarta();

private:
    QSqlDatabase m_cnn;
    QString m_tabla;
    std::shared_ptr<const EsquemaTabla> m_esquema;
    QList<const ColumnaTabla *> m_columnas;
    QString m_errorColumnas;
    std::unique_ptr<InsercionFilas> m_insercion;
    QList<QVariantList> m_filas;
    QStringList m_duenos;
    QStringList m_que;
};
