#pragma once
// The windows' Yes/No question, asked on the terminal.
#include <QString>

enum class Respuesta { Si, No, SinTerminal };

// Nothing is asked without a terminal on standard input. Only "s", "si" or "sí" is Yes.
Respuesta PreguntaEnTerminal(const QString &pregunta);

// Whether the question of an order could be asked at all; checked before any work.
bool HayQuienConteste();

// Why nothing was done: the question could not be asked, or was not answered Yes.
QString TextoNoConfirmado(const QString &pregunta, Respuesta respuesta);
