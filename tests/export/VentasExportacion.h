#pragma once
// Fixtures for the export tests: the columns of a table, and the produced
// transfer file taken apart into lines and items.
#include "SoportePruebas.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace VentasExportacion {

// The table's columns in table order, as the server lists them.
QStringList Columnas(const BaseDePrueba &base, const QString &tabla);

// The file's lines without their CR LF, decoded from Windows-1252. Empty when
// the file is missing or its last line does not end with CR LF.
QStringList Lineas(const QString &ruta);
// The items of one record or list line, read by the transfer reader.
QStringList Items(const QString &linea);

} // namespace VentasExportacion
