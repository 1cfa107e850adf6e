/*
 * Turns the header values of a credit sale into a list of due dates and one equal amount. The
 * inputs are checked first, and the first failure leaves through *error with an empty result, so
 * the arithmetic below works with a positive count and a day span that both fit in 16 bits. The
 * days are split by whole division, and what is left over goes to the last instalment alone.
 */
#include "ContabilizacionPlazos.h"

#include "FormasRegionales.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace {
constexpr qlonglong kMinimo16 = std::numeric_limits<qint16>::min();
constexpr qlonglong kMaximo16 = std::numeric_limits<qint16>::max();

QString Texto(const QVariant &valor)
{
    return valor.typeId() == QMetaType::QDate ? FormasRegionales::TextoFecha(valor.toDate()) : valor.toString();
}
} // namespace

std::optional<PlanDePagos> CalculaPlanDePagos(const QVariant &fecha, const QVariant &vence, const QVariant &pagos,
                                              const CantidadExacta &total, QString *error)
{
    if (pagos.isNull()) {
        *error = QStringLiteral("La venta es a crédito y no tiene Pagos.");
        return std::nullopt;
    }
    if (vence.isNull()) {
        *error = QStringLiteral("La venta es a crédito y no tiene Vence.");
        return std::nullopt;
    }
    bool esNumero = false;
    const qlonglong cuantos = pagos.toLongLong(&esNumero);
    if (!esNumero || cuantos <= 0 || cuantos > kMaximo16) {
        *error = QStringLiteral("La venta es a crédito y tiene Pagos %1; se necesita un número entero de 1 a %2.")
                     .arg(pagos.toString())
                     .arg(kMaximo16);
        return std::nullopt;
    }
    const QDateTime desde = fecha.toDateTime();
    const QDateTime hasta = vence.toDateTime();
    if (!hasta.isValid()) {
        *error = QStringLiteral("El Vence de la venta no es una fecha válida: %1.").arg(vence.toString());
        return std::nullopt;
    }
    // The times of day add a signed fraction to the calendar days: from the 1st at 18:00 to the
    // 3rd at 06:00 gives 2 - 0.5 = 1.5, which rounds to 2.
    const double diasExactos = double(desde.date().daysTo(hasta.date()))
        + (hasta.time().msecsSinceStartOfDay() - desde.time().msecsSinceStartOfDay()) / 86400000.0;
    const double dias = std::nearbyint(diasExactos);   // the default rounding: halves to even
    if (dias < kMinimo16 || dias > kMaximo16) {
        *error = QStringLiteral("Entre la Fecha (%1) y el Vence (%2) de la venta hay %3 días; caben de %4 a %5.")
                     .arg(Texto(fecha), Texto(vence))
                     .arg(qlonglong(dias))
                     .arg(kMinimo16)
                     .arg(kMaximo16);
        return std::nullopt;
    }
    const qint16 numero = qint16(cuantos);
    const qint16 intervalo = qint16(qint16(dias) / numero);
    // 100 days in 3 instalments give an interval of 33 and a remainder of 1: due after 33, 66 and
    // 100 days. Division truncates toward zero, so a "Vence" before "Fecha" also ends on "Vence":
    // -10 days give -3 and -1, due at -3, -6 and -10.
    const qint16 residuo = qint16(qint16(dias) % numero);
    PlanDePagos plan;
    plan.importe = total.ADouble() / numero;
    QDate vencimiento = desde.date();
    for (int i = 1; i <= numero; ++i) {
        vencimiento = vencimiento.addDays(intervalo);
        if (i == numero)
            vencimiento = vencimiento.addDays(residuo);
        plan.plazos << Plazo{qint16(i), vencimiento};
    }
    return plan;
}
