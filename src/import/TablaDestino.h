#pragma once
// A destination table of the import, learned once per import: its real
// columns, and which of them the names of the file's column list stand for.
// Nothing of the file reaches SQL but bound values and names the table really
// has.
#include "ConversionColumna.h"
#include "EsquemaTabla.h"
#include "FilaEnlazable.h"
#include "VentaLeida.h"

#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <memory>

// One record's values ready for its table, aligned with TablaDestino::Columnas().
struct FilaDestino
{
    QVariantList valores;
    QList<int> omitidas;   // positions left out: those columns keep their defaults
    FilaEnlazable enlazable;   // the values not left out, ready for binding

    // The values not left out, in order: what the row stores.
    QVariantList Guardados() const;
    // Stores `valor` (converted for the column already) in column c, left out or not.
    void Fija(int c, const QVariant &valor);
};

class TablaDestino
{
public:
    TablaDestino(const QSqlDatabase &cnn, const QString &tabla, const QStringList &campos);

    // False with Error() set when the table cannot be read. Names the table lacks,
    // its key column and repeated names are reported once, in *omitidas.
    bool Prepara(QList<OmisionImportacion> *omitidas);
    QString Error() const { return m_error; }

    const QString &Nombre() const { return m_tabla; }
    // The table's first column: the key the server gives a header, or the link
    // of a line to its header, which the program sets.
    const ColumnaTabla &ColumnaClave() const { return m_esquema->Columna(0); }
    const ColumnaTabla *Busca(const QString &nombre) const { return m_esquema->Busca(nombre); }
    const QList<const ColumnaTabla *> &Columnas() const { return m_columnas; }

    // values: one record, by the file's positions. acentosAComillas turns every
    // "´" back into a double quote (detail lines). What cannot be stored is
    // appended to *omitidas; the caller names the sale.
    FilaDestino Convierte(const QStringList &valores, bool acentosAComillas, QList<OmisionImportacion> *omitidas) const;
    // One value for the column at place c of Columnas(), read in the table's region.
    ValorConvertido ConvierteValor(const QVariant &valor, int c) const;

private:
    QSqlDatabase m_cnn;
    QString m_tabla;
    QStringList m_campos;
    std::shared_ptr<const EsquemaTabla> m_esquema;
    QList<const ColumnaTabla *> m_columnas;
    QList<int> m_posiciones;   // the file position of each of m_columnas
    // The computer's region when the table is learned, for every value read into it.
    QLocale m_region;
    QString m_error;
};
