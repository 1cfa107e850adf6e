#pragma once
// Preparing and running a statement through the client library, waiting for the
// server's answer awake for a moment before sleeping on the connection. Most
// statements of an import are answered within tens of microseconds, and waking a
// sleeping thread costs about as long again on each of them.
#include <mysql.h>

// As mysql_stmt_prepare() and mysql_stmt_execute(), with the same results.
int PreparaEnServidor(MYSQL_STMT *sentencia, const char *texto, unsigned long largo);
int EjecutaEnServidor(MYSQL_STMT *sentencia);
// The same in two steps: EmpiezaEnServidor() sends the statement and returns while
// the server runs it (its values are in the library's hands by then); the thread may
// do other work, but the connection runs nothing else until TerminaEnServidor() has
// the answer and gives mysql_stmt_execute()'s result.
struct EjecucionEnServidor
{
    MYSQL_STMT *sentencia = nullptr;
    int espera = 0;   // what the library waits for; 0: the answer is in
    int resultado = 0;
    bool EnCurso() const { return espera != 0; }
};
void EmpiezaEnServidor(MYSQL_STMT *sentencia, EjecucionEnServidor *ejecucion);
int TerminaEnServidor(EjecucionEnServidor *ejecucion);
// Makes the library's own waits on the connection (those of Qt's queries among them)
// try the socket awake for the same moment before sleeping.
void DespiertaAlEsperar(MYSQL *mysql);
