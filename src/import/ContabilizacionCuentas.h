#pragma once
// The accounting of a posted sale: its charge in the customer's statement, then
// either its receivable instalments (credit) or its payment (cash).
#include "BasesDD.h"
#include "ConjuntoDatos.h"
#include "ContabilizacionPlazos.h"
#include "ContabilizacionVenta.h"
#include "Movimientos.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <map>
#include <memory>
#include <optional>

class PasoCuentas
{
public:
    // The statement, annex and receivable sets are opened on first use and kept for
    // every later sale.
    explicit PasoCuentas(const QSqlDatabase &cnn);

    // The charge movement under a new statement row number and movement folio, the
    // header's "FolioPago", the customer's balances. Gives the movement folio.
    std::optional<qint32> Cargo(const VentaEnProceso &venta);
    // The header's "Saldo" becomes the total; one "cxc" row per instalment.
    bool Credito(const VentaEnProceso &venta, const PlanDePagos &plan);
    // The payment movement under the charge's folio, the balances again, the header
    // paid ("Saldo" 0, "FolioPago"), the payment annex row.
    bool Contado(const VentaEnProceso &venta, qint32 folio);

    std::optional<qint32> Foliar(const QString &stDatoConfig, const QString &stTablaMaestra, const QString &stLlave);
    bool RecalculaEdoCta(qint32 idMovimiento, const QString &stTablaEdoCta, const QString &stTablaSaldos);

    QString Error() const { return m_error; }

private:
    bool Abre(ConjuntoDatos &rs, const QString &fuente);
    bool EscribeMovimiento(const VentaEnProceso &venta, qint32 id, qint32 folio, bool esPago);
    bool EscribeAnexo(const VentaEnProceso &venta, qint32 folio);
    // One of the header updates ("`FolioPago` = ?", ...), prepared once per table.
    bool ActualizaEncabezado(const VentaEnProceso &venta, const QString &asignaciones, const QVariantList &valores);
    bool Falla(const QString &motivo);

    QSqlDatabase m_cnn;
    BasesDD m_bases;
    Movimientos m_movimientos;
    ConjuntoDatos m_rsEdoCta;
    ConjuntoDatos m_rsAnexo;
    ConjuntoDatos m_rsCxc;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_encabezados;   // by command text
    QString m_error;
};
