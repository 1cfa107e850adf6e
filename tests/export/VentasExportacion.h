#pragma once
// Fixtures for the export tests: sale rows put straight into the test database,
// and the produced transfer file taken apart into lines and items.
#include "SoportePruebas.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace VentasExportacion {

// A header row with a few plain values; `columnas` overrides or adds. Its "Id".
qint32 InsertaVenta(const BaseDePrueba &base, const QString &tabla, const QVariantMap &columnas = {});
// A detail row of sale `id`; `columnas` overrides or adds.
void InsertaPartida(const BaseDePrueba &base, const QString &tablaDetalle, qint32 id, int partida,
                    const QVariantMap &columnas = {});

// The table's columns in table order, as the server lists them.
QStringList Columnas(const BaseDePrueba &base, const QString &tabla);

// The file's lines without their CR LF, decoded from Windows-1252. Empty when
// the file is missing or its last line does not end with CR LF.
QStringList Lineas(const QString &ruta);
// The items of one record or list line, read by the transfer reader.
QStringList Items(const QString &linea);

} // namespace VentasExportacion
