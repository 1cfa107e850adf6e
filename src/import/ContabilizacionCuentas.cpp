#include "ContabilizacionCuentas.h"

#include "ContabilizacionFila.h"
#include "EsquemaTabla.h"
#include "Utilerias.h"

#include <QSqlError>
#include <QTime>

namespace {
const QString kEdoCta = QStringLiteral("edoctacli");
const QString kSaldos = QStringLiteral("saldoscli");
const QString kFoliote = QStringLiteral("Foliote");
const QString kMovimiento = QStringLiteral("Movimiento");
// The total as the header update writes it: plain decimal, at most 15 digits.
constexpr int kCifrasDelTotal = 15;

// A missing value counts as empty text (a null number would read as "0").
QString TextoDe(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}
} // namespace

PasoCuentas::PasoCuentas(const QSqlDatabase &cnn)
    : m_cnn(cnn)
{
}

bool PasoCuentas::Falla(const QString &motivo)
{
    m_error = motivo;
    return false;
}

bool PasoCuentas::Abre(ConjuntoDatos &rs, const QString &fuente)
{
    if (rs.Abierto())
        return true;
    if (!m_bases.AbrirTabla(rs, m_cnn, fuente) && !m_bases.Error().isEmpty())
        return Falla(m_bases.Error());
    return true;
}

std::optional<qint32> PasoCuentas::Foliar(const QString &stDatoConfig, const QString &stTablaMaestra,
                                         const QString &stLlave)
{
    const std::optional<qint32> numero = m_movimientos.Foliar(m_cnn, stDatoConfig, stTablaMaestra, stLlave);
    if (!numero)
        Falla(m_movimientos.Error());
    return numero;
}

bool PasoCuentas::RecalculaEdoCta(qint32 idMovimiento, const QString &stTablaEdoCta, const QString &stTablaSaldos)
{
    if (!m_movimientos.CalculaEdoCta(idMovimiento, m_cnn, stTablaEdoCta, stTablaSaldos))
        return Falla(QStringLiteral("No se pudieron recalcular los saldos del cliente: %1").arg(m_movimientos.Error()));
    return true;
}

bool PasoCuentas::ActualizaEncabezado(const VentaEnProceso &venta, const QString &asignaciones,
                                      const QVariantList &valores)
{
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE `Id` = ?").arg(EsquemaTabla::Cita(venta.tabla), asignaciones);
    std::unique_ptr<QSqlQuery> &actualiza = m_encabezados[sql];
    if (!actualiza) {
        auto nueva = std::make_unique<QSqlQuery>(m_cnn);
        if (!nueva->prepare(sql)) {
            m_encabezados.erase(sql);
            return Falla(QStringLiteral("No se puede actualizar %1: %2").arg(venta.tabla, nueva->lastError().text()));
        }
        actualiza = std::move(nueva);
    }
    int i = 0;
    for (const QVariant &valor : valores)
        actualiza->bindValue(i++, valor);
    actualiza->bindValue(i, venta.id);
    if (!actualiza->exec())
        return Falla(QStringLiteral("No se pudo actualizar la venta en %1: %2").arg(venta.tabla, actualiza->lastError().text()));
    return true;
}

bool PasoCuentas::EscribeMovimiento(const VentaEnProceso &venta, qint32 id, qint32 folio, bool esPago)
{
    const QVariant hora = venta.Valor(QStringLiteral("Hora"));
    const QString concepto = Utilerias::CambXXX(esPago ? QStringLiteral("PAGO POR XXX ") : QStringLiteral("CARGO POR XXX "),
                                                venta.palabra)
        + TextoDe(venta.Valor(QStringLiteral("Serie"))) + TextoDe(venta.Valor(QStringLiteral("Factura")));
    const QString total = venta.total.Texto();
    const QString cero = QStringLiteral("0");
    m_rsEdoCta.NuevaFila();
    m_rsEdoCta.Asigna(QStringLiteral("ID"), id);
    m_rsEdoCta.Asigna(QStringLiteral("IdMoneda"), venta.Valor(QStringLiteral("Moneda")));
    m_rsEdoCta.Asigna(QStringLiteral("Folio"), folio);
    m_rsEdoCta.Asigna(QStringLiteral("Fecha"), venta.fecha);
    m_rsEdoCta.Asigna(QStringLiteral("Hora"), hora.isNull() ? QVariant() : QVariant(hora.toString().left(5)));
    m_rsEdoCta.Asigna(QStringLiteral("Clave"), venta.cliente);
    m_rsEdoCta.Asigna(QStringLiteral("CantidadCargo"), esPago ? cero : total);
    m_rsEdoCta.Asigna(QStringLiteral("CantidadPago"), esPago ? total : cero);
    m_rsEdoCta.Asigna(QStringLiteral("Concepto"), concepto);
    m_rsEdoCta.Asigna(QStringLiteral("SaldoAnterior"), cero);
    m_rsEdoCta.Asigna(QStringLiteral("SaldoActual"), cero);
    m_rsEdoCta.Asigna(QStringLiteral("Usuario"), venta.Valor(QStringLiteral("Usuario")));
    QString error;
    if (!GuardaFilaCompleta(m_rsEdoCta, esPago ? QStringLiteral("el movimiento de pago") : QStringLiteral("el movimiento de cargo"),
                            &error))
        return Falla(error);
    return true;
}

std::optional<qint32> PasoCuentas::Cargo(const VentaEnProceso &venta)
{
    m_error.clear();
    if (!Abre(m_rsEdoCta, QStringLiteral("edoctacli where ID = -9"))
        || !Abre(m_rsAnexo, QStringLiteral("anexopagosctes where FolioDelPago = -9")))
        return std::nullopt;
    const std::optional<qint32> id = Foliar(kFoliote, kEdoCta, QStringLiteral("ID"));
    const std::optional<qint32> folio = id ? Foliar(kMovimiento, kEdoCta, QStringLiteral("Folio")) : std::nullopt;
    if (!folio || !EscribeMovimiento(venta, *id, *folio, false)
        || !ActualizaEncabezado(venta, QStringLiteral("`FolioPago` = ?"), {*folio})
        || !RecalculaEdoCta(*id, kEdoCta, kSaldos))
        return std::nullopt;
    return folio;
}

bool PasoCuentas::Credito(const VentaEnProceso &venta, const PlanDePagos &plan)
{
    m_error.clear();
    if (!ActualizaEncabezado(venta, QStringLiteral("`Saldo` = ?"), {venta.total.Texto(kCifrasDelTotal)})
        || !Abre(m_rsCxc, QStringLiteral("cxc where Id = -9")))
        return false;
    for (const Plazo &plazo : plan.plazos) {
        m_rsCxc.NuevaFila();
        m_rsCxc.Asigna(QStringLiteral("Clave"), venta.cliente);
        m_rsCxc.Asigna(QStringLiteral("Vencimiento"), plazo.vencimiento);
        m_rsCxc.Asigna(QStringLiteral("Tipo"), venta.Tipo());
        m_rsCxc.Asigna(QStringLiteral("Numero"), venta.id);
        m_rsCxc.Asigna(QStringLiteral("NumPago"), plazo.numero);
        m_rsCxc.Asigna(QStringLiteral("Saldo"), plan.importe);
        QString error;
        if (!GuardaFilaCompleta(m_rsCxc, QStringLiteral("el pago %1 por cobrar").arg(plazo.numero), &error))
            return Falla(error);
    }
    return true;
}

bool PasoCuentas::EscribeAnexo(const VentaEnProceso &venta, qint32 folio)
{
    m_rsAnexo.NuevaFila();
    m_rsAnexo.Asigna(QStringLiteral("FolioDelPago"), folio);
    m_rsAnexo.Asigna(QStringLiteral("Cantidad"), venta.total.Texto());
    m_rsAnexo.Asigna(QStringLiteral("CantidadReal"), m_rsAnexo.ValorNuevo(QStringLiteral("Cantidad")));
    m_rsAnexo.Asigna(venta.EsFactura() ? QStringLiteral("Factura") : QStringLiteral("Remision"), venta.id);
    m_rsAnexo.Asigna(QStringLiteral("Moneda"), venta.Valor(QStringLiteral("Moneda")));
    m_rsAnexo.Asigna(QStringLiteral("FechaReal"), QDate::currentDate());
    m_rsAnexo.Asigna(QStringLiteral("Hora"), QTime::currentTime().toString(QStringLiteral("HH:mm")));
    m_rsAnexo.Asigna(QStringLiteral("FechaAplicacion"), venta.fecha);
    QString error;
    if (!GuardaFilaCompleta(m_rsAnexo, QStringLiteral("el anexo del pago"), &error))
        return Falla(error);
    return true;
}

bool PasoCuentas::Contado(const VentaEnProceso &venta, qint32 folio)
{
    m_error.clear();
    const std::optional<qint32> id = Foliar(kFoliote, kEdoCta, QStringLiteral("ID"));
    return id && EscribeMovimiento(venta, *id, folio, true) && RecalculaEdoCta(*id, kEdoCta, kSaldos)
        && ActualizaEncabezado(venta, QStringLiteral("`Saldo` = 0, `FolioPago` = ?"), {folio})
        && EscribeAnexo(venta, folio);
}
