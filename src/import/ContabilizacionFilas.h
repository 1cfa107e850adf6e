#pragma once
// New rows of one table that the posting writes, gathered for a few multi-row
// inserts. A posting row is stored whole or the posting fails: a value that does
// not fit its column is never left out.
#include "ConversionColumna.h"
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
    bool Agrega(QVariantList valores, const QString &dueno, const QString &que, QString *error);
    // Stores every row kept and forgets them. False with *error naming the row the
    // server refused.
    bool Guarda(const LimitesServidor &limites, QString *error);
    // Forgets the rows kept and not stored.
    void Descarta();

private:
    // Whole numbers a column holds as they are: the conversion would only check them.
    struct Rango
    {
        qlonglong minimo = 1;
        qlonglong maximo = 0;   // none
    };
    // Every number of the type, when the column holds each of them as the conversion
    // gives it; none otherwise.
    template<typename Entero>
    static Rango RangoDirecto(const ColumnaTabla &columna);
    ValorConvertido Convierte(int i, const QVariant &valor) const;

    QSqlDatabase m_cnn;
    QString m_tabla;
    std::shared_ptr<const EsquemaTabla> m_esquema;
    QList<const ColumnaTabla *> m_columnas;
    QList<Rango> m_enterosDirectos;   // per column
    QString m_errorColumnas;
    std::unique_ptr<InsercionFilas> m_insercion;
    QList<QVariantList> m_filas;
    QStringList m_duenos;
    QStringList m_que;
};
