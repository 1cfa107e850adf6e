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

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

// The earliest new movement of a customer, as the sale spells the key.
struct MovimientoPendiente
{
    QDate fecha;
    qint32 id = 0;
    QString dueno;
    qint64 movimientos = 0;   // new ones of the customer, to size the recalculations
};

class PasoCuentas;

// The rows of one lot's accounts, put together before the statements that store
// them. Putting them together uses no connection, so it may run on another thread
// while the statements of the lot before are carried out.
class CuentasArmadas
{
public:
    explicit CuentasArmadas(const PasoCuentas &paso);

private:
    friend class PasoCuentas;
    // The rows of a sale: its charge (its payment right after it) and a cash sale's
    // payment annex, in the annex rows of its kind.
    struct DeVenta
    {
        qsizetype cargo = 0;
        qsizetype anexo = -1;
    };

    FilasPorGuardar m_edoCta;
    FilasPorGuardar m_cxc;
    FilasPorGuardar m_anexoFacturas;
    FilasPorGuardar m_anexoRemisiones;
    QList<DeVenta> m_deVentas;   // of the sales whose rows are all there
    QString m_error;              // why the next sale's rows are not
    // Put together ahead of their numbers, with a mark in their place; the foreseen
    // balances as they were before, to go back to when the lot is not posted so.
    bool m_adelantadas = false;
    std::optional<PrevisionSaldos> m_previsionAntes;
    QList<qint32> m_folios;   // the movement folio of each sale, once numbered
    QHash<QString, MovimientoPendiente> m_pendientes;   // with the lot's, once numbered
};

class PasoCuentas
{
public:
    // prevision (may be null): the balances foreseen for the sales to post; a movement
    // foreseen goes in with its balances, and its customer needs no recalculation.
    // reserva (may be null): folios taken for them while they were stored, and the
    // counters' connection to share.
    explicit PasoCuentas(const QSqlDatabase &cnn, PrevisionSaldos *prevision = nullptr, ReservaFolios *reserva = nullptr);

    // Whether a lot's rows can be put together before its numbers are taken: the
    // columns of the numbers take each of them as it is.
    bool ArmaAntesDeNumerar() const { return m_armaAntes; }
    // Puts the rows of the sales together with a mark for their numbers (only where
    // ArmaAntesDeNumerar()), the foreseen balances of their charges taken. In two
    // steps: ApartaPrevision() keeps the foreseen balances as they are, on the thread
    // of the other calls; ArmaAdelantadas() uses no connection and may then run on
    // another thread while no other call of this object runs (the customers' pass may).
    void ApartaPrevision(CuentasArmadas *armadas);
    void ArmaAdelantadas(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas);
    // Rows put together ahead that will not be stored: the foreseen balances go back
    // to how they were before.
    void Deshace(CuentasArmadas *armadas);
    // For every sale of the list, in order: the charge movement under a new
    // statement row number and movement folio, the header's "FolioPago"; a credit
    // sale's header "Saldo" (the total) and one "cxc" row per instalment; a cash
    // sale's payment movement under the charge's folio, its header paid ("Saldo" 0)
    // and its payment annex row. The balances of the customers charged wait for
    // RecalculaPendientes. In two steps:
    // Numera takes the lot's numbers and gives them to its rows, putting the rows
    // together now unless they were ahead. False with Error() set, as posting the
    // sales one after another would fail at the first that cannot be posted.
    bool Numera(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas);
    // Guarda stores the rows of a numbered lot and updates its headers.
    bool Guarda(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas, const LimitesServidor &limites);

    // Balances of every customer charged since the last call, from its earliest new
    // movement on.
    bool RecalculaPendientes();

    // The next `cantidad` numbers of a host counter for a column of a table.
    std::optional<QList<qint32>> Foliar(const QString &stDatoConfig, const QString &stTablaMaestra, const QString &stLlave,
                                        qsizetype cantidad);
    bool RecalculaEdoCta(const QList<qint32> &idsMovimientos, const QString &stTablaEdoCta, const QString &stTablaSaldos);

    QString Error() const { return m_error; }

private:
    friend class CuentasArmadas;
    using Pendiente = MovimientoPendiente;
    // The balances of a few customers together, or one by one to name the sale that fails.
    bool RecalculaGrupo(const QList<const Pendiente *> &grupo);

    // The rows of the sales, with these numbers or (null) a mark in their place.
    void Arma(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas, const QList<qint32> *renglones,
              const QList<qint32> *folios);
    // "CARGO POR FACTURA ", "PAGO POR REMISION ": the start of a movement's concept.
    const QString &Prefijo(bool esPago, const QString &palabra);
    bool AgregaMovimiento(CuentasArmadas *armadas, const VentaEnProceso &venta, qint32 id, qint32 folio, bool esPago,
                          const QString &saldoAnterior, const QString &saldoActual);
    // The balances before and after the sale's charge: foreseen, or 0 until the recalculation.
    std::pair<QString, QString> SaldosDelCargo(const VentaEnProceso &venta);
    bool AgregaAnexo(CuentasArmadas *armadas, const VentaEnProceso &venta, qint32 folio);
    // The numbers taken for rows put together ahead, in their places.
    void PonNumeros(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas, const QList<qint32> &renglones);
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
    // The tables' columns and statements, for the rows of every lot.
    FilasPorGuardar m_edoCta;
    FilasPorGuardar m_cxc;
    FilasPorGuardar m_anexoFacturas;
    FilasPorGuardar m_anexoRemisiones;
    bool m_armaAntes = false;
    QHash<QString, Pendiente> m_pendientes;
    QHash<QString, QString> m_prefijos[2];   // of charges and of payments, by the sale's word
    QString m_error;
};
