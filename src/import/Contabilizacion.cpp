#include "Contabilizacion.h"

#include "BasesDD.h"
#include "ConjuntoDatos.h"
#include "ContabilizacionClientes.h"
#include "ContabilizacionCuentas.h"
#include "ContabilizacionPlazos.h"
#include "ContabilizacionVenta.h"

#include <map>

namespace {
const QString kFacturas = QStringLiteral("facturas");
const QString kRemisiones = QStringLiteral("remisiones");
} // namespace

QString AvisosContabilizacion::Texto(qint64 r, qint64 cuentaFilas)
{
    return QStringLiteral("Procesando ventas, renglón %1 de %2...").arg(r).arg(cuentaFilas);
}

struct Contabilizacion::Estado
{
    explicit Estado(const QSqlDatabase &conexion)
        : cnn(conexion)
        , clientes(conexion)
        , cuentas(conexion)
    {
    }

    QSqlDatabase cnn;
    BasesDD bases;
    std::map<QString, ConjuntoDatos> rsVentas;   // one sale set per header table
    PasoClientes clientes;
    PasoCuentas cuentas;
    QString error;
};

Contabilizacion::Contabilizacion(const QSqlDatabase &cnn)
    : d(std::make_unique<Estado>(cnn))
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
                                    AvisosContabilizacion *avisos)
{
    d->error.clear();
    qint64 r = 0;
    for (const VentaPorContabilizar &venta : ventas) {
        if (avisos)
            avisos->Renglon(++r, cuentaFilas);
        if (venta.id != 0 && !ProcesaVenta(venta.id, venta.tabla))
            return false;
    }
    return true;
}

bool Contabilizacion::ProcesaVenta(qint32 id, const QString &tabla)
{
    d->error.clear();
    if (tabla != kFacturas && tabla != kRemisiones) {
        d->error = QStringLiteral("No se puede contabilizar la venta %1 de la tabla %2: solo se contabilizan facturas y remisiones.")
                       .arg(id)
                       .arg(tabla);
        return false;
    }
    ConjuntoDatos &rsVenta = d->rsVentas[tabla];
    if (!d->bases.AbrirTabla(rsVenta, d->cnn, tabla + QStringLiteral(" where Id = ?"), {id})) {
        if (d->bases.Error().isEmpty())
            return true;   // the row is gone: nothing to post
        d->error = QStringLiteral("No se pudo leer la venta %1 de %2: %3").arg(id).arg(tabla, d->bases.Error());
        return false;
    }
    const auto falla = [&](const QString &motivo) {
        d->error = QStringLiteral("No se pudo contabilizar %1. %2").arg(VentaEnProceso::Describe(rsVenta, id, tabla), motivo);
        BasesDD::CierraTabla(rsVenta);
        d->clientes.Cierra();
        return false;
    };
    QString error;
    const std::optional<VentaEnProceso> venta = VentaEnProceso::Lee(rsVenta, id, tabla, &error);
    if (!venta)
        return falla(error);
    std::optional<PlanDePagos> plan;
    if (!venta->contado) {
        plan = CalculaPlanDePagos(venta->Valor(QStringLiteral("Fecha")), venta->Valor(QStringLiteral("Vence")), venta->Valor(QStringLiteral("Pagos")),
                                  venta->total, &error);
        if (!plan)
            return falla(error);
    }
    if (!d->clientes.Cliente(*venta) || !d->clientes.Fechas(*venta))
        return falla(d->clientes.Error());
    const std::optional<qint32> folio = d->cuentas.Cargo(*venta);
    if (!folio)
        return falla(d->cuentas.Error());
    const bool cuentasAlDia = venta->contado ? d->cuentas.Contado(*venta, *folio) : d->cuentas.Credito(*venta, *plan);
    if (!cuentasAlDia)
        return falla(d->cuentas.Error());
    BasesDD::CierraTabla(rsVenta);
    d->clientes.Cierra();
    return true;
}
