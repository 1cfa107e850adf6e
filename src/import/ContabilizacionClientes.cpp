#include "ContabilizacionClientes.h"

#include "ContabilizacionFila.h"
#include "EsquemaTabla.h"

#include <QList>
#include <QSqlError>
#include <utility>

namespace {
const QString kTablaClientes = QStringLiteral("clientes");

// A new customer's columns in the order they are set: the sale's copy of the
// customer, the registration date and the first price list.
QList<std::pair<QString, QVariant>> ColumnasDelClienteNuevo(const VentaEnProceso &venta)
{
    const auto de = [&](const char *columna) { return venta.Valor(QString::fromLatin1(columna)); };
    return {
        {QStringLiteral("Clave"), venta.cliente},
        {QStringLiteral("Nombre"), de("Nombre")},
        {QStringLiteral("Domicilio"), de("Domicilio")},
        {QStringLiteral("Colonia"), de("Colonia")},
        {QStringLiteral("CP"), de("CP")},
        {QStringLiteral("Ciudad"), de("Ciudad")},
        {QStringLiteral("Estado"), de("Estado")},
        {QStringLiteral("Telefono1"), de("Telefono")},
        {QStringLiteral("RFC"), de("RFC")},
        {QStringLiteral("FechaRegistro"), QDate::currentDate()},
        {QStringLiteral("Vendedor"), de("Vendedor")},
        {QStringLiteral("Precio"), QVariant::fromValue(qint16(1))},
        {QStringLiteral("Desc1"), de("Desc1")},
        {QStringLiteral("Desc2"), de("Desc2")},
        {QStringLiteral("Desc3"), de("Desc3")},
        {QStringLiteral("Desc4"), de("Desc4")},
        {QStringLiteral("Desc5"), de("Desc5")},
        {QStringLiteral("Calle"), de("Calle")},
        {QStringLiteral("NumExterior"), de("NumExterior")},
        {QStringLiteral("NumInterior"), de("NumInterior")},
        {QStringLiteral("ReferenciaDomic"), de("ReferenciaDomic")},
        {QStringLiteral("Localidad"), de("Localidad")},
        {QStringLiteral("Pais"), de("Pais")},
    };
}
} // namespace

PasoClientes::PasoClientes(const QSqlDatabase &cnn)
    : m_cnn(cnn)
{
}

bool PasoClientes::Falla(const QString &motivo)
{
    m_error = motivo;
    return false;
}

bool PasoClientes::Cliente(const VentaEnProceso &venta)
{
    m_error.clear();
    if (m_bases.AbrirTabla(m_rsCliente, m_cnn, QStringLiteral("clientes where Clave = ?"), {venta.cliente}))
        return true;
    if (!m_bases.Error().isEmpty())
        return Falla(QStringLiteral("No se pudo buscar el cliente %1: %2").arg(venta.cliente.toString(), m_bases.Error()));
    m_rsCliente.NuevaFila();
    for (const auto &[columna, valor] : ColumnasDelClienteNuevo(venta))
        m_rsCliente.Asigna(columna, valor);
    QString error;
    if (!GuardaFilaCompleta(m_rsCliente, QStringLiteral("el cliente nuevo %1").arg(venta.cliente.toString()), &error))
        return Falla(error);
    return true;
}

bool PasoClientes::Fechas(const VentaEnProceso &venta)
{
    if (!ActualizaFechaCliente(venta.fecha, QStringLiteral("UltVta"), venta.cliente))
        return false;
    return !venta.contado || ActualizaFechaCliente(venta.fecha, QStringLiteral("UltPago"), venta.cliente);
}

bool PasoClientes::ActualizaFechaCliente(const QDate &fecha, const QString &stCampo, const QVariant &clave)
{
    m_error.clear();
    if (!fecha.isValid())
        return true;
    std::unique_ptr<QSqlQuery> &actualiza = m_fechas[stCampo];
    if (!actualiza) {
        QString error;
        auto clientes = EsquemaTabla::De(m_cnn, kTablaClientes, &error);
        const ColumnaTabla *columna = clientes ? clientes->Busca(stCampo) : nullptr;
        if (!columna) {
            m_fechas.erase(stCampo);
            return Falla(clientes ? QStringLiteral("La tabla clientes no tiene la columna %1.").arg(stCampo) : error);
        }
        auto nueva = std::make_unique<QSqlQuery>(m_cnn);
        if (!nueva->prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE `Clave` = ?")
                                .arg(EsquemaTabla::Cita(kTablaClientes), EsquemaTabla::Cita(columna->nombre)))) {
            m_fechas.erase(stCampo);
            return Falla(QStringLiteral("No se puede actualizar %1 de clientes: %2").arg(stCampo, nueva->lastError().text()));
        }
        actualiza = std::move(nueva);
    }
    actualiza->bindValue(0, fecha);
    actualiza->bindValue(1, clave);
    if (!actualiza->exec())
        return Falla(QStringLiteral("No se pudo poner %1 al cliente %2: %3")
                         .arg(stCampo, clave.toString(), actualiza->lastError().text()));
    return true;
}
