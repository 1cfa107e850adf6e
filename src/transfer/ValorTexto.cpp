#include "ValorTexto.h"

#include "FormasRegionales.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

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

// A date or time form of FormasRegionales taken apart once: numeric fields and
// separators only. Any other form (names, quotes, AM/PM, other digits) is left
// to QLocale, which gives the same text but parses the form at every value.
class FormaNumerica
{
public:
    FormaNumerica() = default;
    FormaNumerica(const QString &forma, bool conFecha, bool conHora);
    bool Rapida() const { return m_rapida; }
    // False (nothing written) for a year without exactly four digits.
    bool Escribe(const QDate &fecha, const QTime &hora, QString *texto) const;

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

FormaNumerica::FormaNumerica(const QString &forma, bool conFecha, bool conHora)
{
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
            m_piezas.append(Pieza{letra == u'h' ? u'H' : letra, int(largo), 0});
            continue;
        }
        if (QChar(letra).isLetter() || letra == u'\'' || QChar(letra).isSurrogate())
            return;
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
        if (n + std::max<qsizetype>(largo, pieza.ancho) > qsizetype(std::size(caracteres)))
            return false;
        for (qsizetype i = largo; i < pieza.ancho; ++i)
            caracteres[n++] = u'0';
        for (qsizetype i = 0; i < largo; ++i)
            caracteres[n++] = char16_t(cifras[i]);
    }
    *texto = QString(reinterpret_cast<const QChar *>(caracteres), n);
    return true;
}

// What a region's values need, worked out once per thread and region: asked for
// at every value of an export.
struct FormasDeRegion
{
    QLocale region;
    QString punto;   // the decimal separator
    FormaNumerica fecha;
    FormaNumerica hora;
    FormaNumerica fechaHora;
};

const FormasDeRegion &Formas(const QLocale &region)
{
    thread_local std::optional<FormasDeRegion> formas;
    if (!formas || !(formas->region == region)) {
        const bool cifrasLatinas = region.zeroDigit() == QLatin1String("0");
        const auto forma = [&](const QString &texto, bool conFecha, bool conHora) {
            return cifrasLatinas ? FormaNumerica(texto, conFecha, conHora) : FormaNumerica();
        };
        formas = FormasDeRegion{region, region.decimalPoint(), forma(FormasRegionales::FormatoFecha(region), true, false),
                                forma(FormasRegionales::FormatoHora(region), false, true),
                                forma(FormasRegionales::FormatoFechaHora(region), true, true)};
    }
    return *formas;
}

QString TextoFecha(const QDate &fecha, const QLocale &region)
{
    QString texto;
    const FormaNumerica &forma = Formas(region).fecha;
    if (fecha.isValid() && forma.Rapida() && forma.Escribe(fecha, QTime(), &texto))
        return texto;
    return FormasRegionales::TextoFecha(fecha, region);
}

QString TextoHora(const QTime &hora, const QLocale &region)
{
    QString texto;
    const FormaNumerica &forma = Formas(region).hora;
    if (hora.isValid() && forma.Rapida() && forma.Escribe(QDate(), hora, &texto))
        return texto;
    return FormasRegionales::TextoHora(hora, region);
}

QString TextoFechaHora(const QDateTime &momento, const QLocale &region)
{
    if (!momento.isValid())
        return QString();
    const QTime hora = momento.time();
    if (hora == QTime(0, 0))
        return TextoFecha(momento.date(), region);
    QString texto;
    const FormaNumerica &forma = Formas(region).fechaHora;
    if (forma.Rapida() && forma.Escribe(momento.date(), hora, &texto))
        return texto;
    return FormasRegionales::TextoFechaHora(momento, region);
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
        digitos.replace(punto, 1, Formas(region).punto);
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
        *texto = TextoFecha(valor.toDate(), region);
        return true;
    case QMetaType::QDateTime:
        *texto = TextoFechaHora(valor.toDateTime(), region);
        return true;
    case QMetaType::QTime:
        *texto = TextoHora(valor.toTime(), region);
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
