#pragma once
// Runs the record loop of an import over the bytes of a transfer file, inside a
// transaction on the given connection, without the posting pass: what the
// storing of sales does, seen on its own.
#include "AvisosImportacion.h"
#include "ResultadoImportacion.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>

// Keeps every notice, in order.
class AvisosGuardados : public AvisosImportacion
{
public:
    void Estado(const QString &texto) override { estados << texto; }
    void Limpia() override { ++limpiezas; }
    void Leida(const VentaLeida &venta) override { leidas << venta; }
    void Avance(qint64 hecho, qint64 total) override
    {
        ultimoAvance = hecho;
        totalAvance = total;
    }
    void Contabiliza() override { ++contabilizaciones; }
    void Revertida() override { ++revertidas; }

    QStringList estados;
    QList<VentaLeida> leidas;
    int limpiezas = 0;
    int contabilizaciones = 0;
    int revertidas = 0;
    qint64 ultimoAvance = 0;
    qint64 totalAvance = 0;
};

struct CargaPrueba
{
    bool ok = false;
    QString error;
    ResultadoImportacion resultado;
    AvisosGuardados avisos;

    // Commits when the loop ends well, rolls back otherwise.
    static CargaPrueba Ejecuta(const QSqlDatabase &cnn, const QByteArray &archivo);
};
