#include "Contabilizacion.h"

#include "ContabilizacionClientes.h"
#include "ContabilizacionCuentas.h"
#include "ContabilizacionVenta.h"
#include "FallasServidor.h"
#include "InsercionFilas.h"
#include "LecturaEncabezados.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <optional>

namespace {
const QString kFacturas = QStringLiteral("facturas");
const QString kRemisiones = QStringLiteral("remisiones");
// Sales posted together: a few statements carry the rows of all of them.
constexpr qsizetype kVentasPorLote = 500;
} // namespace

QString AvisosContabilizacion::Texto(qint64 r, qint64 cuentaFilas)
{
    // Asked for every row: put together without parsing a pattern.
    return QStringLiteral("Procesando ventas, renglón ") + QString::number(r) + QStringLiteral(" de ")
        + QString::number(cuentaFilas) + QStringLiteral("...");
}

struct Contabilizacion::Estado
{
    Estado(const QSqlDatabase &conexion, PrevisionSaldos *prevision, ReservaFolios *reserva)
        : cnn(conexion)
        , encabezados(VentaEnProceso::Columnas())
        , clientes(conexion, prevision)
        , cuentas(conexion, prevision, reserva)
    {
    }

    // The header rows of the sales, in the order given; a vanished one is left out,
    // one whose values cannot be posted goes to *rechazadas (its place in the lot).
    bool Lee(const QList<VentaPorContabilizar> &lote, QList<VentaEnProceso> *ventas,
             QList<VentaRechazada> *rechazadas);
    // Customer, dates and accounts of every sale of the lot, as one sale after another.
    bool Contabiliza(const QList<VentaPorContabilizar> &lote, QList<VentaRechazada> *rechazadas);
    // The same, and when the server refuses a row of the lot the lot is undone and
    // posted again sale by sale, so only the sales at fault are left out.
    bool ContabilizaPorPartes(const QList<VentaPorContabilizar> &lote, QList<VentaRechazada> *rechazadas);
    bool Ejecuta(const QString &orden);
    // The customers' dates and balances of every lot posted.
    bool Termina();

    QSqlDatabase cnn;
    LecturaEncabezados encabezados;
    PasoClientes clientes;
    PasoCuentas cuentas;
    std::optional<LimitesServidor> limites;   // asked once, on the first lot
    QString error;
};

bool Contabilizacion::Estado::Lee(const QList<VentaPorContabilizar> &lote, QList<VentaEnProceso> *ventas,
                                  QList<VentaRechazada> *rechazadas)
{
    QHash<QString, QHash<qint32, QVariantList>> filas;
    for (const QString &tabla : {kFacturas, kRemisiones}) {
        QVariantList ids;
        for (const VentaPorContabilizar &venta : lote) {
            if (venta.tabla == tabla)
                ids << venta.id;
        }
        QString motivo;
        if (!encabezados.Lee(cnn, tabla, ids, &filas[tabla], &motivo)) {
            error = QStringLiteral("No se pudieron leer las ventas de %1: %2").arg(tabla, motivo);
            return false;
        }
    }
    ventas->reserve(ventas->size() + lote.size());
    for (qsizetype i = 0; i < lote.size(); ++i) {
        const VentaPorContabilizar &venta = lote.at(i);
        const auto deTabla = filas.constFind(venta.tabla);
        if (deTabla == filas.constEnd())
            continue;
        const auto fila = deTabla->constFind(venta.id);
        if (fila == deTabla->constEnd())
            continue;
        QString motivo;
        std::optional<VentaEnProceso> leida = VentaEnProceso::Lee(*fila, venta.id, venta.tabla, &motivo);
        if (leida) {
            leida->orden = venta.orden;
            *ventas << std::move(*leida);
        }
        else
            *rechazadas << VentaRechazada{i, motivo};
    }
    return true;
}

bool Contabilizacion::Estado::Ejecuta(const QString &orden)
{
    QSqlQuery consulta(cnn);
    if (consulta.exec(orden))
        return true;
    error = QStringLiteral("No se pudo seguir con la contabilización: %1").arg(MotivoFalla(consulta.lastError()));
    return false;
}

bool Contabilizacion::Estado::ContabilizaPorPartes(const QList<VentaPorContabilizar> &lote,
                                                   QList<VentaRechazada> *rechazadas)
{
    const QSet<QString> conocidos = clientes.Conocidos();
    if (!Ejecuta(QStringLiteral("SAVEPOINT contabilizacion")))
        return false;
    QList<VentaRechazada> propias;
    if (Contabiliza(lote, &propias)) {
        *rechazadas << propias;
        return true;
    }
    const QString falla = error;
    // Not the sales' fault, or nothing to go back to (the server ended the transaction).
    if (!FallaDeLaVenta(cnn) || !Ejecuta(QStringLiteral("ROLLBACK TO SAVEPOINT contabilizacion"))) {
        error = falla;
        return false;
    }
    clientes.VuelveA(conocidos);
    if (lote.size() == 1) {
        *rechazadas << VentaRechazada{0, falla};
        return true;
    }
    for (qsizetype i = 0; i < lote.size(); ++i) {
        QList<VentaRechazada> deLaVenta;
        if (!ContabilizaPorPartes({lote.at(i)}, &deLaVenta))
            return false;
        for (VentaRechazada rechazada : std::as_const(deLaVenta)) {
            rechazada.indice = i;
            *rechazadas << rechazada;
        }
    }
    return true;
}

bool Contabilizacion::Estado::Contabiliza(const QList<VentaPorContabilizar> &lote, QList<VentaRechazada> *rechazadas)
{
    for (const VentaPorContabilizar &venta : lote) {
        if (venta.tabla != kFacturas && venta.tabla != kRemisiones) {
            error = QStringLiteral("No se puede contabilizar la venta %1 de la tabla %2: solo se contabilizan facturas y remisiones.")
                        .arg(venta.id)
                        .arg(venta.tabla);
            return false;
        }
    }
    QList<VentaEnProceso> ventas;
    if (!Lee(lote, &ventas, rechazadas))
        return false;
    if (ventas.isEmpty())
        return true;
    if (!limites) {
        LimitesServidor leidos;
        if (!LimitesServidor::Lee(cnn, &leidos, &error))
            return false;
        limites = leidos;
    }
    if (!clientes.Contabiliza(ventas, *limites)) {
        error = clientes.Error();
        return false;
    }
    if (!cuentas.Contabiliza(ventas, *limites)) {
        error = cuentas.Error();
        return false;
    }
    clientes.Confirma();
    return true;
}

bool Contabilizacion::Estado::Termina()
{
    // Dates and balances once per customer, after all of its sales of the run.
    if (!clientes.ActualizaFechas()) {
        error = clientes.Error();
        return false;
    }
    if (!cuentas.RecalculaPendientes()) {
        error = cuentas.Error();
        return false;
    }
    return true;
}

Contabilizacion::Contabilizacion(const QSqlDatabase &cnn, PrevisionSaldos *prevision, ReservaFolios *reserva)
    : d(std::make_unique<Estado>(cnn, prevision, reserva))
{
}

Contabilizacion::~Contabilizacion() = default;

QString Contabilizacion::Error() const
{
    return d->error;
}

QString Contabilizacion::TablaDeTipo(const QString &tipo)
{
    return tipo.startsWith(QLatin1Char('F')) ? kFacturas : kRemisiones;
}

bool Contabilizacion::ProcesaVentas(const QList<VentaPorContabilizar> &ventas, qint64 cuentaFilas,
                                    AvisosContabilizacion *avisos, QList<VentaRechazada> *rechazadas)
{
    return ProcesaVentas(ventas.size(), [&ventas](qsizetype i) { return ventas.at(i); }, cuentaFilas, avisos, rechazadas);
}

bool Contabilizacion::ProcesaVentas(qsizetype cuenta, const std::function<VentaPorContabilizar(qsizetype)> &venta,
                                    qint64 cuentaFilas, AvisosContabilizacion *avisos, QList<VentaRechazada> *rechazadas)
{
    d->error.clear();
    QList<VentaPorContabilizar> lote;
    QList<qsizetype> indices;   // of the lot's sales in the list
    const auto contabiliza = [&] {
        QList<VentaRechazada> delLote;
        if (!d->ContabilizaPorPartes(lote, &delLote))
            return false;
        for (VentaRechazada rechazada : std::as_const(delLote)) {
            rechazada.indice = indices.at(rechazada.indice);
            *rechazadas << rechazada;
        }
        lote.clear();
        indices.clear();
        return true;
    };
    for (qsizetype i = 0; i < cuenta; ++i) {
        if (avisos)
            avisos->Renglon(i + 1, cuentaFilas);
        VentaPorContabilizar porContabilizar = venta(i);
        if (porContabilizar.id == 0)
            continue;
        lote << std::move(porContabilizar);
        indices << i;
        if (lote.size() == kVentasPorLote && !contabiliza())
            return false;
    }
    return contabiliza() && d->Termina();
}

bool Contabilizacion::ProcesaVenta(qint32 id, const QString &tabla)
{
    d->error.clear();
    QList<VentaRechazada> rechazadas;
    if (!d->Contabiliza({VentaPorContabilizar{tabla, id}}, &rechazadas))
        return false;
    if (!rechazadas.isEmpty()) {
        d->error = rechazadas.first().motivo;
        return false;
    }
    return d->Termina();
}
