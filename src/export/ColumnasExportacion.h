#pragma once
// What the export selects of each column and how its value comes into the file,
// decided by the column's real type in the table, not by what the driver hands
// over: a text with a binary collation arrives as bytes and is still text.
#include "EsquemaTabla.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class FormaColumna {
    Tal,       // the driver's value in its text form (reals, types the export does not know)
    Entero,    // whole numbers: digits
    Decimal,   // exact decimals, selected as their text
    Texto,     // text whatever its collation (also JSON): bytes are its UTF-8
    Momento,   // dates and times, selected as the server writes them
    Digitos,   // BIT and YEAR, selected as whole numbers
    Bytes,     // BINARY, VARBINARY, BLOB: only their length is selected
    Vaciada,   // never carried ("CBB" of the headers): not even read
};

namespace ColumnasExportacion {

// The form of each name of a list, in its order. A name the table no longer has is
// taken as it comes (Tal).
QList<FormaColumna> Formas(const EsquemaTabla &esquema, const QStringList &nombres, const QString &vaciada);

// The select list: the link column, then each name as its form selects it.
QString Seleccion(const QString &enlace, const QStringList &nombres, const QList<FormaColumna> &formas);

// What the values of an export need of the region, worked out once.
struct RegionExportacion
{
    explicit RegionExportacion(const QLocale &region);
    QLocale region;
    QByteArray punto;   // the decimal separator, UTF-8
};

// The value's text for the file. True when it is the value as stored; false when
// the file carries *texto instead, *motivo saying why (Spanish, lower case).
bool Texto(const QVariant &valor, QMetaType tipo, FormaColumna forma, QString *texto, QString *motivo,
           const QLocale &region);

// Whether the server's text form of a column of this form tells all that Texto()
// would make of the driver's value: every form but Tal.
bool LeeTextoServidor(FormaColumna forma);

// The same from the server's text form of the value (`valor` null for NULL), the
// text appended to *texto as UTF-8.
bool TextoDeServidor(const char *valor, qsizetype largo, FormaColumna forma, QByteArray *texto, QString *motivo,
                     const RegionExportacion &region);

} // namespace ColumnasExportacion
