/*
 * Turns database values into the text a transfer file carries under a given locale. Typed values
 * are dispatched on their QVariant type, while dates and times still in the server's own text are
 * taken apart field by field; both routes leave the final form of a date or time to
 * FormasRegionales. Decimals that arrive as text and the digits produced for a float or double
 * share one routine that trims zeros and places the separator. The two functions that return bool
 * clear *texto first, so it is empty whenever they return false.
 */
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
    // Moves i past a run of digits and tells whether it moved at all. Each side of the point needs
    // a digit: ".5" fails the first call and "5." the second.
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
    // Anything left over means this is no plain decimal: "1e5" stops at the e with i = 1, and
    // TextoDeValor then writes the text untouched.
    return i == texto.size();
}

} // namespace

// Nothing is validated here: the digits must already be an optional "-", digits and at most one
// ".".
void DecimalRegional(std::string_view digitos, QByteArrayView punto, QByteArray *texto)
{
    const size_t separador = digitos.find('.');
    // Only zeros to the right of the point go, so "1000" keeps its own. In "1000.00" the point is
    // at 4 and fin drops from 7 to 5; nothing is left after the point, so it goes too and "1000"
    // remains.
    if (separador != std::string_view::npos) {
        size_t fin = digitos.size();
        while (fin > separador + 1 && digitos[fin - 1] == '0')
            --fin;
        if (fin == separador + 1)
            --fin;
        digitos = digitos.substr(0, fin);
    }
    // This has to follow the trimming: "-0.00" has only now become "-0", and zero is written
    // without a sign.
    if (digitos == "-0") {
        texto->append('0');
        return;
    }
    // separador is still the position found before the cut. For "1000.00" it is 4, the new size,
    // so the number is whole. Without the second test a separator would follow it and the last
    // length would come out as -1.
    if (separador == std::string_view::npos || separador >= digitos.size()) {
        texto->append(digitos.data(), qsizetype(digitos.size()));
        return;
    }
    texto->append(digitos.data(), qsizetype(separador));
    texto->append(punto);
    texto->append(digitos.data() + separador + 1, qsizetype(digitos.size() - separador - 1));
}

namespace {

// The digits are ASCII, so Latin-1 loses nothing. The separator goes in and comes back as UTF-8,
// which keeps one outside ASCII intact.
QString DecimalRegional(const QString &digitos, const QLocale &region)
{
    QByteArray texto;
    DecimalRegional(digitos.toLatin1().toStdString(), FormasRegionales::PuntoDecimal(region).toUtf8(), &texto);
    return QString::fromUtf8(texto);
}

// The fewest digits that read back as the same value, never an exponent.
template<typename Real>
QString RealRegional(Real valor, const QLocale &region)
{
    char digitos[512]; // the smallest subnormal double takes 326 characters in fixed form
    // to_chars writes no terminating zero, so the length has to come from fin.
    const auto [fin, error] = std::to_chars(digitos, digitos + sizeof digitos, valor, std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(double(valor), 'g', QLocale::FloatingPointShortest);
    return DecimalRegional(QString::fromLatin1(digitos, fin - digitos), region);
}

// The digits of texto[desde, desde + largo) as a number; -1 when something else is there.
int Cifras(QStringView texto, qsizetype desde, qsizetype largo)
{
    // Checked before any character is read, so a field cut short gives -1. The callers ask for at
    // most six digits, which an int holds.
    if (desde + largo > texto.size())
        return -1;
    int numero = 0;
    for (qsizetype i = desde; i < desde + largo; ++i) {
        const char16_t c = texto[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        numero = numero * 10 + (c - u'0');
    }
    return numero;
}

// "YYYY-MM-DD"; invalid for a zero or impossible date.
QDate FechaGuardada(QStringView texto)
{
    if (texto.size() != 10 || texto[4] != u'-' || texto[7] != u'-')
        return QDate();
    const int anio = Cifras(texto, 0, 4);
    const int mes = Cifras(texto, 5, 2);
    const int dia = Cifras(texto, 8, 2);
    // Year -1 is a valid one for QDate, so the test on anio is what stops the -1 of Cifras, along
    // with year 0000.
    return anio > 0 && QDate::isValid(anio, mes, dia) ? QDate(anio, mes, dia) : QDate();
}

// "HH:MM:SS" with an optional fraction; invalid outside a day (the server's times
// run from -838 to 838 hours).
QTime HoraGuardada(QStringView texto)
{
    const qsizetype punto = texto.indexOf(u'.');
    if (punto >= 0) {
        // One to six digits must follow the point. They are then dropped without rounding:
        // "09:05:07.999999" gives 09:05:07.
        const qsizetype cifras = texto.size() - punto - 1;
        if (cifras < 1 || cifras > 6 || Cifras(texto, punto + 1, cifras) < 0)
            return QTime();
        texto = texto.first(punto);
    }
    // The exact size turns away "100:00:00", which has nine characters, and hours with a sign in
    // front; "24:00:00" gets past here and fails in isValid.
    if (texto.size() != 8 || texto[2] != u':' || texto[5] != u':')
        return QTime();
    const int hora = Cifras(texto, 0, 2);
    const int minuto = Cifras(texto, 3, 2);
    const int segundo = Cifras(texto, 6, 2);
    return QTime::isValid(hora, minuto, segundo) ? QTime(hora, minuto, segundo) : QTime();
}

} // namespace

bool TextoDeMomentoGuardado(QStringView guardado, QString *texto, const QLocale &region)
{
    texto->clear();
    // The fifth character tells the forms apart: "-" in "2013-04-07", "5" in "09:05:07". The size
    // comes first because both the index and first(10) need it.
    if (guardado.size() >= 10 && guardado[4] == u'-') {
        const QDate fecha = FechaGuardada(guardado.first(10));
        // With any character but a space in the eleventh place neither branch runs, and the empty
        // *texto becomes the false result.
        if (guardado.size() == 10) {
            *texto = FormasRegionales::TextoFecha(fecha, region);
        } else if (guardado[10] == u' ') {
            *texto = FormasRegionales::TextoFechaHora(fecha, HoraGuardada(guardado.sliced(11)), region);
        }
    } else {
        *texto = FormasRegionales::TextoHora(HoraGuardada(guardado), region);
    }
    return !texto->isEmpty();
}

bool TextoDeValor(const QVariant &valor, QMetaType tipoColumna, QString *texto, const QLocale &region)
{
    texto->clear();
    // A null succeeds with empty text whatever the column's type, so callers must look at the
    // result and not at *texto to detect a failure.
    if (valor.isNull())
        return true;
    switch (valor.typeId()) {
    case QMetaType::QByteArray:
        return false;
    // The column decides: "16.50" loses its last zero in a numeric column and stays as it is in a
    // text column, where it may be a code.
    case QMetaType::QString: {
        const QString cadena = valor.toString();
        *texto = EsNumerica(tipoColumna) && EsDecimalEscrito(cadena) ? DecimalRegional(cadena, region) : cadena;
        return true;
    }
    case QMetaType::Double:
        *texto = RealRegional(valor.toDouble(), region);
        return true;
    // Kept as a float: the shortest digits of 0.1f are "0.1", but widened to double the same value
    // needs "0.10000000149011612".
    case QMetaType::Float:
        *texto = RealRegional(valor.toFloat(), region);
        return true;
    // The general conversion would write "true" or "false".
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
