#pragma once
// Everything the command line tells: lines for the person, the reason of a failure
// on standard error, and with --json one object on standard output at the end.
#include "CodigoSalida.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// A list of the final object written one element at a time: the list of every sale of
// a large file is never held as JSON in memory.
struct ListaJson
{
    QString clave;
    qsizetype cuenta = 0;
    // Asked for once each, from 0 to cuenta - 1 in order; appends the element's compact
    // JSON to the output.
    std::function<void(qsizetype, QByteArray *)> elemento;
};

class Informe
{
public:
    explicit Informe(bool json) : m_json(json) {}

    // Standard output, or standard error while standard output is kept for the JSON object.
    void Mensaje(const QString &texto) const;
    // Always standard error.
    void Aviso(const QString &texto) const;

    // The reason on standard error and, with --json, {"error": reason}.
    int Falla(CodigoSalida codigo, const QString &motivo) const;
    // With --json, the object, with the lists among its members in the order QJsonObject
    // keeps; the code is Hecho.
    int Termina(const QJsonObject &resultado, const QList<ListaJson> &listas = {}) const;

private:
    bool m_json;
};

// The line breaks of the window texts (CR LF, lone CR) as terminal lines.
QString TextoDeTerminal(const QString &texto);
