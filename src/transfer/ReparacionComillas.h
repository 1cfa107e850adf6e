#pragma once
// Repair of the double quotes of an import copy, in place: every two double
// quotes followed by a blank or a vertical bar become two acute accents (0xB4),
// the third byte kept. Older files carry values with such quotes, which would
// otherwise end their item early. Works on the path given: the caller passes
// its private copy, never the user's file.
#include <QString>

#include <functional>

inline constexpr qint64 kBloqueReparacion = 1024 * 1024;

// avance(hecho, total) after every block, in bytes. False with *error set when
// the copy cannot be opened, read or written back.
bool ReparaComillas(const QString &rutaCopia, QString *error,
                    const std::function<void(qint64 hecho, qint64 total)> &avance = {},
                    qint64 tamanoBloque = kBloqueReparacion);
