#pragma once
// A value converted to what a column can hold, or the reason it cannot be stored.
#include "EsquemaTabla.h"
#include "FilaEnlazable.h"

#include <QLocale>
#include <QVariant>

struct ValorConvertido
{
    bool valido = false;
    QVariant valor;   // what is bound; a null QVariant stores NULL
    QString motivo;   // why it cannot be stored, when !valido
};

// Texts are read in the regional forms (dates, times, decimal separator); other
// values are checked against the column's range. An empty text stores NULL in a
// column that is not a text column. A caller converting many values gives the region
// it took once: building the computer's for each value costs more than converting it.
ValorConvertido ConvierteParaColumna(const QVariant &valor, const ColumnaTabla &columna,
                                     const QLocale &region = QLocale());
// The same conversion, with the value appended to the row ready for binding.
// False with *motivo set when it cannot be stored.
bool EnlazaParaColumna(const QVariant &valor, const ColumnaTabla &columna, FilaEnlazable *fila, QString *motivo,
                       const QLocale &region = QLocale());
