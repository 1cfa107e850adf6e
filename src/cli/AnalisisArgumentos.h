#pragma once
// From the argument list to a Peticion, or to the reason why the usage is wrong.
#include "Peticion.h"

#include <QStringList>

struct AnalisisArgumentos
{
    Peticion peticion;
    QString error;   // not empty: wrong usage, nothing may be done
};

// `argumentos` as QCoreApplication::arguments() gives them, the program first.
AnalisisArgumentos AnalizaArgumentos(const QStringList &argumentos);
