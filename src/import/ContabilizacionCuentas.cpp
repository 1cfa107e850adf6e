/*
 * Turns the sales of a lot into statement movements, receivables and cash payment annexes, stores
 * them, and writes folio and balance into the sales' headers. A lot's rows live in a
 * CuentasArmadas: either ArmaAdelantadas fills it ahead with marks for numbers, or Numera fills it
 * with the real ones. Numera takes the numbers and must come before Guarda, which writes the rows.
 * Each stored lot leaves in m_pendientes its customers' earliest new movement, from which
 * RecalculaPendientes brings the balances up to date at the end. Putting rows together moves the
 * shared foreseen balances on, so lots go through it in order, one at a time.
 */
#include "ContabilizacionCuentas.h"

#include "ActualizacionPorLotes.h"
#include "FallasServidor.h"
#include "Utilerias.h"

#include <QTime>
#include <algorithm>
#include <utility>

namespace {
const QString kEdoCta = QStringLiteral("edoctacli");
const QString kSaldos = QStringLiteral("saldoscli");
// The total as the header takes it: plain decimal, at most 15 digits.
constexpr int kCifrasDelTotal = 15;
constexpr qint64 kMovimientosPorRecalculo = 4000;
// Where the numbers go in the rows of the statement and of the payment annex.
constexpr int kColumnaId = 0;
constexpr int kColumnaFolio = 2;
constexpr int kColumnaFolioDelPago = 0;
// Stands for a number not taken yet, in rows put together ahead.
constexpr qint32 kMarca = 1;

// A missing value counts as empty text (a null number would read as "0").
QString TextoDe(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

QStringList ColumnasAnexo(const QString &columnaVenta)
{
    // FolioDelPago must stay first and Cantidad second: kColumnaFolioDelPago and the 1 that
    // AgregaAnexo gives to ComoLoGuarda are places in this list, and AgregaAnexo gives its values
    // in this same order.
    return {QStringLiteral("FolioDelPago"), QStringLiteral("Cantidad"), QStringLiteral("CantidadReal"), columnaVenta,
            QStringLiteral("Moneda"), QStringLiteral("FechaReal"), QStringLiteral("Hora"), QStringLiteral("FechaAplicacion")};
}
} // namespace

PasoCuentas::PasoCuentas(const QSqlDatabase &cnn, PrevisionSaldos *prevision, ReservaFolios *reserva)
    : m_cnn(cnn)
    , m_prevision(prevision)
    , m_reserva(reserva)
    , m_movimientos(reserva ? reserva->Contadores() : m_propios)
    , m_edoCta(cnn, kEdoCta,
               {QStringLiteral("ID"), QStringLiteral("IdMoneda"), QStringLiteral("Folio"), QStringLiteral("Fecha"),
                QStringLiteral("Hora"), QStringLiteral("Clave"), QStringLiteral("CantidadCargo"), QStringLiteral("CantidadPago"),
                QStringLiteral("Concepto"), QStringLiteral("SaldoAnterior"), QStringLiteral("SaldoActual"),
                QStringLiteral("Usuario")})
    , m_cxc(cnn, QStringLiteral("cxc"),
            {QStringLiteral("Clave"), QStringLiteral("Vencimiento"), QStringLiteral("Tipo"), QStringLiteral("Numero"),
             QStringLiteral("NumPago"), QStringLiteral("Saldo")})
    , m_anexoFacturas(cnn, QStringLiteral("anexopagosctes"), ColumnasAnexo(QStringLiteral("Factura")))
    , m_anexoRemisiones(cnn, QStringLiteral("anexopagosctes"), ColumnasAnexo(QStringLiteral("Remision")))
{
    // Rows can go together before their numbers are known just when all of these columns take a
    // number set directly, since PonNumeros later writes it over the mark.
    m_armaAntes = m_edoCta.TomaFoliosDirectos(kColumnaId) && m_edoCta.TomaFoliosDirectos(kColumnaFolio)
        && m_anexoFacturas.TomaFoliosDirectos(kColumnaFolioDelPago) && m_anexoRemisiones.TomaFoliosDirectos(kColumnaFolioDelPago);
}

// Each lot fills its own copies of the step's row sets, so one lot's rows can be put together
// while another's are being stored.
CuentasArmadas::CuentasArmadas(const PasoCuentas &paso)
    : m_edoCta(paso.m_edoCta)
    , m_cxc(paso.m_cxc)
    , m_anexoFacturas(paso.m_anexoFacturas)
    , m_anexoRemisiones(paso.m_anexoRemisiones)
{
}

bool PasoCuentas::Falla(const QString &motivo)
{
    m_error = motivo;
    return false;
}

// Takes cantidad numbers of one counter in a single call. An empty result means failure, with the
// counter's reason already in m_error.
std::optional<QList<qint32>> PasoCuentas::Foliar(const QString &stDatoConfig, const QString &stTablaMaestra,
                                                const QString &stLlave, qsizetype cantidad)
{
    const auto numeros = m_movimientos.Foliar(m_cnn, stDatoConfig, stTablaMaestra, stLlave, cantidad);
    if (!numeros)
        Falla(m_movimientos.Error());
    return numeros;
}

bool PasoCuentas::RecalculaEdoCta(const QList<qint32> &idsMovimientos, const QString &stTablaEdoCta,
                                  const QString &stTablaSaldos)
{
    if (!m_movimientos.CalculaEdoCta(idsMovimientos, m_cnn, stTablaEdoCta, stTablaSaldos))
        return Falla(QStringLiteral("No se pudieron recalcular los saldos del cliente: %1").arg(m_movimientos.Error()));
    return true;
}

// Customers with a foreseen final balance just get it saved; the others are recalculated from
// their earliest new movement. The pending list is emptied at the start, so a second call finds
// nothing to do, even after a failure.
bool PasoCuentas::RecalculaPendientes()
{
    m_error.clear();
    const QHash<QString, Pendiente> pendientes = std::exchange(m_pendientes, {});
    // Customers whose balances went in as foreseen only need their last balance kept.
    QList<QVariantList> previstos;
    // These point into pendientes, which stays unchanged until the method returns.
    QList<const Pendiente *> porRecalcular;
    for (auto pendiente = pendientes.cbegin(); pendiente != pendientes.cend(); ++pendiente) {
        const std::optional<CantidadExacta> final = m_prevision ? m_prevision->SaldoFinal(pendiente.key()) : std::nullopt;
        if (final)
            previstos << QVariantList{pendiente.key(), final->Texto()};
        else
            porRecalcular << &pendiente.value();
    }
    if (!previstos.isEmpty() && !m_movimientos.GuardaSaldos(m_cnn, kSaldos, previstos)) {
        // A refusal of the data leads on to recalculating every pending customer, the foreseen
        // ones too; other failures end the pass here.
        if (!FallaDeLaVenta(m_cnn))
            return Falla(m_movimientos.Error());
        // The recalculation names the customer whose balance the table refuses.
        porRecalcular.clear();
        for (const Pendiente &pendiente : pendientes)
            porRecalcular << &pendiente;
    }
    // The rows of a recalculation wait in memory until its balances are written: a
    // few thousand new movements at a time keep that small for any file.
    QList<const Pendiente *> grupo;
    qint64 movimientos = 0;
    for (const Pendiente *pendiente : std::as_const(porRecalcular)) {
        grupo << pendiente;
        movimientos += pendiente->movimientos;
        // The limit is checked after adding a customer, so a group may pass it: customers with
        // 3900 and 500 movements are recalculated together, 4400 in all, and the next one starts a
        // new group.
        if (movimientos >= kMovimientosPorRecalculo) {
            if (!RecalculaGrupo(grupo))
                return false;
            grupo.clear();
            movimientos = 0;
        }
    }
    // What is left under the limit; the group may be empty, which RecalculaGrupo takes as done.
    return RecalculaGrupo(grupo);
}

// Recalculates the group in one go and, if the data is refused, goes customer by customer to name
// the sale in the message. It returns false after a refusal even if each customer then passes
// alone, with the group's own reason.
bool PasoCuentas::RecalculaGrupo(const QList<const Pendiente *> &grupo)
{
    if (grupo.isEmpty())
        return true;
    QList<qint32> ids;
    ids.reserve(grupo.size());
    for (const Pendiente *pendiente : grupo)
        ids << pendiente->id;
    if (RecalculaEdoCta(ids, kEdoCta, kSaldos))
        return true;
    // A deadlock or a lost connection is no customer's: the server may have rolled
    // the run back, and the run must learn it from the failure itself.
    if (!FallaDeLaVenta(m_cnn))
        return false;
    // Bringing balances up to date again does no harm: one customer at a time tells whose sale failed.
    const QString motivo = m_error;
    for (const Pendiente *pendiente : grupo) {
        if (!RecalculaEdoCta({pendiente->id}, kEdoCta, kSaldos))
            return Falla(QStringLiteral("No se pudo contabilizar %1. %2").arg(pendiente->dueno, m_error));
    }
    return Falla(motivo);
}

// Builds the text once for each kind and word and keeps it in m_prefijos; a null entry is one not
// built yet. Arma reaches this cache too, so two lots must not be put together at the same time.
const QString &PasoCuentas::Prefijo(bool esPago, const QString &palabra)
{
    QString &prefijo = m_prefijos[esPago ? 1 : 0][palabra];
    if (prefijo.isNull())
        prefijo = Utilerias::CambXXX(esPago ? QStringLiteral("PAGO POR XXX ") : QStringLiteral("CARGO POR XXX "), palabra);
    return prefijo;
}

// Balance before and after the charge. Without a foreseen one the row goes in with "0" in both
// columns. Asking may move the foreseen balances on, hence the copy that ApartaPrevision keeps.
std::pair<QString, QString> PasoCuentas::SaldosDelCargo(const VentaEnProceso &venta)
{
    const auto saldos =
        m_prevision ? m_prevision->DelCargo(venta.orden, venta.cliente.toString(), venta.fecha, venta.total, venta.contado)
                    : std::nullopt;
    if (!saldos)
        return {QStringLiteral("0"), QStringLiteral("0")};
    return {saldos->antes.Texto(), saldos->despues.Texto()};
}

bool PasoCuentas::AgregaMovimiento(CuentasArmadas *armadas, const VentaEnProceso &venta, qint32 id, qint32 folio,
                                   bool esPago, const QString &saldoAnterior, const QString &saldoActual)
{
    // A missing hour stays null; otherwise the first five characters are kept, so "14:35:20" goes
    // in as "14:35".
    const QVariant &hora = venta.Valor(CampoVenta::Hora);
    const QString concepto =
        Prefijo(esPago, venta.palabra) + TextoDe(venta.Valor(CampoVenta::Serie)) + TextoDe(venta.Valor(CampoVenta::Factura));
    const QString total = venta.total.Texto();
    const QString cero = QStringLiteral("0");
    // The values follow the column order given to m_edoCta in the constructor. For a total of 116
    // a charge puts 116 in CantidadCargo and 0 in CantidadPago, and a payment the reverse. A
    // failure goes to the lot's own error, not to m_error, which Guarda may be using for another
    // lot.
    return armadas->m_edoCta.Agrega({id, venta.Valor(CampoVenta::Moneda), folio, venta.fecha,
                            hora.isNull() ? QVariant() : QVariant(hora.toString().left(5)), venta.cliente,
                            esPago ? cero : total, esPago ? total : cero, concepto, saldoAnterior, saldoActual,
                            venta.Valor(CampoVenta::Usuario)},
                           venta.Describe(),
                           esPago ? QStringLiteral("el movimiento de pago") : QStringLiteral("el movimiento de cargo"),
                           &armadas->m_error);
}

// FechaReal and Hora are this machine's clock when the row is put together, which for a lot
// prepared ahead is earlier than its storing; FechaAplicacion is the sale's date. CantidadReal
// takes the amount as the Cantidad column would keep it.
bool PasoCuentas::AgregaAnexo(CuentasArmadas *armadas, const VentaEnProceso &venta, qint32 folio)
{
    FilasPorGuardar &anexo = venta.EsFactura() ? armadas->m_anexoFacturas : armadas->m_anexoRemisiones;
    const QString cantidad = venta.total.Texto();
    return anexo.Agrega({folio, cantidad, anexo.ComoLoGuarda(1, cantidad), venta.id, venta.Valor(CampoVenta::Moneda),
                         QDate::currentDate(), QTime::currentTime().toString(QStringLiteral("HH:mm")), venta.fecha},
                        venta.Describe(), QStringLiteral("el anexo del pago"), &armadas->m_error);
}

// One folio per sale, in the order of the list. If the reserve gives 501, 502, 0, 0, two more are
// taken, say 503 and 504, and they fill the zeros in order.
std::optional<QList<qint32>> PasoCuentas::Folios(const QList<VentaEnProceso> &ventas)
{
    QList<qint32> folios;
    folios.reserve(ventas.size());
    qsizetype nuevos = 0;
    for (const VentaEnProceso &venta : ventas) {
        folios << (m_reserva ? m_reserva->De(venta.orden) : 0);
        nuevos += folios.last() == 0 ? 1 : 0;
    }
    if (nuevos == 0)
        return folios;
    // Folios were taken for the sales from the first one on: the new ones follow them.
    const auto tomados = Foliar(QStringLiteral("Movimiento"), kEdoCta, QStringLiteral("Folio"), nuevos);
    if (!tomados)
        return std::nullopt;
    qsizetype siguiente = 0;
    for (qint32 &folio : folios) {
        if (folio == 0)
            folio = tomados->at(siguiente++);
    }
    return folios;
}

namespace {
// Whether the header holds already what the posting writes in it.
bool YaLoTiene(const VentaEnProceso &venta, qint32 folio, const QString &saldo)
{
    bool esNumero = false;
    const qlonglong tiene = venta.Valor(CampoVenta::FolioPago).toLongLong(&esNumero);
    // A null folio or balance counts as not held, even if the value to write is 0, so that header
    // is still updated.
    if (venta.Valor(CampoVenta::FolioPago).isNull() || !esNumero || tiene != folio || venta.Valor(CampoVenta::Saldo).isNull())
        return false;
    const std::optional<CantidadExacta> guardado = CantidadExacta::De(venta.Valor(CampoVenta::Saldo));
    const std::optional<CantidadExacta> escrito = CantidadExacta::De(saldo);
    // Compared as amounts rather than as text, since the column may give the same amount back with
    // other decimals. An amount that cannot be read makes the header be written.
    return guardado && escrito && *guardado == *escrito;
}
} // namespace

// Runs one update per header table, leaving out the sales whose header already has both values.
bool PasoCuentas::ActualizaEncabezados(const QList<VentaEnProceso> &ventas, const QList<qint32> &folios)
{
    for (const QString &tabla : {QStringLiteral("facturas"), QStringLiteral("remisiones")}) {
        QList<QVariantList> filas;
        QList<qsizetype> deVenta;
        for (qsizetype i = 0; i < ventas.size(); ++i) {
            const VentaEnProceso &venta = ventas.at(i);
            if (venta.tabla != tabla)
                continue;
            // A cash sale is left owing nothing; a credit sale owes its whole total.
            const QString saldo = venta.contado ? QStringLiteral("0") : venta.total.Texto(kCifrasDelTotal);
            if (YaLoTiene(venta, folios.at(i), saldo))
                continue;
            filas << QVariantList{venta.id, folios.at(i), saldo};
            // Leads from a row of filas back to its sale. With sales 0 and 2 in facturas and 1 in
            // remisiones, facturas gets deVenta 0, 2, so failed row 1 is sale 2.
            deVenta << i;
        }
        ActualizacionPorLotes &actualiza =
            m_actualizaciones.De(m_cnn, tabla, QStringLiteral("Id"), {QStringLiteral("FolioPago"), QStringLiteral("Saldo")});
        if (!actualiza.Actualiza(filas)) {
            const qsizetype fallida = actualiza.FilaFallida();
            // Without a known failed row, the message names the first sale of the lot.
            return Falla(fallida >= 0 ? ventas.at(deVenta.at(fallida)).Falla(actualiza.Error())
                                      : ventas.first().Falla(actualiza.Error()));
        }
    }
    return true;
}

// Empties the lot and puts its rows together again, with the given numbers or, when the lists are
// null, with kMarca in their place. It returns nothing: a failure shows in m_deVentas being
// shorter than the list of sales.
void PasoCuentas::Arma(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas, const QList<qint32> *renglones,
                       const QList<qint32> *folios)
{
    for (FilasPorGuardar *filas : {&armadas->m_edoCta, &armadas->m_cxc, &armadas->m_anexoFacturas, &armadas->m_anexoRemisiones})
        filas->Descarta();
    armadas->m_deVentas.clear();
    armadas->m_deVentas.reserve(ventas.size());
    armadas->m_error.clear();
    // Numbers in the order one sale after another takes them: the charge's row
    // number and folio, then a cash sale's payment row number.
    qsizetype siguiente = 0;
    // For a cash, a credit and a cash sale with numbers 10 to 14, the charges take 10, 12 and 13
    // and the payments 11 and 14.
    const auto renglon = [&] { return renglones ? renglones->at(siguiente++) : kMarca; };
    for (qsizetype i = 0; i < ventas.size(); ++i) {
        const VentaEnProceso &venta = ventas.at(i);
        const qint32 folio = folios ? folios->at(i) : kMarca;
        // Cuenta() before adding is the place the charge will have; a cash sale's payment goes
        // right after it. The -1 stands for no annex row.
        CuentasArmadas::DeVenta filas{armadas->m_edoCta.Cuenta(), -1};
        const auto [antes, despues] = SaldosDelCargo(venta);
        if (!AgregaMovimiento(armadas, venta, renglon(), folio, false, antes, despues))
            return;
        if (venta.contado) {
            filas.anexo = (venta.EsFactura() ? armadas->m_anexoFacturas : armadas->m_anexoRemisiones).Cuenta();
            // The payment takes the balance back to where it was before the charge.
            if (!AgregaMovimiento(armadas, venta, renglon(), folio, true, despues, antes) || !AgregaAnexo(armadas, venta, folio))
                return;
        } else {
            // A credit sale must come with its plan. Each instalment becomes one receivable, all
            // for the same importe.
            for (const Plazo &plazo : venta.plan->plazos) {
                if (!armadas->m_cxc.Agrega({venta.cliente, plazo.vencimiento, venta.Tipo(), venta.id, plazo.numero, venta.plan->importe},
                                           venta.Describe(),
                                           QStringLiteral("el pago ") + QString::number(plazo.numero) + QStringLiteral(" por cobrar"),
                                           &armadas->m_error))
                    return;
            }
        }
        // Noted once all the sale's rows are in, so Numera can tell a failure by the count.
        armadas->m_deVentas << filas;
    }
}

// Must be called before ArmaAdelantadas, which keeps no copy itself; without one Deshace cannot
// take the foreseen balances back.
void PasoCuentas::ApartaPrevision(CuentasArmadas *armadas)
{
    if (m_prevision)
        armadas->m_previsionAntes = m_prevision->CopiaAparte();
}

void PasoCuentas::ArmaAdelantadas(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas)
{
    // Set before the rows are put together, so that Deshace also works for a lot that stopped
    // halfway.
    armadas->m_adelantadas = true;
    Arma(ventas, armadas, nullptr, nullptr);
}

// Takes the foreseen balances back to where they were before a lot put together ahead. After
// Numera has accepted the rows, or on a second call, there is no copy left and nothing changes.
void PasoCuentas::Deshace(CuentasArmadas *armadas)
{
    if (armadas->m_adelantadas && m_prevision && armadas->m_previsionAntes)
        *m_prevision = std::move(*armadas->m_previsionAntes);
    armadas->m_previsionAntes.reset();
    armadas->m_adelantadas = false;
}

// Replaces the marks, using up the row numbers in the order Arma would have. With a cash and then
// a credit sale and numbers 10, 11, 12, rows 0 and 1 get 10 and 11, and row 2 gets 12.
void PasoCuentas::PonNumeros(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas, const QList<qint32> &renglones)
{
    qsizetype siguiente = 0;
    for (qsizetype i = 0; i < ventas.size(); ++i) {
        const VentaEnProceso &venta = ventas.at(i);
        const CuentasArmadas::DeVenta &filas = armadas->m_deVentas.at(i);
        const qint32 folio = armadas->m_folios.at(i);
        for (qsizetype fila = filas.cargo; fila <= filas.cargo + (venta.contado ? 1 : 0); ++fila) {
            armadas->m_edoCta.PonFolio(fila, kColumnaId, renglones.at(siguiente++));
            armadas->m_edoCta.PonFolio(fila, kColumnaFolio, folio);
        }
        if (filas.anexo >= 0)
            (venta.EsFactura() ? armadas->m_anexoFacturas : armadas->m_anexoRemisiones).PonFolio(filas.anexo, kColumnaFolioDelPago, folio);
    }
}

// Gives the lot its numbers and works out the pending customers it would leave. Needs at least one
// sale, as failures are told through the first one.
bool PasoCuentas::Numera(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas)
{
    m_error.clear();
    const qsizetype pagos = std::count_if(ventas.cbegin(), ventas.cend(), [](const VentaEnProceso &v) { return v.contado; });
    // One number per charge and one more per cash payment: three sales, two of them in cash, take
    // five.
    const auto renglones = Foliar(QStringLiteral("Foliote"), kEdoCta, QStringLiteral("ID"), ventas.size() + pagos);
    const auto folios = renglones ? Folios(ventas) : std::nullopt;
    if (!folios) {
        // Without its numbers no row of the lot is put together.
        Deshace(armadas);
        return Falla(ventas.first().Falla(m_error));
    }
    armadas->m_folios = *folios;
    if (!armadas->m_adelantadas)
        Arma(ventas, armadas, &*renglones, &*folios);
    // From here on the lot's moves of the foreseen balances stand, and Deshace no longer takes
    // them back.
    armadas->m_previsionAntes.reset();
    const bool adelantadas = std::exchange(armadas->m_adelantadas, false);
    // Arma stopped at some sale, in this call or ahead of it; its reason was kept with the lot.
    if (armadas->m_deVentas.size() < ventas.size())
        return Falla(armadas->m_error);
    if (adelantadas)
        PonNumeros(ventas, armadas, *renglones);
    QHash<QString, Pendiente> &pendientes = armadas->m_pendientes;
    // Worked on as a copy that Guarda puts in place once the lot is stored, so a failed lot leaves
    // m_pendientes as it was. The next lot's Numera must therefore wait for this lot's Guarda.
    pendientes = m_pendientes;
    qsizetype siguiente = 0;
    for (const VentaEnProceso &venta : ventas) {
        const qint32 cargo = renglones->at(siguiente);
        siguiente += venta.contado ? 2 : 1;
        Pendiente &pendiente = pendientes[venta.cliente.toString()];
        // Keeps the earliest movement by date, then by row number; id 0 is a customer not seen
        // yet. With row 40 of the 5th pending, a sale of the 3rd in row 41 takes its place, while
        // another of the 5th in row 42 does not. The movement count carries over.
        if (pendiente.id == 0 || venta.fecha < pendiente.fecha || (venta.fecha == pendiente.fecha && cargo < pendiente.id))
            pendiente = Pendiente{venta.fecha, cargo, venta.Describe(), pendiente.movimientos};
        pendiente.movimientos += venta.contado ? 2 : 1;
    }
    return true;
}

// Writes a lot that Numera has accepted, stopping at the first failure with what was already
// written still in the caller's transaction.
bool PasoCuentas::Guarda(const QList<VentaEnProceso> &ventas, CuentasArmadas *armadas, const LimitesServidor &limites)
{
    m_error.clear();
    if (!armadas->m_edoCta.Guarda(limites, &m_error) || !ActualizaEncabezados(ventas, armadas->m_folios)
        || !armadas->m_cxc.Guarda(limites, &m_error) || !armadas->m_anexoFacturas.Guarda(limites, &m_error)
        || !armadas->m_anexoRemisiones.Guarda(limites, &m_error))
        return false;
    // Reached when all the rows are stored: the pending customers now include this lot's.
    m_pendientes = std::move(armadas->m_pendientes);
    armadas->m_pendientes.clear();
    return true;
}
