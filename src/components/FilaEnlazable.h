#pragma once
// A row's values worked out for binding ahead of time, on any thread: numbers,
// dates and times as the client library takes them, texts already in UTF-8 in one
// block. A prepared statement then only points at them.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTime>
#include <QVariant>

struct ValorEnlazable
{
    enum class Clase : quint8 { Nulo, Entero, SinSigno, Real, Fecha, Hora, FechaHora, Bytes, Texto };
    Clase clase = Clase::Nulo;
    QTime hora;
    QDate fecha;
    // Only the member of the value's class holds anything: rows of many values are
    // kept and bound by the thousand, and a small value is read and written faster.
    union {
        qint64 entero = 0;
        double real;
        qsizetype desde;   // texts and bytes: where they stand in their block
    };
    qsizetype largo = 0;

    // Texts and bytes, whose bytes stand in a block.
    bool EnBloque() const { return clase == Clase::Texto || clase == Clase::Bytes; }

    // As Qt's driver would bind it: null, integers, reals, dates and times, bytes,
    // and everything else as its text. Texts and bytes are appended to *bytes.
    static ValorEnlazable De(const QVariant &valor, QByteArray *bytes);
    // A text, appended to *bytes in UTF-8.
    static ValorEnlazable Texto(QStringView texto, QByteArray *bytes);
};

struct FilaEnlazable
{
    QList<ValorEnlazable> valores;
    QByteArray bytes;

    void Agrega(const QVariant &valor) { valores << ValorEnlazable::De(valor, &bytes); }
    void Agrega(const ValorEnlazable &valor) { valores << valor; }
    // A text, in UTF-8 at the end of the block.
    void AgregaTexto(QStringView texto);
    // Empty again, its room kept for the next row.
    void Vacia();
};
