#pragma once
// What a database holds, table by table: its columns, its row count and the
// server's checksum of its rows. Two equal prints mean nothing was added,
// changed or removed anywhere, the table layouts included.
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct HuellaTabla
{
    QString columnas;   // names and types in table order
    qlonglong filas = 0;
    QString suma;       // CHECKSUM TABLE
    bool operator==(const HuellaTabla &otra) const = default;
};

class HuellaBase
{
public:
    // Every table of the connection's database; `sin` names tables left out
    // (the host counters may advance, also when an import is rolled back).
    static HuellaBase Toma(const QSqlDatabase &db, const QStringList &sin = {});

    bool operator==(const HuellaBase &otra) const { return m_tablas == otra.m_tablas; }
    // The tables that differ, with both prints, for a failing comparison.
    QString Diferencias(const HuellaBase &otra) const;
    qlonglong Filas(const QString &tabla) const { return m_tablas.value(tabla).filas; }
    // Table names and their columns only, one table a line.
    QString Esquema() const;
    QString Error() const { return m_error; }

private:
    QMap<QString, HuellaTabla> m_tablas;
    QString m_error;
};

// QVERIFY2-style: the database is exactly as printed before.
#define VERIFICA_SIN_CAMBIOS(antes, despues) \
    QVERIFY2((despues).Error().isEmpty() && (antes) == (despues), qPrintable((antes).Diferencias(despues) + (despues).Error()))
