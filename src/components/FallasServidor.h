#pragma once
// Which failures of a statement end an import run. A value or a row the server
// refuses only leaves that row out; a lost connection, a lock that could not be
// had or a transaction the server rolled back on its own leave nothing to go on
// with.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

bool EsFallaFatal(const QSqlError &error, const QSqlDatabase &cnn);

// After a posting step failed: true when what failed was the sale's own data (a
// value or a row the server refuses, or a check of the program before writing),
// false for a failure of the server or the installation, which ends the run.
bool FallaDeLaVenta(const QSqlDatabase &cnn);

// A deadlock or a lock wait timeout (server codes 1213, 1205): the server rolled
// the transaction back or gave up waiting; the same work may go through later.
bool EsBloqueo(unsigned int codigo);

// The server's reason, in a sentence that can be shown.
QString MotivoFalla(const QSqlError &error);

// Why a connection could not be opened, in Spanish, for the codes a user meets (wrong
// login, a database that does not exist, a server that cannot be reached); empty for
// any other, whose only reason is the server's own text.
QString ExplicacionConexion(const QSqlError &error, const QString &base);

// "se perdió la conexión con el servidor MySQL (...)", without a capital or a stop.
QString TextoConexionPerdida();
// Asks the server: true when the connection no longer answers.
bool ConexionPerdida(const QSqlDatabase &cnn);
