#pragma once
// What a column list of the file tells: the link column (position 0 of its
// table) and the names written.
#include <QString>
#include <QStringList>

struct ListaColumnas
{
    QString tabla;
    QString enlace;
    QStringList nombres;
};
