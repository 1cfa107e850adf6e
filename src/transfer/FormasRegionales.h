#pragma once
// The regional text forms that values take in transfer files and date boxes.
// Both installations must share regional settings; these functions make the forms
// lossless (four-digit years, seconds kept) where the locale's own would not be.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace FormasRegionales {

// Short date form with the year widened to four digits ("dd/MM/yy" -> "dd/MM/yyyy").
QString FormatoFecha(const QLocale &region = QLocale());
// Short time form with seconds ("HH:mm" -> "HH:mm:ss"), never a time zone.
QString FormatoHora(const QLocale &region = QLocale());
// Date, a blank, time.
QString FormatoFechaHora(const QLocale &region = QLocale());

// The decimal separator, asked of the locale once per locale and kept for the whole program.
const QString &PuntoDecimal(const QLocale &region = QLocale());

QString TextoFecha(const QDate &fecha, const QLocale &region = QLocale());
QString TextoHora(const QTime &hora, const QLocale &region = QLocale());
// Midnight gives the date alone (as the file format writes it).
QString TextoFechaHora(const QDateTime &momento, const QLocale &region = QLocale());
// The same from the fields themselves: no time zone takes part.
QString TextoFechaHora(const QDate &fecha, const QTime &hora, const QLocale &region = QLocale());

// Reading back: the forms above, plus the locale's own short forms. Invalid on failure.
QDate LeeFecha(const QString &texto, const QLocale &region = QLocale());
QTime LeeHora(const QString &texto, const QLocale &region = QLocale());
// A date alone reads as that date at midnight. Under Qt::UTC the fields are kept
// as written, also in an hour that the local clocks skip.
QDateTime LeeFechaHora(const QString &texto, const QLocale &region = QLocale(), Qt::TimeSpec zona = Qt::LocalTime);

} // namespace FormasRegionales
