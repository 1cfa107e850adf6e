#pragma once
// Rounding of decimal texts on their digits, as a DECIMAL column holds them and as
// amounts are shown: a double would lose digits and round the wrong way.
#include <QString>

// A plain decimal text ("-12.345", ".5", "7") rounded to `decimales` decimals,
// halves away from zero ("-12.35"). A text with no more decimals than that is
// returned as it is.
QString RedondeaDecimal(const QString &numero, int decimales);
