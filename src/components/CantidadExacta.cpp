/*
 * Reads, adds, compares and writes decimal amounts as a 64-bit integer plus a count of decimals,
 * so sums involve no binary fractions. Values come in through De, which turns them into text for
 * DeTexto to parse, or through DeDigitos. The private constructor strips trailing decimal zeros,
 * and equality relies on that single form. Suma and Resta first bring both amounts to one scale; a
 * result beyond 18 digits comes back empty instead of rounded.
 */
#include "CantidadExacta.h"

#include <QLocale>
#include <QtNumeric>
#include <cstdlib>
#include <iterator>

namespace {
constexpr int kMaximoDigitos = 18;

qint64 PotenciaDeDiez(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}
} // namespace

CantidadExacta::CantidadExacta(qint64 digitos, int escala)
    : m_digitos(digitos)
    , m_escala(escala)
{
    Normaliza();
}

// Gives equal amounts equal fields: 11600 at scale 2 becomes 116 at scale 0. Zeros of the whole
// part stay, since the scale never goes below 0.
void CantidadExacta::Normaliza()
{
    while (m_escala > 0 && m_digitos % 10 == 0) {
        m_digitos /= 10;
        --m_escala;
    }
    if (m_digitos == 0)
        m_escala = 0;
}

std::optional<CantidadExacta> CantidadExacta::De(const QVariant &valor)
{
    if (valor.isNull())
        return std::nullopt;
    // The shortest text that reads back as the same double is used, so 0.1 enters as one digit at
    // scale 1 and not as its long binary expansion.
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
        return DeTexto(QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest));
    return DeTexto(valor.toString());
}

std::optional<CantidadExacta> CantidadExacta::DeTexto(QStringView texto)
{
    // [-+]digits[.digits][(e|E)[-+]d{1,4}], read by hand: it runs for every amount read back.
    const QStringView t = texto.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    const bool negativo = i < n && t.at(i) == u'-';
    if (i < n && (t.at(i) == u'-' || t.at(i) == u'+'))
        ++i;
    const auto digitos = [&] {
        const qsizetype desde = i;
        while (i < n && t.at(i) >= u'0' && t.at(i) <= u'9')
            ++i;
        return t.sliced(desde, i - desde);
    };
    const QStringView entero = digitos();
    QStringView fraccion;
    if (i < n && t.at(i) == u'.') {
        ++i;
        fraccion = digitos();
    }
    int exponente = 0;
    if (i < n && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ++i;
        const bool menos = i < n && t.at(i) == u'-';
        if (i < n && (t.at(i) == u'-' || t.at(i) == u'+'))
            ++i;
        const QStringView cifrasExponente = digitos();
        if (cifrasExponente.isEmpty() || cifrasExponente.size() > 4)
            return std::nullopt;
        for (const QChar c : cifrasExponente)
            exponente = exponente * 10 + (c.unicode() - u'0');
        exponente = menos ? -exponente : exponente;
    }
    if (i != n || (entero.isEmpty() && fraccion.isEmpty()))
        return std::nullopt;
    // The digits of both parts as one run, without its leading zeros; all zeros are zero.
    const qsizetype total = entero.size() + fraccion.size();
    const auto cifra = [&](qsizetype k) { return k < entero.size() ? entero.at(k) : fraccion.at(k - entero.size()); };
    qsizetype primera = 0;
    while (primera < total && cifra(primera) == u'0')
        ++primera;
    // Zero leaves here without sign or scale, so "-0.00" equals "0"; the loops below can then
    // count on one nonzero digit.
    if (primera == total)
        return CantidadExacta();
    qsizetype ultima = total;   // one past the last digit kept
    int escala = int(fraccion.size()) - exponente;
    int cerosAgregados = 0;
    // A negative scale means zeros to append: "1e3" gives scale -3, hence three zeros at scale 0
    // and the value 1000.
    if (escala < 0) {
        cerosAgregados = -escala;
        escala = 0;
    }
    // Trailing decimal zeros go before the limit is tested, so they do not use up the 18 digits;
    // "116.00" is kept as 116.
    while (escala > 0 && cifra(ultima - 1) == u'0') {
        --ultima;
        --escala;
    }
    if (ultima - primera + cerosAgregados > kMaximoDigitos || escala > kMaximoDigitos)
        return std::nullopt;
    qint64 valor = 0;
    for (qsizetype k = primera; k < ultima; ++k)
        valor = valor * 10 + (cifra(k).unicode() - u'0');
    valor *= PotenciaDeDiez(cerosAgregados);
    return CantidadExacta(negativo ? -valor : valor, escala);
}

// Multiplies the amount with fewer decimals: 16.5 and 0.25 become 1650 and 25 at scale 2.
// Normalizing here would undo the alignment. On overflow both amounts stay as they were.
bool CantidadExacta::Alinea(CantidadExacta &a, CantidadExacta &b)
{
    CantidadExacta &menor = a.m_escala < b.m_escala ? a : b;
    const int escala = qMax(a.m_escala, b.m_escala);
    qint64 alineado = 0;
    if (qMulOverflow(menor.m_digitos, PotenciaDeDiez(escala - menor.m_escala), &alineado))
        return false;
    menor.m_digitos = alineado;
    menor.m_escala = escala;
    return true;
}

std::optional<CantidadExacta> CantidadExacta::Suma(const CantidadExacta &otra) const
{
    CantidadExacta a = *this;
    CantidadExacta b = otra;
    qint64 suma = 0;
    // Aligned digits may reach 19 places and still fit a qint64, so the total is checked against
    // 10^18 separately.
    if (!Alinea(a, b) || qAddOverflow(a.m_digitos, b.m_digitos, &suma)
        || std::llabs(suma) >= PotenciaDeDiez(kMaximoDigitos))
        return std::nullopt;
    return CantidadExacta(suma, a.m_escala);
}

CantidadExacta CantidadExacta::DeDigitos(qint64 digitos, int escala)
{
    return CantidadExacta(digitos, qBound(0, escala, kMaximoDigitos));
}

std::optional<qint64> CantidadExacta::DigitosEn(int escala) const
{
    qint64 digitos = 0;
    // The scale tests come first because they bound the power of ten. Nothing is rounded: 16.5
    // gives 1650 at scale 2 and empty at scale 0.
    if (escala < m_escala || escala > kMaximoDigitos || qMulOverflow(m_digitos, PotenciaDeDiez(escala - m_escala), &digitos)
        || std::llabs(digitos) >= PotenciaDeDiez(kMaximoDigitos))
        return std::nullopt;
    return digitos;
}

std::optional<CantidadExacta> CantidadExacta::Resta(const CantidadExacta &otra) const
{
    return Suma(CantidadExacta(-otra.m_digitos, otra.m_escala));
}

bool CantidadExacta::operator==(const CantidadExacta &otra) const
{
    return m_digitos == otra.m_digitos && m_escala == otra.m_escala;
}

QString CantidadExacta::Texto() const
{
    // Written backwards into a buffer: 19 digits, the point, 18 zeros before them and the sign fit.
    char16_t texto[48];
    qsizetype desde = std::size(texto);
    qulonglong resto = m_digitos < 0 ? 0 - qulonglong(m_digitos) : qulonglong(m_digitos);
    int escritas = 0;
    // Runs until one digit stands before the point: 5 at scale 2 writes 5, 0, the point and 0,
    // giving "0.05".
    do {
        if (m_escala > 0 && escritas == m_escala)
            texto[--desde] = u'.';
        texto[--desde] = char16_t(u'0' + resto % 10);
        resto /= 10;
        ++escritas;
    } while (resto != 0 || escritas <= m_escala);
    if (m_digitos < 0)
        texto[--desde] = u'-';
    return QString(reinterpret_cast<const QChar *>(texto + desde), std::size(texto) - desde);
}

QString CantidadExacta::Texto(int cifras) const
{
    int cuantas = 0;
    for (qulonglong resto = m_digitos < 0 ? 0 - qulonglong(m_digitos) : qulonglong(m_digitos); cuantas == 0 || resto != 0;
         resto /= 10)
        ++cuantas;
    // 123.45 to 4 digits has one too many: 12345 / 10 leaves 1234 and remainder 5, a half, so 1235
    // at scale 1 gives "123.5".
    const int sobran = cuantas - cifras;
    if (cifras <= 0 || sobran <= 0)
        return Texto();
    const qint64 divisor = PotenciaDeDiez(sobran);
    qint64 cociente = m_digitos / divisor;
    if (std::llabs(m_digitos % divisor) * 2 >= divisor)
        cociente += m_digitos < 0 ? -1 : 1;
    if (sobran <= m_escala)
        return CantidadExacta(cociente, m_escala - sobran).Texto();
    // More whole digits than significant ones: the rest are written as zeros.
    const QString enteros = CantidadExacta(cociente, 0).Texto();
    // 12345.6 to 3 digits drops three, one of them a decimal, so 123 takes two zeros: "12300".
    return cociente == 0 ? enteros : enteros + QString(sobran - m_escala, QLatin1Char('0'));
}

double CantidadExacta::ADouble() const
{
    // Both exact as doubles: the quotient is rounded once, as reading the decimal text would round it.
    constexpr qint64 kMayorExacto = qint64(1) << 53;
    // Beyond 2^53 the digits themselves could be rounded before the division rounds again, so the
    // text is parsed instead.
    if (m_digitos >= -kMayorExacto && m_digitos <= kMayorExacto)
        return double(m_digitos) / double(PotenciaDeDiez(m_escala));
    return Texto().toDouble();
}
