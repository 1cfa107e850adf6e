#include "LecturaVentas.h"

#include "GuardadoVentas.h"
#include "LectorTransferencia.h"
#include "MarcasTransferencia.h"

LecturaVentas::LecturaVentas(LectorTransferencia &lector, qint64 tamano, EstadoImportacion &estado,
                             GuardadoVentas &guardado, AvisosImportacion &avisos)
    : m_lector(lector)
    , m_tamano(tamano)
    , m_estado(estado)
    , m_guardado(guardado)
    , m_avisos(avisos)
{
}

QString LecturaVentas::Clase() const
{
    return NombreDeVenta(m_estado.byTipo) + QLatin1Char('.');
}

bool LecturaVentas::LeeVentas()
{
    m_avisos.Estado(QString());
    m_estado.lgVentas = 0;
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
        if (item == Transferencia::EtiquetaEncabezado()) {
            ++m_estado.lgVentas;
            if (!LeeCampos(m_estado.DatosVenta(), lineaRegistro))
                return false;
            m_avisos.Estado(QStringLiteral("Venta %1, %2").arg(m_estado.lgVentas).arg(Clase()));
            if (!m_guardado.GuardaVenta(m_estado.byTipo, m_estado.DatosVenta(), m_estado.CamposVenta(),
                                        m_estado.lgVentas)) {
                m_error = m_guardado.Error();
                return false;
            }
        } else {
            if (!LeeCampos(m_estado.DatosDetalle(), lineaRegistro))
                return false;
            m_avisos.Estado(QStringLiteral("Detalle de la venta %1, %2").arg(m_estado.lgVentas).arg(Clase()));
            if (!m_guardado.GuardaDetalle(m_estado.byTipo, m_estado.DatosDetalle(), m_estado.CamposDetalle())) {
                m_error = m_guardado.Error();
                return false;
            }
        }
        m_avisos.Avance(m_lector.BytesLeidos(), m_tamano);
    }
    if (!m_guardado.Termina()) {
        m_error = m_guardado.Error();
        return false;
    }
    m_avisos.Estado(QString());
    return true;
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
