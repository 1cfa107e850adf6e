#include "CantidadExacta.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtNumeric>
#include <cstdlib>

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
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
        return DeTexto(QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest));
    return DeTexto(valor.toString());
}

std::optional<CantidadExacta> CantidadExacta::DeTexto(const QString &texto)
{
    static const QRegularExpression forma(
        QStringLiteral("^([-+])?(\\d*)(?:\\.(\\d*))?(?:[eE]([-+]?\\d{1,4}))?$"));
    const QRegularExpressionMatch partes = forma.match(texto.trimmed());
    if (!partes.hasMatch())
        return std::nullopt;
    const QString entero = partes.captured(2);
    const QString fraccion = partes.captured(3);
    if (entero.isEmpty() && fraccion.isEmpty())
        return std::nullopt;
    QString cifras = entero + fraccion;
    int escala = int(fraccion.size()) - partes.captured(4).toInt();
    if (escala < 0) {
        cifras += QString(-escala, QLatin1Char('0'));
        escala = 0;
    }
    while (cifras.size() > 1 && cifras.startsWith(QLatin1Char('0')))
        cifras.remove(0, 1);
    while (escala > 0 && cifras.endsWith(QLatin1Char('0'))) {
        cifras.chop(1);
        --escala;
    }
    if (cifras.isEmpty() || cifras == QStringLiteral("0"))
        return CantidadExacta();
    if (cifras.size() > kMaximoDigitos || escala > kMaximoDigitos)
        return std::nullopt;
    const qint64 digitos = cifras.toLongLong();
    return CantidadExacta(partes.captured(1) == QStringLiteral("-") ? -digitos : digitos, escala);
}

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
    if (!Alinea(a, b) || qAddOverflow(a.m_digitos, b.m_digitos, &suma)
        || std::llabs(suma) >= PotenciaDeDiez(kMaximoDigitos))
        return std::nullopt;
    return CantidadExacta(suma, a.m_escala);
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
    QString cifras = QString::number(std::llabs(m_digitos));
    if (m_escala > 0) {
        if (cifras.size() <= m_escala)
            cifras.prepend(QString(m_escala - cifras.size() + 1, QLatin1Char('0')));
        cifras.insert(cifras.size() - m_escala, QLatin1Char('.'));
    }
    return m_digitos < 0 ? QLatin1Char('-') + cifras : cifras;
}

QString CantidadExacta::Texto(int cifras) const
{
    const int sobran = int(QString::number(std::llabs(m_digitos)).size()) - cifras;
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
    return cociente == 0 ? enteros : enteros + QString(sobran - m_escala, QLatin1Char('0'));
}

double CantidadExacta::ADouble() const
{
    return Texto().toDouble();
}
