#pragma once
// The command line's work once the application object exists: the arguments
// understood, then the help or the order, each telling what it did.
#include <QStringList>

// `argumentos` as QCoreApplication::arguments() gives them, the program first;
// gives the exit code.
int EjecutaLineaOrdenes(const QStringList &argumentos);
