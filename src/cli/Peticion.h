#pragma once
// What the command line was asked to do, once its arguments are understood.
#include <QDate>
#include <QString>

#include <optional>

enum class Orden { Ninguna, Exportar, Importar, Revisar, Credenciales };

enum class TipoVentas { Ambas, Facturas, Remisiones };

struct Peticion
{
    Orden orden = Orden::Ninguna;
    bool ayuda = false;
    bool json = false;
    QString ini;              // empty: expimpventas.ini beside the program
    QString archivo;
    QDate desde;              // invalid: open on that side
    QDate hasta;
    TipoVentas tipo = TipoVentas::Ambas;
    QString cliente;          // empty: every customer
    bool si = false;          // confirmed beforehand
    bool prueba = false;      // import rolled back at the end
    QString informe;          // PDF report to write at the end; empty: none
    std::optional<QString> usuario;
};
