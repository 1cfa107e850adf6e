#pragma once
// What the command line's exit status means to the script that runs it.

enum class CodigoSalida : int {
    Hecho = 0,
    Fallo = 1,               // the reason is on standard error; an import changed nothing
    UsoIncorrecto = 2,
    ArchivoIncorrecto = 3,   // not a sales transfer file
    NoConfirmado = 4,
    VentasRechazadas = 5,   // an import stored the rest; some sales were refused for their own data
};
