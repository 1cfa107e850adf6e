#pragma once
// The few things the command line needs from the console, behind one interface
// so that the platform calls stay in Terminal.cpp.
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Terminal {

// The console shows and takes UTF-8 (a no-op where it already does).
void PreparaConsola();

// The text as UTF-8, as it is (no line end added), flushed at once.
void EscribeSalida(const QString &texto);    // standard output
void EscribeSalida(QByteArrayView utf8);     // standard output, bytes already in UTF-8
void EscribeErrores(const QString &texto);   // standard error

bool EntradaEsTerminal();   // standard input
bool ErroresEsTerminal();   // standard error

// One line of standard input without its line end; empty optional at the end of input.
std::optional<QString> LeeLinea();
// The same, without showing what is typed when standard input is a terminal.
std::optional<QString> LeeLineaOculta();

} // namespace Terminal
