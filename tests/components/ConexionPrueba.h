#pragma once
// A BasesDD connection on a test database, as the program opens its own.
#include "BasesDD.h"
#include "SoportePruebas.h"

#include <QSqlDatabase>
#include <QTest>

inline BasesDD BasesDelServidorDePrueba()
{
    BasesDD bases;
    bases.cRuta = SoportePruebas::Servidor();
    bases.cPuerto = QString::number(SoportePruebas::Puerto());
    bases.cUsuario = SoportePruebas::Usuario();
    return bases;
}

inline QSqlDatabase AbreConexion(const BaseDePrueba &base)
{
    BasesDD bases = BasesDelServidorDePrueba();
    QSqlDatabase cnn;
    if (!bases.AbrirBdD(cnn, base.Nombre()))
        qFatal("%s", qPrintable(bases.Error()));
    return cnn;
}
