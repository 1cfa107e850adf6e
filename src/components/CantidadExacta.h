#pragma once
// An amount held exactly in decimal (digits and a power of ten), so that sums of
// money columns come out as the database would compute them.
#include <QString>
#include <QVariant>
#include <optional>

class CantidadExacta
{
public:
    CantidadExacta() = default;

    // From a database value: a decimal text ("116.00", "-3.5", "1e3"), a whole number
    // or a double (taken at its shortest exact form). Empty for null, non-numeric
    // text or more digits than 18.
    static std::optional<CantidadExacta> De(const QVariant &valor);
    // digitos / 10^escala (escala 0..18).
    static CantidadExacta DeDigitos(qint64 digitos, int escala);

    // Empty when the result does not fit in 18 digits.
    std::optional<CantidadExacta> Suma(const CantidadExacta &otra) const;
    std::optional<CantidadExacta> Resta(const CantidadExacta &otra) const;

    bool operator==(const CantidadExacta &otra) const;

    // Plain decimal notation, '.' as separator, no grouping, no trailing zeros
    // ("116", "16.5", "-0.25").
    QString Texto() const;
    // The same rounded (halves away from zero) to at most `cifras` significant digits.
    QString Texto(int cifras) const;
    double ADouble() const;

    // The value is Digitos() / 10^Escala(), with no trailing zero among the decimals.
    qint64 Digitos() const { return m_digitos; }
    int Escala() const { return m_escala; }
    // The digits at a scale of at least Escala(); empty when they do not fit in 18 digits.
    std::optional<qint64> DigitosEn(int escala) const;

private:
    CantidadExacta(qint64 digitos, int escala);
    static std::optional<CantidadExacta> DeTexto(QStringView texto);
    // Both amounts at the larger scale; false when a value would not fit.
    static bool Alinea(CantidadExacta &a, CantidadExacta &b);
    void Normaliza();

    qint64 m_digitos = 0;   // the value is m_digitos / 10^m_escala
    int m_escala = 0;       // 0..18
};
