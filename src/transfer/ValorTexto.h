#pragma once
// The text form in which a database value travels in a transfer file, under
// the regional settings in force.
#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <string_view>

// tipoColumna is the column's type as the driver reports it: decimal columns
// may hand over their value as text ("16.50"), which is then written as the
// number it is. False when the value has no text form (raw bytes such as
// pictures); *texto is then empty and the caller reports the column.
bool TextoDeValor(const QVariant &valor, QMetaType tipoColumna, QString *texto, const QLocale &region = QLocale());

// A date, a date and time or a time of day as the server writes it ("2013-04-07",
// "2013-04-07 02:30:00", "09:05:07"; fractions of a second are not carried), in
// the regional forms, field by field: no time zone takes part, so an hour that
// the clocks skip is written as stored. False for what is no date or no time of
// day ("0000-00-00", "2013-02-30", "100:00:00"); *texto is then empty.
bool TextoDeMomentoGuardado(QStringView guardado, QString *texto, const QLocale &region = QLocale());

// The exact digits of a decimal as the server writes them ("-16.50", "1000.00"), as
// the file carries them ("-16.5", "1000"): appended to *texto, `punto` (UTF-8) as
// the decimal separator. Done on the digits themselves: the value stays exact.
void DecimalRegional(std::string_view digitos, QByteArrayView punto, QByteArray *texto);
