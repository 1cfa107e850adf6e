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
#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {
const QString kFacturas = QStringLiteral("facturas");
const QString kRemisiones = QStringLiteral("remisiones");
// Sales posted together: a few statements carry the rows of all of them.
constexpr qsizetype kVentasPorLote = 500;
// Fewer are put together sooner than a thread starts.
constexpr qsizetype kVentasParaArmarAparte = 32;

bool MismoLote(const QList<VentaPorContabilizar> &a, const QList<VentaPorContabilizar> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const VentaPorContabilizar &x, const VentaPorContabilizar &y) {
        return x.id == y.id && x.orden == y.orden && x.tabla == y.tabla;
    });
}
} // namespace

QString AvisosContabilizacion::Texto(qint64 r, qint64 cuentaFilas)
{
    // Asked for every row: put together without parsing a pattern.
    return QStringLiteral("Procesando ventas, renglón ") + QString::number(r) + QStringLiteral(" de ")
        + QString::number(cuentaFilas) + QStringLiteral("...");
}

// A lot's sales as read back, and the rows of its accounts.
struct LoteArmado
{
    explicit LoteArmado(const PasoCuentas &paso) : cuentas(paso) {}

    QList<VentaPorContabilizar> lote;
    QHash<QString, QHash<qint32, QVariantList>> filas;   // the header rows, by table and Id
    QList<VentaEnProceso> ventas;
    QList<VentaRechazada> rechazadas;
    CuentasArmadas cuentas;
    // Read and put together ahead, while the lot before was stored.
    bool adelantado = false;
};

struct Contabilizacion::Estado
{
    Estado(const QSqlDatabase &conexion, PrevisionSaldos *prevision, ReservaFolios *reserva)
        : cnn(conexion)
        , encabezados(VentaEnProceso::Columnas())
        , clientes(conexion, prevision)
        , cuentas(conexion, prevision, reserva)
        , armados{LoteArmado(cuentas), LoteArmado(cuentas)}
    {
    }
    ~Estado() { Espera(); }

    // The header rows of the lot's sales; false with *motivo set when they cannot be read.
    bool LeeEncabezados(const QList<VentaPorContabilizar> &lote, QHash<QString, QHash<qint32, QVariantList>> *filas,
                        QString *motivo);
    // The sales of the rows read, in the order given; a vanished one is left out,
    // one whose values cannot be posted goes to its rechazadas (its place in the lot).
    static void Convierte(LoteArmado *armado);
    // Customer, dates and accounts of every sale of the lot, as one sale after another.
    // siguiente (may be null): the next lot, read and put together on the second
    // thread while this one's rows are stored.
    bool Contabiliza(const QList<VentaPorContabilizar> &lote, QList<VentaRechazada> *rechazadas,
                     const QList<VentaPorContabilizar> *siguiente);
    // The same, and when the server refuses a row of the lot the lot is undone and
    // posted again sale by sale, so only the sales at fault are left out.
    bool ContabilizaPorPartes(const QList<VentaPorContabilizar> &lote, QList<VentaRechazada> *rechazadas,
                              const QList<VentaPorContabilizar> *siguiente = nullptr);
    // Starts reading and putting together the next lot, when nothing of this one can change it.
    void Adelanta(const QList<VentaPorContabilizar> &actual, const QList<VentaPorContabilizar> &siguiente);
    // Puts the lot's rows together on the second thread (`convierte`: its header rows
    // read are converted there first), the foreseen balances set aside beforehand.
    void ArmaEnOtroHilo(LoteArmado *armado, bool convierte);
    // The next lot's work ahead is of no use: the lot before was not posted as a whole.
    void DescartaAdelanto();
    // Work ahead that will not be used, undone.
    void Olvida(LoteArmado *armado);
    // Waits for the second thread to end its work.
    void Espera();
    // The lot put together ahead becomes the one to post.
    void Avanza();
    bool Ejecuta(const QString &orden);
    // The customers' dates and balances of every lot posted. With `sueltaLotes`, the
    // lots' sales and rows, no longer needed, are freed meanwhile on the second thread:
    // thousands of values, freed while the server works. That thread, not the run's
    // LiberacionAparte: it is joined before the statements the rows share are closed,
    // which must happen on the connection's thread.
    bool Termina(bool sueltaLotes = false);

    QSqlDatabase cnn;
    LecturaEncabezados encabezados;
    PasoClientes clientes;
    PasoCuentas cuentas;
    std::optional<LimitesServidor> limites;   // given, or asked once on the first lot
    QString error;
    // The lot being posted and the next one; the second thread only touches the
    // rows of one of them, and the prevision of balances, while it runs.
    LoteArmado armados[2];
    int actual = 0;
    std::thread hilo;
};

bool Contabilizacion::Estado::LeeEncabezados(const QList<VentaPorContabilizar> &lote,
                                             QHash<QString, QHash<qint32, QVariantList>> *filas, QString *motivo)
{
    filas->clear();
    for (const QString &tabla : {kFacturas, kRemisiones}) {
        QVariantList ids;
        for (const VentaPorContabilizar &venta : lote) {
            if (venta.tabla == tabla)
                ids << venta.id;
        }
        QString razon;
        if (!encabezados.Lee(cnn, tabla, ids, &(*filas)[tabla], &razon)) {
            *motivo = QStringLiteral("No se pudieron leer las ventas de %1: %2").arg(tabla, razon);
            return false;
        }
    }
    return true;
}

void Contabilizacion::Estado::Convierte(LoteArmado *armado)
{
    armado->ventas.clear();
    armado->rechazadas.clear();
    armado->ventas.reserve(armado->lote.size());
    for (qsizetype i = 0; i < armado->lote.size(); ++i) {
        const VentaPorContabilizar &venta = armado->lote.at(i);
        const auto deTabla = armado->filas.constFind(venta.tabla);
        if (deTabla == armado->filas.constEnd())
            continue;
        const auto fila = deTabla->constFind(venta.id);
        if (fila == deTabla->constEnd())
            continue;
        QString motivo;
        std::optional<VentaEnProceso> leida = VentaEnProceso::Lee(*fila, venta.id, venta.tabla, &motivo);
        if (leida) {
            leida->orden = venta.orden;
            armado->ventas << std::move(*leida);
        }
        else
            armado->rechazadas << VentaRechazada{i, motivo};
    }
}

void Contabilizacion::Estado::Espera()
{
    if (hilo.joinable())
        hilo.join();
}

void Contabilizacion::Estado::Adelanta(const QList<VentaPorContabilizar> &lote, const QList<VentaPorContabilizar> &siguiente)
{
    LoteArmado &armado = armados[1 - actual];
    armado.adelantado = false;
    if (!cuentas.ArmaAntesDeNumerar() || siguiente.isEmpty())
        return;
    // A sale in both lots would be read before this lot writes its header.
    QSet<std::pair<QString, qint32>> deEste;
    for (const VentaPorContabilizar &venta : lote)
        deEste.insert({venta.tabla, venta.id});
    for (const VentaPorContabilizar &venta : siguiente) {
        if (deEste.contains({venta.tabla, venta.id}))
            return;
    }
    // A read that fails is done again in the lot's turn, where its failure counts.
    QString motivo;
    armado.lote = siguiente;
    if (!LeeEncabezados(siguiente, &armado.filas, &motivo))
        return;
    armado.adelantado = true;
    ArmaEnOtroHilo(&armado, true);
}

void Contabilizacion::Estado::ArmaEnOtroHilo(LoteArmado *armado, bool convierte)
{
    Espera();
    // Set aside here, before the other thread changes them.
    cuentas.ApartaPrevision(&armado->cuentas);
    hilo = std::thread([this, armado, convierte] {
        if (convierte)
            Convierte(armado);
        if (!armado->ventas.isEmpty())
            cuentas.ArmaAdelantadas(armado->ventas, &armado->cuentas);
    });
}

void Contabilizacion::Estado::Olvida(LoteArmado *armado)
{
    if (armado->adelantado)
        cuentas.Deshace(&armado->cuentas);
    armado->adelantado = false;
}

void Contabilizacion::Estado::DescartaAdelanto()
{
    Espera();
    Olvida(&armados[1 - actual]);
}

void Contabilizacion::Estado::Avanza()
{
    Espera();
    actual = 1 - actual;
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
                                                   QList<VentaRechazada> *rechazadas,
                                                   const QList<VentaPorContabilizar> *siguiente)
{
    const QSet<QString> conocidos = clientes.Conocidos();
    if (!Ejecuta(QStringLiteral("SAVEPOINT contabilizacion")))
        return false;
    QList<VentaRechazada> propias;
    if (Contabiliza(lote, &propias, siguiente)) {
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

bool Contabilizacion::Estado::Contabiliza(const QList<VentaPorContabilizar> &lote, QList<VentaRechazada> *rechazadas,
                                          const QList<VentaPorContabilizar> *siguiente)
{
    Espera();
    LoteArmado &armado = armados[actual];
    // Only a lot posted in its turn, after the one it was read with, was put together ahead.
    bool adelantado = armado.adelantado && MismoLote(armado.lote, lote);
    if (!adelantado)
        Olvida(&armado);
    armado.adelantado = false;
    Olvida(&armados[1 - actual]);
    const auto falla = [&](const QString &motivo) {
        if (adelantado)
            cuentas.Deshace(&armado.cuentas);
        error = motivo;
        return false;
    };
    for (const VentaPorContabilizar &venta : lote) {
        if (venta.tabla != kFacturas && venta.tabla != kRemisiones) {
            return falla(QStringLiteral("No se puede contabilizar la venta %1 de la tabla %2: solo se contabilizan facturas y remisiones.")
                             .arg(venta.id)
                             .arg(venta.tabla));
        }
    }
    if (!adelantado) {
        armado.lote = lote;
        QString motivo;
        if (!LeeEncabezados(lote, &armado.filas, &motivo))
            return falla(motivo);
        Convierte(&armado);
    }
    *rechazadas << armado.rechazadas;
    if (armado.ventas.isEmpty())
        return true;
    if (!limites) {
        LimitesServidor leidos;
        QString motivo;
        if (!LimitesServidor::Lee(cnn, &leidos, &motivo))
            return falla(motivo);
        limites = leidos;
    }
    // A lot not put together ahead is put together on the second thread while its
    // customers are posted: neither needs the other.
    if (!adelantado && armado.ventas.size() >= kVentasParaArmarAparte && cuentas.ArmaAntesDeNumerar()) {
        ArmaEnOtroHilo(&armado, false);
        adelantado = true;
    }
    const bool conClientes = clientes.Contabiliza(armado.ventas, *limites);
    Espera();
    if (!conClientes)
        return falla(clientes.Error());
    // From here on the rows of the lot are its own, taken ahead or not.
    if (!cuentas.Numera(armado.ventas, &armado.cuentas)) {
        error = cuentas.Error();
        return false;
    }
    if (siguiente)
        Adelanta(lote, *siguiente);
    if (!cuentas.Guarda(armado.ventas, &armado.cuentas, *limites)) {
        error = cuentas.Error();
        DescartaAdelanto();
        return false;
    }
    clientes.Confirma();
    return true;
}

bool Contabilizacion::Estado::Termina(bool sueltaLotes)
{
    Espera();
    if (sueltaLotes) {
        auto sueltos = std::make_shared<std::vector<LoteArmado>>();
        sueltos->reserve(std::size(armados));
        for (LoteArmado &armado : armados)
            sueltos->push_back(std::move(armado));
        hilo = std::thread([sueltos = std::move(sueltos)]() mutable { sueltos.reset(); });
    }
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

Contabilizacion::Contabilizacion(const QSqlDatabase &cnn, PrevisionSaldos *prevision, ReservaFolios *reserva,
                                 const LimitesServidor *limites)
    : d(std::make_unique<Estado>(cnn, prevision, reserva))
{
    if (limites)
        d->limites = *limites;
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
    // The sales of a lot and their places in the list; the last lot may be short.
    struct Tramo
    {
        QList<VentaPorContabilizar> lote;
        QList<qsizetype> indices;
    };
    qsizetype i = 0;
    const auto junta = [&](Tramo *tramo) {
        tramo->lote.clear();
        tramo->indices.clear();
        for (; i < cuenta && tramo->lote.size() < kVentasPorLote; ++i) {
            if (avisos)
                avisos->Renglon(i + 1, cuentaFilas);
            VentaPorContabilizar porContabilizar = venta(i);
            if (porContabilizar.id == 0)
                continue;
            tramo->lote << std::move(porContabilizar);
            tramo->indices << i;
        }
    };
    Tramo tramo, siguiente;
    junta(&tramo);
    for (;;) {
        // A list that fills its lots exactly ends with a full one, not with an empty lot.
        const bool ultimo = i >= cuenta;
        if (!ultimo)
            junta(&siguiente);
        QList<VentaRechazada> delLote;
        if (!d->ContabilizaPorPartes(tramo.lote, &delLote, ultimo ? nullptr : &siguiente.lote))
            return false;
        for (VentaRechazada rechazada : std::as_const(delLote)) {
            rechazada.indice = tramo.indices.at(rechazada.indice);
            *rechazadas << rechazada;
        }
        if (ultimo)
            break;
        d->Avanza();
        std::swap(tramo, siguiente);
    }
    return d->Termina(true);
}

bool Contabilizacion::ProcesaVenta(qint32 id, const QString &tabla)
{
    d->error.clear();
    QList<VentaRechazada> rechazadas;
    if (!d->Contabiliza({VentaPorContabilizar{tabla, id}}, &rechazadas, nullptr))
        return false;
    if (!rechazadas.isEmpty()) {
        d->error = rechazadas.first().motivo;
        return false;
    }
    return d->Termina();
}
