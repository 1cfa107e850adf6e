#pragma once
// Preparing and running a statement through the client library, waiting for the
// server's answer awake for a moment before sleeping on the connection. Most
// statements of an import are answered within tens of microseconds, and waking a
// sleeping thread costs about as long again on each of them.
#include <mysql.h>

// As mysql_stmt_prepare() and mysql_stmt_execute(), with the same results.
int PreparaEnServidor(MYSQL_STMT *sentencia, const char *texto, unsigned long largo);
int EjecutaEnServidor(MYSQL_STMT *sentencia);
// Makes the library's own waits on the connection (those of Qt's queries among them)
// try the socket awake for the same moment before sleeping.
void DespiertaAlEsperar(MYSQL *mysql);
