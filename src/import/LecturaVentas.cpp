#include "LecturaVentas.h"

#include "ColaLotes.h"
#include "GuardadoVentas.h"
#include "LectorTransferencia.h"
#include "MarcasTransferencia.h"
#include "PreparacionVentas.h"

#include <thread>

LecturaVentas::LecturaVentas(LectorTransferencia &lector, qint64 tamano, EstadoImportacion &estado,
                             GuardadoVentas &guardado, AvisosImportacion &avisos)
    : m_lector(lector)
    , m_tamano(tamano)
    , m_estado(estado)
    , m_guardado(guardado)
    , m_avisos(avisos)
{
}

bool LecturaVentas::LeeVentas()
{
    m_avisos.Estado(QString());
    m_estado.lgVentas = 0;
    for (TipoVenta tipo : {TipoVenta::Factura, TipoVenta::Remision}) {
        const QString tabla = TablaDeVenta(tipo);
        const bool facturas = tipo == TipoVenta::Factura;
        m_guardado.Prepara(tabla, facturas ? m_estado.stCamposFac : m_estado.stCamposRem);
        m_guardado.Prepara(Transferencia::TablaDetalle(tabla), facturas ? m_estado.stCamposFacDet : m_estado.stCamposRemDet);
    }
    // Two batches waiting are enough to keep the connection busy.
    ColaLotes cola(2);
    PreparacionVentas preparacion(m_guardado.Destinos(), [&cola](LoteImportacion &&lote) { return cola.Pon(std::move(lote)); });
    bool leidas = false;
    std::thread lectura([&] {
        leidas = LeeRegistros(preparacion);
        cola.Cierra();
    });
    bool guardadas = true;
    while (std::optional<LoteImportacion> lote = cola.Saca()) {
        guardadas = m_guardado.Guarda(*lote);
        if (!guardadas) {
            cola.Cierra();
            break;
        }
        AvisaAvance(*lote);
        cola.Devuelve(std::move(*lote));
    }
    lectura.join();
    if (!guardadas) {
        m_error = m_guardado.Error();
        return false;
    }
    if (!leidas)
        return false;
    m_avisos.Estado(QString());
    return true;
}

void LecturaVentas::AvisaAvance(const LoteImportacion &lote)
{
    const QString clase = NombreDeVenta(lote.ultimoTipo) + QLatin1Char('.');
    m_avisos.Estado(lote.ultimoEsDetalle ? QStringLiteral("Detalle de la venta %1, %2").arg(lote.ultimaVenta).arg(clase)
                                         : QStringLiteral("Venta %1, %2").arg(lote.ultimaVenta).arg(clase));
    m_avisos.Avance(lote.bytesLeidos, m_tamano);
}

bool LecturaVentas::LeeRegistros(PreparacionVentas &preparacion)
{
    QString item;
    for (;;) {
        const qint64 lineaRegistro = m_lector.Linea();
        if (!m_lector.LeeItem(&item)) {
            m_error = !m_lector.Error().isEmpty()
                          ? m_lector.Error()
                          : QStringLiteral("El archivo termina en la línea %1 sin su marca de fin; "
                                           "puede estar incompleto o tener comillas sin cerrar.")
                                .arg(lineaRegistro);
            return false;
        }
        if (Transferencia::EsLineaMarca(item)) {
            if (item == Transferencia::MarcaFin())
                break;
            // Nothing switches back to invoices.
            m_estado.byTipo = TipoVenta::Remision;
            continue;
        }
        const bool encabezado = item == Transferencia::EtiquetaEncabezado();
        if (encabezado) {
            ++m_estado.lgVentas;
            if (!LeeCampos(m_estado.DatosVenta(), lineaRegistro))
                return false;
            if (!preparacion.GuardaVenta(m_estado.byTipo, m_estado.DatosVenta(), m_estado.lgVentas))
                return false;
        } else {
            if (!LeeCampos(m_estado.DatosDetalle(), lineaRegistro))
                return false;
            if (!preparacion.GuardaDetalle(m_estado.byTipo, m_estado.DatosDetalle()))
                return false;
        }
        preparacion.Anota(!encabezado, m_estado.lgVentas, m_estado.byTipo, m_lector.BytesLeidos());
    }
    return preparacion.Termina();
}

// A record is one line: its tag and values joined by commas, a line end after
// the last value (a value between quotes may hold line breaks). A record with
// values missing or left over would otherwise take the items of the records
// after it, and the sales there would be stored wrong or not at all.
bool LecturaVentas::LeeCampos(QStringList &buffer, qint64 lineaRegistro)
{
    auto descuadre = [&](qsizetype leidos) {
        const QString donde = QStringLiteral("El registro que empieza en la línea %1 (venta %2)").arg(lineaRegistro).arg(m_estado.lgVentas);
        m_error = (leidos < buffer.size()
                       ? QStringLiteral("%1 termina con %2 de los %3 valores de su lista de columnas")
                             .arg(donde).arg(leidos).arg(buffer.size())
                       : QStringLiteral("%1 tiene más valores que los %2 de su lista de columnas").arg(donde).arg(buffer.size()))
                  + QStringLiteral(": el archivo está dañado o sus registros no corresponden a sus listas.");
        return false;
    };
    if (m_lector.FinDeLinea())
        return descuadre(0);
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        if (!m_lector.LeeItem(&buffer[i])) {
            m_error = !m_lector.Error().isEmpty()
                          ? m_lector.Error()
                          : QStringLiteral("El archivo termina dentro del registro que empieza en la línea %1 "
                                           "(venta %2): faltan %3 de sus %4 valores.")
                                .arg(lineaRegistro)
                                .arg(m_estado.lgVentas)
                                .arg(buffer.size() - i)
                                .arg(buffer.size());
            return false;
        }
        if (m_lector.FinDeLinea() != (i + 1 == buffer.size()))
            return descuadre(i + 1);
    }
    return true;
}
