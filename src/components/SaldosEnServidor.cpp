#include "SaldosEnServidor.h"

#include "CantidadExacta.h"
#include "ConsultaConValores.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
const QStringList kCantidades{QStringLiteral("CantidadCargo"), QStringLiteral("CantidadPago"),
                              QStringLiteral("SaldoAnterior"), QStringLiteral("SaldoActual")};

QString Cita(const QString &nombre)
{
    return EsquemaTabla::Cita(nombre);
}

// Each first movement with the balance just before it (none counts as zero), and
// every movement of its customer from it on; the rows of one customer share `inicio`.
QString MovimientosDesde(const QString &tabla, qsizetype inicios)
{
    return QStringLiteral(
               "(SELECT s.`ID`, s.`Clave`, s.`Fecha`, COALESCE((SELECT p.`SaldoActual` FROM %1 p "
               "WHERE p.`Clave` = s.`Clave` AND (p.`Fecha` IS NULL OR p.`Fecha` < s.`Fecha` OR "
               "(p.`Fecha` = s.`Fecha` AND p.`ID` < s.`ID`)) ORDER BY p.`Fecha` DESC, p.`ID` DESC LIMIT 1), 0) AS previo "
               // Grouped so that the server works the balance before out once per customer.
               "FROM %1 s WHERE s.`ID` IN (%2) GROUP BY s.`ID`, s.`Clave`, s.`Fecha`) i "
               "JOIN %1 m ON m.`Clave` = i.`Clave` AND (m.`Fecha` > i.`Fecha` OR (m.`Fecha` = i.`Fecha` AND m.`ID` >= i.`ID`))")
        .arg(tabla, EsquemaTabla::Marcas(inicios));
}

const QString kMovimiento = QStringLiteral("(COALESCE(m.`CantidadCargo`, 0) - COALESCE(m.`CantidadPago`, 0))");

bool Ejecuta(QSqlQuery &consulta, const QString &sql, const QList<qint32> &inicios, const QString &tabla, QString *error)
{
    consulta.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QVariantList valores;
    for (qint32 inicio : inicios)
        valores << inicio;
    QString falla;
    if (EjecutaConValores(consulta, sql, valores, &falla))
        return true;
    *error = QStringLiteral("No se pudieron recalcular los saldos de %1: %2").arg(tabla, falla);
    return false;
}
} // namespace

bool SaldosEnServidor::Admite(const EsquemaTabla &edoCta)
{
    for (const QString &nombre : kCantidades) {
        const ColumnaTabla *columna = edoCta.Busca(nombre);
        if (!columna || columna->clase != ClaseColumna::Decimal)
            return false;
    }
    return true;
}

bool SaldosEnServidor::Recalcula(const QSqlDatabase &cnn, const EsquemaTabla &edoCta, const QList<qint32> &inicios,
                                 QList<QVariantList> *finales, QString *error)
{
    finales->clear();
    if (inicios.isEmpty())
        return true;
    const QString tabla = Cita(edoCta.Tabla());
    const QString desde = MovimientosDesde(tabla, inicios.size());
    // Only the balances that change are written; an empty one counts as zero, as it
    // does when the balances are walked on this side.
    QSqlQuery actualiza(cnn);
    if (!Ejecuta(actualiza,
                 QStringLiteral("UPDATE %1 e JOIN (SELECT m.`ID` AS id, %2 AS movimiento, i.previo + SUM(%2) OVER "
                                "(PARTITION BY i.`ID` ORDER BY m.`Fecha`, m.`ID` ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
                                "AS actual FROM %3) n ON e.`ID` = n.id "
                                "SET e.`SaldoAnterior` = n.actual - n.movimiento, e.`SaldoActual` = n.actual "
                                "WHERE NOT (COALESCE(e.`SaldoAnterior`, 0) = n.actual - n.movimiento "
                                "AND COALESCE(e.`SaldoActual`, 0) = n.actual)")
                     .arg(tabla, kMovimiento, desde),
                 inicios, edoCta.Tabla(), error))
        return false;
    // Where the balance column holds every decimal of the amounts, each customer's last
    // balance is just read; otherwise it is added up again, unrounded.
    const int escala = edoCta.Busca(QStringLiteral("SaldoActual"))->escala;
    const bool exacta = escala >= edoCta.Busca(QStringLiteral("CantidadCargo"))->escala
                        && escala >= edoCta.Busca(QStringLiteral("CantidadPago"))->escala;
    const QString sql =
        exacta ? QStringLiteral("SELECT s.`Clave`, (SELECT p.`SaldoActual` FROM %1 p WHERE p.`Clave` = s.`Clave` AND "
                                "p.`Fecha` IS NOT NULL ORDER BY p.`Fecha` DESC, p.`ID` DESC LIMIT 1) FROM %1 s "
                                "WHERE s.`ID` IN (%2) ORDER BY s.`Clave`")
                     .arg(tabla, EsquemaTabla::Marcas(inicios.size()))
               : QStringLiteral("SELECT i.`Clave`, i.previo + SUM(%1) FROM %2 GROUP BY i.`ID`, i.`Clave`, i.previo "
                                "ORDER BY i.`Clave`")
                     .arg(kMovimiento, desde);
    QSqlQuery ultimos(cnn);
    if (!Ejecuta(ultimos, sql, inicios, edoCta.Tabla(), error))
        return false;
    while (ultimos.next()) {
        // As the walk on this side writes it.
        const std::optional<CantidadExacta> saldo = CantidadExacta::De(ultimos.value(1));
        if (!saldo) {
            *error = QStringLiteral("El servidor dio un saldo que no es un número para el cliente %1: %2")
                         .arg(ultimos.value(0).toString(), ultimos.value(1).toString());
            return false;
        }
        *finales << QVariantList{ultimos.value(0), saldo->Texto()};
    }
    return true;
}
