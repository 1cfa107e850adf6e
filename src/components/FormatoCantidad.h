#pragma once
// Amounts shown in the grids: an exact decimal text laid out by a display format
// such as "##,###,##0.00" (',' groups thousands, the digits after '.' are the
// decimals shown, the '0's before it the least integer digits), with the
// regional separators.
#include <QLocale>
#include <QString>

// "1234567.5" -> "1,234,567.50". Rounded half away from zero on the digits
// themselves. An empty text stays empty; a text that is not a decimal number is
// returned as it is.
QString FormateaCantidad(const QString &cantidad, const QString &formato, const QLocale &region = QLocale());
