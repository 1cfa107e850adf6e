#pragma once
// A date or time form taken apart once into its numeric fields and separators,
// to write and read values without Qt's general formatter and parser: those take
// the form apart again at every value, and the parser builds local date-times
// (each with a time-zone look-up) at every step. A form with anything else in it
// (names, quotes, AM/PM) is not taken: Rapida() is false and Qt does the work.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTime>

class FormaNumerica
{
public:
    // The fields a text holds; -1 where the form has none.
    struct Campos
    {
        int anio = -1, mes = -1, dia = -1, hora = -1, minuto = -1, segundo = -1;
    };

    FormaNumerica() = default;
    // conFecha / conHora: which fields the form may have.
    FormaNumerica(const QString &forma, bool conFecha, bool conHora);
    bool Rapida() const { return m_rapida; }

    // False (nothing written) for a year without exactly four digits.
    bool Escribe(const QDate &fecha, const QTime &hora, QString *texto) const;
    // The fields of a text written exactly in the form. Only for forms whose fields
    // all have a fixed width: a one-digit field is Qt's to read (it takes two digits too).
    bool Lee(QStringView texto, Campos *campos) const;

private:
    struct Pieza
    {
        char16_t campo;   // 'd', 'M', 'y', 'H', 'm', 's', or 0 for the separator
        int ancho;        // 1: no leading zero; 2 or 4: zero-padded
        char16_t separador;
    };
    bool m_rapida = false;
    QList<Pieza> m_piezas;
};
