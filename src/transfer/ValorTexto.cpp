#include "ValorTexto.h"

#include "FormasRegionales.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>

namespace {

bool EsNumerica(QMetaType tipo)
{
    switch (tipo.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// -digits[.digits], as decimal columns come from the driver.
bool EsDecimalEscrito(const QString &texto)
{
    qsizetype i = texto.startsWith(QLatin1Char('-')) ? 1 : 0;
    const auto digitos = [&] {
        const qsizetype desde = i;
        while (i < texto.size() && texto.at(i) >= QLatin1Char('0') && texto.at(i) <= QLatin1Char('9'))
            ++i;
        return i > desde;
    };
    if (!digitos())
        return false;
    if (i < texto.size() && texto.at(i) == QLatin1Char('.')) {
        ++i;
        if (!digitos())
            return false;
    }
    return i == texto.size();
}

// "-16.50" -> "-16.5", "1000.00" -> "1000", with the regional decimal separator.
// Done on the digits themselves: a decimal column's value is exact and stays so.
QString DecimalRegional(QString digitos, const QLocale &region)
{
    const qsizetype punto = digitos.indexOf(QLatin1Char('.'));
    if (punto >= 0) {
        qsizetype fin = digitos.size();
        while (fin > punto + 1 && digitos.at(fin - 1) == QLatin1Char('0'))
            --fin;
        if (fin == punto + 1)
            --fin;
        digitos.truncate(fin);
    }
    if (digitos == QLatin1String("-0"))
        return QStringLiteral("0");
    if (punto >= 0 && punto < digitos.size())
        digitos.replace(punto, 1, FormasRegionales::PuntoDecimal(region));
    return digitos;
}

// The fewest digits that read back as the same value, never an exponent.
template<typename Real>
QString RealRegional(Real valor, const QLocale &region)
{
    char digitos[512]; // the smallest subnormal double takes 326 characters in fixed form
    const auto [fin, error] = std::to_chars(digitos, digitos + sizeof digitos, valor, std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(double(valor), 'g', QLocale::FloatingPointShortest);
    return DecimalRegional(QString::fromLatin1(digitos, fin - digitos), region);
}

} // namespace

bool TextoDeValor(const QVariant &valor, QMetaType tipoColumna, QString *texto, const QLocale &region)
{
    texto->clear();
    if (valor.isNull())
        return true;
    switch (valor.typeId()) {
    case QMetaType::QByteArray:
        return false;
    case QMetaType::QString: {
        const QString cadena = valor.toString();
        *texto = EsNumerica(tipoColumna) && EsDecimalEscrito(cadena) ? DecimalRegional(cadena, region) : cadena;
        return true;
    }
    case QMetaType::Double:
        *texto = RealRegional(valor.toDouble(), region);
        return true;
    case QMetaType::Float:
        *texto = RealRegional(valor.toFloat(), region);
        return true;
    case QMetaType::Bool:
        *texto = valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case QMetaType::QDate:
        *texto = FormasRegionales::TextoFecha(valor.toDate(), region);
        return true;
    case QMetaType::QDateTime:
        *texto = FormasRegionales::TextoFechaHora(valor.toDateTime(), region);
        return true;
    case QMetaType::QTime:
        *texto = FormasRegionales::TextoHora(valor.toTime(), region);
        return true;
    // Whole numbers: plain digits, "-" in front (what the general conversion gives, without its look-up).
    case QMetaType::Int:
        *texto = QString::number(valor.toInt());
        return true;
    case QMetaType::UInt:
        *texto = QString::number(valor.toUInt());
        return true;
    case QMetaType::LongLong:
        *texto = QString::number(valor.toLongLong());
        return true;
    case QMetaType::ULongLong:
        *texto = QString::number(valor.toULongLong());
        return true;
    default:
        break;
    }
    if (!valor.canConvert<QString>())
        return false;
    // Whole numbers of the other widths too.
    *texto = valor.toString();
    return true;
}
