#pragma once
// The text form in which a database value travels in a transfer file, under
// the regional settings in force.
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>

// tipoColumna is the column's type as the driver reports it: decimal columns
// may hand over their value as text ("16.50"), which is then written as the
// number it is. False when the value has no text form (raw bytes such as
// pictures); *texto is then empty and the caller reports the column.
bool TextoDeValor(const QVariant &valor, QMetaType tipoColumna, QString *texto, const QLocale &region = QLocale());
