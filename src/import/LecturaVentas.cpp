#include "LecturaVentas.h"

#include "GuardadoVentas.h"
#include "LectorTransferencia.h"
#include "LiberacionAparte.h"
#include "MarcasTransferencia.h"
#include "PreparacionVentas.h"
#include "TurnoEnOrden.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {
// A few milliseconds of converting: the threads take turns seldom, and the first
// batch of sales is soon ready.
constexpr qsizetype kRegistrosPorTanda = 512;

// The reading thread and the connection's take two cores already.
int HilosDeConversion()
{
    return std::clamp(int(std::thread::hardware_concurrency()) - 2, 1, 3);
}
} // namespace

LecturaVentas::LecturaVentas(LectorTransferencia &lector, qint64 tamano, EstadoImportacion &estado,
                             GuardadoVentas &guardado, AvisosImportacion &avisos, LiberacionAparte &liberacion)
    : m_lector(lector)
    , m_tamano(tamano)
    , m_estado(estado)
    , m_guardado(guardado)
    , m_avisos(avisos)
    , m_liberacion(liberacion)
{
}

bool LecturaVentas::LeeVentas()
{
    m_avisos.Estado(QString());
    m_estado.lgVentas = 0;
    // The destination tables in the order the file fills them: headers, then lines.
    struct Destino
    {
        QString tabla;
        bool detalle;
        const QStringList &campos;
    };
    const QString facturas = TablaDeVenta(TipoVenta::Factura), remisiones = TablaDeVenta(TipoVenta::Remision);
    const Destino destinos[] = {{facturas, false, m_estado.stCamposFac},
                                {Transferencia::TablaDetalle(facturas), true, m_estado.stCamposFacDet},
                                {remisiones, false, m_estado.stCamposRem},
                                {Transferencia::TablaDetalle(remisiones), true, m_estado.stCamposRemDet}};
    for (const Destino &destino : destinos)
        m_guardado.Prepara(destino.tabla, destino.campos);
    const int hilos = HilosDeConversion();
    ColaAcotada<TandaRegistros> tandas(hilos);
    // Two batches waiting are enough to keep the connection busy.
    ColaAcotada<LoteImportacion> lotes(2);
    TurnoEnOrden turno;
    PreparacionVentas preparacion(m_guardado.Destinos(), [&lotes](LoteImportacion &&lote) { return lotes.Pon(std::move(lote)); });
    bool leidas = false;
    std::thread lectura([&] {
        leidas = LeeRegistros(tandas);
        tandas.Cierra();
    });
    std::vector<std::thread> conversion;
    for (int i = 0; i < hilos; ++i)
        conversion.emplace_back([&] { ConvierteTandas(tandas, preparacion, turno, lotes); });
    // Until the first batch is put together the connection has nothing to do: the
    // statements it will take are prepared meanwhile, one at a time, and the folios'
    // connection opened, until it comes.
    for (const Destino &destino : destinos) {
        if (lotes.HayItem())
            break;
        m_guardado.Anticipa(destino.tabla, destino.detalle);
    }
    if (!lotes.HayItem())
        m_guardado.AbreContadores();
    bool guardadas = true;
    while (std::optional<LoteImportacion> lote = lotes.Saca()) {
        guardadas = m_guardado.Guarda(*lote);
        if (!guardadas) {
            lotes.Cierra();
            tandas.Cierra();
            turno.Detiene();
            break;
        }
        AvisaAvance(*lote);
        m_liberacion.Libera(std::move(*lote));
    }
    lectura.join();
    for (std::thread &hilo : conversion)
        hilo.join();
    if (!guardadas) {
        m_error = m_guardado.Error();
        return false;
    }
    if (!leidas)
        return false;
    m_avisos.Estado(QString());
    return true;
}

void LecturaVentas::ConvierteTandas(ColaAcotada<TandaRegistros> &tandas, PreparacionVentas &preparacion,
                                    TurnoEnOrden &turno, ColaAcotada<LoteImportacion> &lotes)
{
    while (std::optional<TandaRegistros> tanda = tandas.Saca()) {
        QList<RegistroConvertido> convertidos = preparacion.Convierte(*tanda);
        if (!turno.Espera(tanda->numero))
            break;
        bool sigue = preparacion.Guarda(*tanda, std::move(convertidos));
        if (sigue && tanda->fin == TandaRegistros::Fin::Marca)
            sigue = preparacion.Termina();
        if (sigue && tanda->fin == TandaRegistros::Fin::Sigue) {
            turno.Pasa();
        } else {
            // The last batch of sales is handed on, or storing stopped: nothing else comes.
            lotes.Cierra();
            tandas.Cierra();
            turno.Detiene();
        }
        tandas.Devuelve(std::move(*tanda));
    }
}

void LecturaVentas::AvisaAvance(const LoteImportacion &lote)
{
    const QString clase = NombreDeVenta(lote.ultimoTipo) + QLatin1Char('.');
    m_avisos.Estado(lote.ultimoEsDetalle ? QStringLiteral("Detalle de la venta %1, %2").arg(lote.ultimaVenta).arg(clase)
                                         : QStringLiteral("Venta %1, %2").arg(lote.ultimaVenta).arg(clase));
    m_avisos.Avance(lote.bytesLeidos, m_tamano);
}

bool LecturaVentas::LeeRegistros(ColaAcotada<TandaRegistros> &tandas)
{
    TandaRegistros tanda;
    quint64 siguiente = 0;
    // False when the converting side stopped.
    const auto entrega = [&](TandaRegistros::Fin fin) {
        tanda.numero = siguiente++;
        tanda.fin = fin;
        const bool puesta = tandas.Pon(std::move(tanda));
        // The room of one converted already is used again.
        tanda = tandas.Devuelto().value_or(TandaRegistros());
        tanda.Vacia();
        return puesta;
    };
    QString item;
    for (;;) {
        const qint64 lineaRegistro = m_lector.Linea();
        if (!m_lector.LeeItem(&item)) {
            m_error = !m_lector.Error().isEmpty()
                          ? m_lector.Error()
                          : QStringLiteral("El archivo termina en la línea %1 sin su marca de fin; "
                                           "puede estar incompleto o tener comillas sin cerrar.")
                                .arg(lineaRegistro);
            break;
        }
        if (Transferencia::EsLineaMarca(item)) {
            if (item == Transferencia::MarcaFin())
                return entrega(TandaRegistros::Fin::Marca);
            // Nothing switches back to invoices.
            m_estado.byTipo = TipoVenta::Remision;
            continue;
        }
        const bool encabezado = item == Transferencia::EtiquetaEncabezado();
        if (encabezado)
            ++m_estado.lgVentas;
        RegistroLeido registro;
        registro.detalle = !encabezado;
        registro.tipo = m_estado.byTipo;
        registro.venta = m_estado.lgVentas;
        registro.primerValor = tanda.finales.size();
        registro.valores = (encabezado ? m_estado.CamposVenta() : m_estado.CamposDetalle()).size();
        if (!LeeCampos(tanda, registro.valores, lineaRegistro))
            break;
        registro.bytesLeidos = m_lector.BytesLeidos();
        tanda.registros << registro;
        if (tanda.registros.size() >= kRegistrosPorTanda && !entrega(TandaRegistros::Fin::Sigue))
            return false;
    }
    // The records before the error are put in their batches still, as they would be
    // had the error come later.
    entrega(TandaRegistros::Fin::Error);
    return false;
}

// A record is one line: its tag and values joined by commas, a line end after
// the last value (a value between quotes may hold line breaks). A record with
// values missing or left over would otherwise take the items of the records
// after it, and the sales there would be stored wrong or not at all.
bool LecturaVentas::LeeCampos(TandaRegistros &tanda, qsizetype valores, qint64 lineaRegistro)
{
    auto descuadre = [&](qsizetype leidos) {
        const QString donde = QStringLiteral("El registro que empieza en la línea %1 (venta %2)").arg(lineaRegistro).arg(m_estado.lgVentas);
        m_error = (leidos < valores
                       ? QStringLiteral("%1 termina con %2 de los %3 valores de su lista de columnas")
                             .arg(donde).arg(leidos).arg(valores)
                       : QStringLiteral("%1 tiene más valores que los %2 de su lista de columnas").arg(donde).arg(valores))
                  + QStringLiteral(": el archivo está dañado o sus registros no corresponden a sus listas.");
        return false;
    };
    if (m_lector.FinDeLinea())
        return descuadre(0);
    for (qsizetype i = 0; i < valores; ++i) {
        if (!m_lector.LeeItem(&tanda.bytes)) {
            m_error = !m_lector.Error().isEmpty()
                          ? m_lector.Error()
                          : QStringLiteral("El archivo termina dentro del registro que empieza en la línea %1 "
                                           "(venta %2): faltan %3 de sus %4 valores.")
                                .arg(lineaRegistro)
                                .arg(m_estado.lgVentas)
                                .arg(valores - i)
                                .arg(valores);
            return false;
        }
        tanda.CierraValor();
        if (m_lector.FinDeLinea() != (i + 1 == valores))
            return descuadre(i + 1);
    }
    return true;
}
