#pragma once
// The instalment plan of a credit sale: how many, when each falls due, how much.
#include "CantidadExacta.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

struct Plazo
{
    qint16 numero = 0;   // 1 to the number of instalments
    QDate vencimiento;
};

struct PlanDePagos
{
    QList<Plazo> plazos;
    double importe = 0;   // every instalment's amount: the total over "Pagos", unrounded
};

// Days from "Fecha" to "Vence" (rounded, halves to even) spread over "Pagos"
// instalments: instalment k falls due k * (days / Pagos) days after "Fecha", the last
// one on "Vence". Days, instalments, interval and remainder are 16-bit whole numbers.
// Empty with *error set when "Pagos" or "Vence" is missing, "Pagos" is not a positive
// whole number, or the days do not fit.
std::optional<PlanDePagos> CalculaPlanDePagos(const QVariant &fecha, const QVariant &vence, const QVariant &pagos,
                                              const CantidadExacta &total, QString *error);
