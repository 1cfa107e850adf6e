#pragma once
// Writes the report as a PDF file with Qt's own PDF writer. Needs a QGuiApplication
// (the offscreen platform will do). Amounts are shown in the regional form.
#include "DatosInforme.h"

#include <QString>

// False with *error set; no file is left then.
bool EscribeInformePdf(const DatosInforme &datos, const QString &ruta, QString *error);
