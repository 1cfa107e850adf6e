#pragma once
// New rows of one table that the posting writes, gathered for a few multi-row
// inserts. A posting row is stored whole or the posting fails: a value that does
// not fit its column is never left out.
#include "ConversionColumna.h"
#include "EsquemaTabla.h"
#include "FilaEnlazable.h"
#include "InsercionFilas.h"

#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>

class FilasPorGuardar
{
public:
    // columnas: the program's own names, in the order the values come.
    FilasPorGuardar(const QSqlDatabase &cnn, const QString &tabla, const QStringList &columnas);
    // Rows of their own for the same table and columns, stored with the same
    // statements: one lot's rows are put together while another's are stored.
    explicit FilasPorGuardar(const FilasPorGuardar &modelo);
    FilasPorGuardar &operator=(const FilasPorGuardar &) = delete;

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

    // Rows kept so far: the place the next one takes.
    qsizetype Cuenta() const { return m_cuenta; }
    // Whether column i takes every whole number from 1 to the largest qint32 as it is,
    // so that a row kept with another such number there can be given its own later.
    bool TomaFoliosDirectos(int i) const;
    // Puts the number in column i of a row kept; only where TomaFoliosDirectos(i).
    void PonFolio(qsizetype fila, int i, qint32 folio);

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
    // Appends the value as column i holds it; false with *motivo set when it cannot.
    bool Enlaza(int i, const QVariant &valor, FilaEnlazable *fila, QString *motivo);

    QSqlDatabase m_cnn;
    QString m_tabla;
    std::shared_ptr<const EsquemaTabla> m_esquema;
    QList<const ColumnaTabla *> m_columnas;
    QList<Rango> m_enterosDirectos;   // per column
    QLocale m_region;   // the computer's, for every value the rows are given
    // The last texts a column read as something else (a number, a date) and what
    // they gave: rows of a lot repeat many of them ("0", a sale's total), often
    // two by turns (a cash sale's charge and payment).
    struct TextoLeido
    {
        QString texto;   // null: none yet
        ValorEnlazable valor;
        QByteArray bytes;
    };
    QList<std::array<TextoLeido, 2>> m_leidos;   // per column, the latest first
    QString m_errorColumnas;
    // Shared by the rows made from one model: created on the first store.
    std::shared_ptr<std::unique_ptr<InsercionFilas>> m_insercion;
    // Rows kept, ready for binding; those past m_cuenta are spare room for the next ones.
    QList<FilaEnlazable> m_filas;
    qsizetype m_cuenta = 0;
    // Whose each row is and what, for the messages: kept once for a run of rows
    // that share them (the rows of one sale).
    struct Nombres
    {
        qsizetype desde = 0;   // the run's first row
        QString dueno;
        QString que;
    };
    QList<Nombres> m_nombres;
    const Nombres &NombresDe(qsizetype fila) const;
};
