/*
 * Rounds on the digits of the text, carrying by hand, with no conversion to a number at any point.
 */
#include "RedondeoDecimal.h"

QString RedondeaDecimal(const QString &numero, int decimales)
{
    const bool negativo = numero.startsWith(QLatin1Char('-'));
    const QStringView sinSigno = QStringView(numero).mid(negativo ? 1 : 0);
    const qsizetype punto = sinSigno.indexOf(QLatin1Char('.'));
    const QStringView fraccion = punto < 0 ? QStringView() : sinSigno.mid(punto + 1);
    if (fraccion.size() <= decimales)
        return numero;
    // For "-9.995" to 2 decimals the digits kept are "999"; the next one is 5, so the carry turns
    // them into "000" and a 1 goes in front: "1000" becomes "-10.00".
    QString cifras = (punto <= 0 ? QStringLiteral("0") : sinSigno.left(punto).toString()) + fraccion.left(decimales).toString();
    if (fraccion.at(decimales) >= QLatin1Char('5')) {
        qsizetype i = cifras.size() - 1;
        while (i >= 0 && cifras.at(i) == QLatin1Char('9'))
            cifras[i--] = QLatin1Char('0');
        if (i < 0)
            cifras.prepend(QLatin1Char('1'));
        else
            cifras[i] = QChar(cifras.at(i).unicode() + 1);
    }
    QString redondeado = cifras.left(cifras.size() - decimales);
    if (decimales > 0)
        redondeado += QLatin1Char('.') + cifras.right(decimales);
    return negativo ? QLatin1Char('-') + redondeado : redondeado;
}
