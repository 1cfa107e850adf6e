#pragma once
// What a column list of the file tells: the link column (position 0 of its
// table) and the names written; and how each of those columns is read.
#include "ColumnasExportacion.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ListaColumnas
{
    QString tabla;
    QString enlace;
    QStringList nombres;
    QList<FormaColumna> formas;   // one per name
};
