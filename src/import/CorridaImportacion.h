#pragma once
// One whole import run over a transfer file: the temporary copy, its quote
// repair, the column lists, the record loop that stores the sales, the deletion
// of the copy and the posting pass, all inside one database transaction. Either
// every new sale of the file is stored and posted, or the database is left as
// it was (counters may have advanced).
#include "AvisosImportacion.h"
#include "ResultadoImportacion.h"

#include <QSqlDatabase>
#include <QString>

class CorridaImportacion
{
public:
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
    static constexpr int kIntentos = 4;
    static constexpr int kPausaMs = 250;   // times the attempt: 0.25 s, 0.5 s, 0.75 s

    bool EjecutaUnaVez(const QString &archivo, const QString &rutaCopia, const QSqlDatabase &cnn,
                       AvisosImportacion *avisos, bool prueba, ResultadoImportacion *resultado);
    // The quote repair of the working copy, in place; false with *error set.
    static bool CompruebaIntegridad(const QString &stArchivo, AvisosImportacion &avisos, QString *error);

    QString m_error;
    bool m_bloqueada = false;   // the last attempt ended in a deadlock or a lock wait timeout
};
