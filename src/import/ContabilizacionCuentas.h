#pragma once
// The accounting of posted sales: each sale's charge in its customer's statement,
// then either its receivable instalments (credit) or its payment (cash).
#include "ActualizacionPorLotes.h"
#include "ContabilizacionFilas.h"
#include "ContabilizacionVenta.h"
#include "InsercionFilas.h"
#include "Movimientos.h"
#include "PrevisionSaldos.h"
#include "ReservaFolios.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class PasoCuentas
{
public:
    // prevision (may be null): the balances foreseen for the sales to post; a movement
    // foreseen goes in with its balances, and its customer needs no recalculation.
    // reserva (may be null): folios taken for them while they were stored, and the
    // counters' connection to share.
    explicit PasoCuentas(const QSqlDatabase &cnn, PrevisionSaldos *prevision = nullptr, ReservaFolios *reserva = nullptr);

    // For every sale of the list, in order: the charge movement under a new
    // statement row number and movement folio, the header's "FolioPago"; a credit
    // sale's header "Saldo" (the total) and one "cxc" row per instalment; a cash
    // sale's payment movement under the charge's folio, its header paid ("Saldo" 0)
    // and its payment annex row. The balances of the customers charged wait for
    // RecalculaPendientes.
    bool Contabiliza(const QList<VentaEnProceso> &ventas, const LimitesServidor &limites);
    // Balances of every customer charged since the last call, from its earliest new
    // movement on.
    bool RecalculaPendientes();

    // The next `cantidad` numbers of a host counter for a column of a table.
    std::optional<QList<qint32>> Foliar(const QString &stDatoConfig, const QString &stTablaMaestra, const QString &stLlave,
                                        qsizetype cantidad);
    bool RecalculaEdoCta(const QList<qint32> &idsMovimientos, const QString &stTablaEdoCta, const QString &stTablaSaldos);

    QString Error() const { return m_error; }

private:
    // The earliest new movement of a customer, as the sale spells the key.
    struct Pendiente
    {
        QDate fecha;
        qint32 id = 0;
        QString dueno;
        qint64 movimientos = 0;   // new ones of the customer, to size the recalculations
    };
    // The balances of a few customers together, or one by one to name the sale that fails.
    bool RecalculaGrupo(const QList<const Pendiente *> &grupo);

    // "CARGO POR FACTURA ", "PAGO POR REMISION ": the start of a movement's concept.
    const QString &Prefijo(bool esPago, const QString &palabra);
    bool AgregaMovimiento(const VentaEnProceso &venta, qint32 id, qint32 folio, bool esPago, const QString &saldoAnterior,
                          const QString &saldoActual);
    // The balances before and after the sale's charge: foreseen, or 0 until the recalculation.
    std::pair<QString, QString> SaldosDelCargo(const VentaEnProceso &venta);
    bool AgregaAnexo(const VentaEnProceso &venta, qint32 folio);
    // The movement folio of each sale: the one taken for it while it was stored, or a new one.
    std::optional<QList<qint32>> Folios(const QList<VentaEnProceso> &ventas);
    bool ActualizaEncabezados(const QList<VentaEnProceso> &ventas, const QList<qint32> &folios);
    bool Falla(const QString &motivo);

    QSqlDatabase m_cnn;
    PrevisionSaldos *m_prevision;
    ReservaFolios *m_reserva;
    Movimientos m_propios;
    Movimientos &m_movimientos;   // the reservation's, or m_propios
    ActualizacionesGuardadas m_actualizaciones;
    FilasPorGuardar m_edoCta;
    FilasPorGuardar m_cxc;
    FilasPorGuardar m_anexoFacturas;
    FilasPorGuardar m_anexoRemisiones;
    QHash<QString, Pendiente> m_pendientes;
    QHash<QString, QString> m_prefijos[2];   // of charges and of payments, by the sale's word
    QString m_error;
};
