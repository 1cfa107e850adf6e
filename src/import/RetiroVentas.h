#pragma once
// Takes stored sales out again: their headers and detail lines. A sale refused
// after it was stored leaves nothing behind.
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct VentaRetirada
{
    QString tabla;   // "facturas" or "remisiones"
    qint32 id = 0;
};

// False with *error set when the server refused (the run cannot go on then).
bool RetiraVentas(const QSqlDatabase &cnn, const QList<VentaRetirada> &ventas, QString *error);
