#pragma once
// Some columns of stored sale headers, read back by Id a lot at a time. Only the
// columns asked for travel: the posting needs a few of the header's columns for
// every sale, and the copy of the customer only for the sales that create one.
#include "BasesDD.h"
#include "ConjuntoDatos.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>

class LecturaEncabezados
{
public:
    // columnas: the program's names, in the order the values are wanted.
    explicit LecturaEncabezados(const QStringList &columnas);

    // The rows of `tabla` ("facturas" or "remisiones") with those ids that are there,
    // by Id: one value per column asked for, null for a column the table lacks.
    // False with *error set (the server's reason) when they cannot be read.
    bool Lee(const QSqlDatabase &cnn, const QString &tabla, const QVariantList &ids,
             QHash<qint32, QVariantList> *filas, QString *error);

private:
    QStringList m_columnas;
    BasesDD m_bases;
    std::map<QString, ConjuntoDatos> m_conjuntos;   // one per table
};
