#pragma once
// One whole import run over a transfer file: the temporary copy, its quote
// repair, the column lists, the record loop that stores the sales, the deletion
// of the copy and the posting pass, all inside one database transaction. Either
// every new sale of the file is stored and posted, or the database is left as
// it was (counters may have advanced).
#include "AvisosImportacion.h"
#include "VentaLeida.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct ResultadoImportacion
{
    qint64 leidas = 0;       // header records read
    qint64 importadas = 0;   // stored and posted (0 after a failure)
    qint64 rechazadas = 0;   // already in the destination, or not storable
    QList<VentaLeida> ventas;   // in file order; every nuevoId is 0 after a failure
    QList<OmisionImportacion> omitidos;
    qint64 omitidosSinListar = 0;   // beyond the cap of the list
};

class CorridaImportacion
{
public:
    // Past this many entries omissions are only counted, so memory stays flat.
    static constexpr qsizetype kMaximoOmisiones = 1000;

    // The fixed name of the working copy in the program folder.
    static QString NombreCopia() { return QStringLiteral("Temporal131008.txt"); }

    // archivo: the user's transfer file, only read. rutaCopia: where the working
    // copy goes (any older file there is replaced; it is deleted at the end in
    // every case). cnn: the main connection, open and not inside a transaction.
    // prueba: do everything, then roll back. avisos may be null.
    // False with Error() set when the run failed; the result is filled either way.
    bool Ejecuta(const QString &archivo, const QString &rutaCopia, const QSqlDatabase &cnn,
                 AvisosImportacion *avisos, bool prueba, ResultadoImportacion *resultado);

    // Spanish, for a box titled "Error": that no sale was imported and the
    // database is unchanged, what failed and where, and the server's reason.
    QString Error() const { return m_error; }

private:
    QString m_error;
};
