/*
 * Splits a form into pieces, each a numeric field or a single separator character, and walks the
 * same list to write a value or to read one. The constructor sets m_rapida only after accepting
 * the whole form; an early return leaves it false with some pieces already stored. Callers must
 * therefore check Rapida() before Escribe() or Lee(), which do not.
 */
#include "FormaNumerica.h"

#include <QChar>

#include <algorithm>
#include <charconv>
#include <iterator>

FormaNumerica::FormaNumerica(const QString &forma, bool conFecha, bool conHora)
{
    // Goes run by run: "dd/MM/yyyy" gives d with width 2, "/", M with width 2, "/", y with width
    // 4.
    for (qsizetype f = 0; f < forma.size();) {
        const char16_t letra = forma.at(f).unicode();
        qsizetype largo = 1;
        while (f + largo < forma.size() && forma.at(f + largo).unicode() == letra)
            ++largo;
        f += largo;
        const bool deFecha = letra == u'd' || letra == u'M' || letra == u'y';
        const bool deHora = letra == u'H' || letra == u'h' || letra == u'm' || letra == u's';
        if (deFecha || deHora) {
            // "ddd", "MMM" are names; "h" is the 24-hour clock only without "AP" (a letter: refused).
            if ((deFecha && !conFecha) || (deHora && !conHora) || (letra == u'y' ? largo != 4 : largo > 2))
                return;
            // Both hour letters are stored as H, so writing and reading need one case.
            m_piezas.append(Pieza{letra == u'h' ? u'H' : letra, int(largo), 0});
            continue;
        }
        if (QChar(letra).isLetter() || letra == u'\'' || QChar(letra).isSurrogate())
            return;
        // A repeated separator becomes one piece per character, which lets Lee() compare them
        // singly.
        for (qsizetype i = 0; i < largo; ++i)
            m_piezas.append(Pieza{0, 0, letra});
    }
    m_rapida = true;
}

bool FormaNumerica::Escribe(const QDate &fecha, const QTime &hora, QString *texto) const
{
    char16_t caracteres[64];
    qsizetype n = 0;
    for (const Pieza &pieza : m_piezas) {
        int valor = 0;
        switch (pieza.campo) {
        case 0:
            // A form too long for the buffer returns false, and *texto stays untouched because it
            // is assigned only at the end.
            if (n == qsizetype(std::size(caracteres)))
                return false;
            caracteres[n++] = pieza.separador;
            continue;
        case u'd': valor = fecha.day(); break;
        case u'M': valor = fecha.month(); break;
        case u'y':
            valor = fecha.year();
            if (valor < 1000 || valor > 9999)
                return false;
            break;
        case u'H': valor = hora.hour(); break;
        case u'm': valor = hora.minute(); break;
        default: valor = hora.second(); break;
        }
        char cifras[8];
        const auto [fin, error] = std::to_chars(cifras, cifras + sizeof cifras, valor);
        const qsizetype largo = fin - cifras;
        // The larger of the two counts, since a value can exceed its width: day 15 in a field of
        // width 1 takes two characters.
        if (n + std::max<qsizetype>(largo, pieza.ancho) > qsizetype(std::size(caracteres)))
            return false;
        // Day 5 with width 2 gets one zero and becomes "05".
        for (qsizetype i = largo; i < pieza.ancho; ++i)
            caracteres[n++] = u'0';
        for (qsizetype i = 0; i < largo; ++i)
            caracteres[n++] = char16_t(cifras[i]);
    }
    *texto = QString(reinterpret_cast<const QChar *>(caracteres), n);
    return true;
}

bool FormaNumerica::Lee(QStringView texto, Campos *campos) const
{
    *campos = Campos();
    qsizetype t = 0;
    for (const Pieza &pieza : m_piezas) {
        if (pieza.campo == 0) {
            if (t >= texto.size() || texto.at(t) != QChar(pieza.separador))
                return false;
            ++t;
            continue;
        }
        int *campo = nullptr;
        switch (pieza.campo) {
        case u'd': campo = &campos->dia; break;
        case u'M': campo = &campos->mes; break;
        case u'y': campo = &campos->anio; break;
        case u'H': campo = &campos->hora; break;
        case u'm': campo = &campos->minuto; break;
        default: campo = &campos->segundo; break;
        }
        // Refuses fields of variable width, and a field that appears twice, whose second value
        // would replace the first.
        if (pieza.ancho < 2 || *campo >= 0)
            return false;
        int valor = 0;
        for (int i = 0; i < pieza.ancho; ++i, ++t) {
            // Only the digits 0 to 9 are taken; a sign, a blank or a text that ends early fails.
            if (t >= texto.size() || texto.at(t) < QLatin1Char('0') || texto.at(t) > QLatin1Char('9'))
                return false;
            valor = valor * 10 + (texto.at(t).unicode() - u'0');
        }
        *campo = valor;
    }
    // Text left over is refused. Ranges are not checked here: month 99 passes, and the caller
    // finds it when it builds the date.
    return t == texto.size();
}
