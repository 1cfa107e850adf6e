#pragma once
// The posting of stored sales into the accounts: customer, statement, receivables
// and cash payments. Works on the caller's connection, inside the caller's
// transaction: it never commits nor rolls back. At the first failure it stops and
// Error() tells which sale and why; the caller rolls the whole import back and
// drops this object.
//
// Sales are posted in lots of a few hundred, with a few statements for the rows of
// a whole lot; the customers' last-sale dates and running balances are brought up
// to date once, at the end of the pass. While the server stores a lot's rows, the
// next lot's rows are put together on a second thread (the connection stays with
// the calling thread), and a lot not put together so has its rows put together
// there while its customers are posted; a lot that is not posted whole has that
// work done again after it. What the tables hold afterwards is what posting the sales one
// after another, in the order given, would leave; a failure leaves a half-posted lot,
// which is why the run must be rolled back.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class PrevisionSaldos;
class ReservaFolios;
struct LimitesServidor;

// One row of the sales grid: the header table and the Id the sale got when it was
// stored (0 when it was refused).
struct VentaPorContabilizar
{
    QString tabla;   // "facturas" or "remisiones"
    qint32 id = 0;
    qsizetype orden = -1;   // the row's place in the list the balances were foreseen for, if any
};

// A sale of the list that could not be posted for its own data (its instalments,
// a row the server refused): nothing of its posting is left.
struct VentaRechazada
{
    qsizetype indice = 0;   // in the list given to ProcesaVentas
    QString motivo;
};

// Progress of the pass, for the status line.
class AvisosContabilizacion
{
public:
    virtual ~AvisosContabilizacion() = default;
    // Called for row r (1-based) before it is posted (with the rest of its lot);
    // cuentaFilas counts the grid's title row too. Texto() gives the caption to show.
    virtual void Renglon(qint64 r, qint64 cuentaFilas) = 0;

    // "Procesando ventas, renglón 1 de 4..."
    static QString Texto(qint64 r, qint64 cuentaFilas);
};

class Contabilizacion
{
public:
    // cnn: the main connection, open, inside the caller's transaction. The counters'
    // own connection and what was learned of the tables live as long as this
    // object: make one per import run and post every sale with it.
    // prevision, reserva (may be null): the balances foreseen for the sales of the
    // list, and the folios taken for them while they were stored. limites (may be
    // null): what the server allows, when the run asked already.
    explicit Contabilizacion(const QSqlDatabase &cnn, PrevisionSaldos *prevision = nullptr,
                             ReservaFolios *reserva = nullptr, const LimitesServidor *limites = nullptr);
    ~Contabilizacion();
    Contabilizacion(const Contabilizacion &) = delete;
    Contabilizacion &operator=(const Contabilizacion &) = delete;

    // The header table of a grid row from its kind text: "facturas" when the first
    // character is "F" (exact case), otherwise "remisiones".
    static QString TablaDeTipo(const QString &tipo);

    // Posts every sale of the list in order; rows with Id 0 are passed over (but
    // still reported to avisos, which may be null). A sale that cannot be posted
    // for its own data is left out whole and listed in *rechazadas; the others are
    // posted as if it were not there. False when the pass cannot go on (a lost
    // connection, a transaction the server rolled back).
    bool ProcesaVentas(const QList<VentaPorContabilizar> &ventas, qint64 cuentaFilas,
                       AvisosContabilizacion *avisos, QList<VentaRechazada> *rechazadas);
    // The same for `cuenta` sales asked for one at a time, in order, so that no list
    // of a whole file is made.
    bool ProcesaVentas(qsizetype cuenta, const std::function<VentaPorContabilizar(qsizetype)> &venta, qint64 cuentaFilas,
                       AvisosContabilizacion *avisos, QList<VentaRechazada> *rechazadas);
    // Posts one sale, its balances included. A header row that no longer exists
    // posts nothing and is no failure. False with Error() set when the posting failed,
    // its refusal included.
    bool ProcesaVenta(qint32 id, const QString &tabla);

    // Spanish; names the sale (kind, series, number, Id) and the server's reason.
    QString Error() const;

private:
    struct Estado;
    std::unique_ptr<Estado> d;
};
