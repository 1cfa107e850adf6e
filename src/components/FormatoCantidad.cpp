/*
 * Lays out a decimal text by a display format, working on its digits and never through a
 * floating-point number, so long amounts lose nothing. The format gives the decimals, the least
 * integer digits and whether to group; the text is then checked, rounded by RedondeaDecimal,
 * padded, grouped and given its sign last.
 */
#include "FormatoCantidad.h"

#include "RedondeoDecimal.h"

namespace {

// True for an empty text, so ".5" and "5." pass as numbers. Digits of other scripts do not count.
bool SoloDigitos(const QString &texto)
{
    for (const QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString FormateaCantidad(const QString &cantidad, const QString &formato, const QLocale &region)
{
    const QString texto = cantidad.trimmed();
    if (texto.isEmpty())
        return QString();

    const qsizetype puntoFormato = formato.indexOf(QLatin1Char('.'));
    const QString parteEntera = puntoFormato < 0 ? formato : formato.left(puntoFormato);
    // In "##,###,##0.00" the point is at 10 of 13 characters, which leaves 2 decimals; the one '0'
    // before it asks for at least one integer digit.
    const int decimales = puntoFormato < 0 ? 0 : int(formato.size() - puntoFormato - 1);
    const int minimoEnteros = int(parteEntera.count(QLatin1Char('0')));
    const bool agrupa = parteEntera.contains(QLatin1Char(','));

    const bool negativo = texto.startsWith(QLatin1Char('-'));
    const QString numero = negativo ? texto.mid(1) : texto;
    const qsizetype punto = numero.indexOf(QLatin1Char('.'));
    QString enteros = punto < 0 ? numero : numero.left(punto);
    QString fraccion = punto < 0 ? QString() : numero.mid(punto + 1);
    // A lone "-" or ".", an exponent or a leading "+" also ends here, and the text goes back
    // untrimmed.
    if ((enteros.isEmpty() && fraccion.isEmpty()) || !SoloDigitos(enteros) || !SoloDigitos(fraccion))
        return cantidad;

    const QString redondeado = RedondeaDecimal(numero, decimales);
    const qsizetype puntoRedondeado = redondeado.indexOf(QLatin1Char('.'));
    enteros = puntoRedondeado < 0 ? redondeado : redondeado.left(puntoRedondeado);
    fraccion = puntoRedondeado < 0 ? QString() : redondeado.mid(puntoRedondeado + 1);
    // Fills up missing decimals: "5" with two decimals becomes "50".
    fraccion = fraccion.leftJustified(decimales, QLatin1Char('0'));
    while (enteros.size() > 1 && enteros.startsWith(QLatin1Char('0')))
        enteros.remove(0, 1);
    // A format without a '0' before the point shows no integer zero: 0.5 under "#.00" gives ".50".
    if (enteros == QLatin1String("0") && minimoEnteros == 0)
        enteros.clear();
    enteros = enteros.rightJustified(minimoEnteros, QLatin1Char('0'));

    QString resultado;
    if (agrupa) {
        for (qsizetype i = 0; i < enteros.size(); ++i) {
            // A separator goes wherever a multiple of three digits is left: in 1234567, before the
            // second digit (6 left) and the fifth (3 left).
            if (i > 0 && (enteros.size() - i) % 3 == 0)
                resultado += region.groupSeparator();
            resultado += enteros.at(i);
        }
    } else {
        resultado = enteros;
    }
    if (decimales > 0)
        resultado += region.decimalPoint() + fraccion;
    // Looked at after rounding, so -0.004 with two decimals shows as "0.00", without a sign.
    bool cero = true;
    for (const QChar c : enteros + fraccion)
        cero = cero && c == QLatin1Char('0');
    return negativo && !cero ? QLatin1Char('-') + resultado : resultado;
}
