#include "ContabilizacionClientes.h"

#include "ActualizacionPorLotes.h"
#include "ConversionColumna.h"

#include <QSqlError>
#include <QStringList>

namespace {
const QString kTablaClientes = QStringLiteral("clientes");
constexpr qsizetype kClavesPorConsulta = 500;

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

bool PasoClientes::Contabiliza(const QList<VentaEnProceso> &ventas)
{
    m_error.clear();
    QList<QVariant> nuevas;
    QList<qsizetype> primeraVenta;
    QSet<QString> vistas;
    for (qsizetype i = 0; i < ventas.size(); ++i) {
        const QString clave = ventas.at(i).cliente.toString();
        if (!m_conocidas.contains(clave) && !vistas.contains(clave)) {
            vistas.insert(clave);
            nuevas << ventas.at(i).cliente;
            primeraVenta << i;
        }
    }
    QList<bool> existen;
    if (!Existentes(nuevas, &existen))
        return false;
    // In sale order: a key the table takes for an earlier one finds that customer.
    for (qsizetype j = 0; j < nuevas.size(); ++j) {
        if (!existen.at(j) && !Crea(ventas.at(primeraVenta.at(j))))
            return false;
        m_conocidas.insert(nuevas.at(j).toString());
    }

    // Every sale overwrites the dates: the latest sale of a customer has the last word.
    QList<std::pair<QVariant, QDate>> ventasFechas;
    QList<std::pair<QVariant, QDate>> pagosFechas;
    QStringList duenosVentas;
    QStringList duenosPagos;
    QSet<QString> conVenta;
    QSet<QString> conPago;
    for (qsizetype i = ventas.size() - 1; i >= 0; --i) {
        const VentaEnProceso &venta = ventas.at(i);
        const QString clave = venta.cliente.toString();
        if (!conVenta.contains(clave)) {
            conVenta.insert(clave);
            ventasFechas << std::pair{venta.cliente, venta.fecha};
            duenosVentas << venta.Describe();
        }
        if (venta.contado && !conPago.contains(clave)) {
            conPago.insert(clave);
            pagosFechas << std::pair{venta.cliente, venta.fecha};
            duenosPagos << venta.Describe();
        }
    }
    return ActualizaFechaCliente(QStringLiteral("UltVta"), ventasFechas, duenosVentas)
        && ActualizaFechaCliente(QStringLiteral("UltPago"), pagosFechas, duenosPagos);
}

bool PasoClientes::Existentes(const QList<QVariant> &claves, QList<bool> *existen)
{
    existen->clear();
    for (qsizetype desde = 0; desde < claves.size(); desde += kClavesPorConsulta) {
        const QList<QVariant> tramo = claves.mid(desde, kClavesPorConsulta);
        const QString existe = QStringLiteral("EXISTS(SELECT 1 FROM %1 WHERE `Clave` = ?)").arg(EsquemaTabla::Cita(kTablaClientes));
        QSqlQuery consulta(m_cnn);
        consulta.setForwardOnly(true);
        bool bien = consulta.prepare(QStringLiteral("SELECT ") + QStringList(tramo.size(), existe).join(QLatin1Char(',')));
        for (qsizetype i = 0; bien && i < tramo.size(); ++i)
            consulta.bindValue(int(i), tramo.at(i));
        if (!bien || !consulta.exec() || !consulta.next())
            return Falla(QStringLiteral("No se pudieron buscar los clientes de las ventas: %1").arg(consulta.lastError().text()));
        for (qsizetype i = 0; i < tramo.size(); ++i)
            *existen << consulta.value(int(i)).toBool();
    }
    return true;
}

bool PasoClientes::Crea(const VentaEnProceso &venta)
{
    const QList<std::pair<QString, QVariant>> columnas = ColumnasDelClienteNuevo(venta);
    const QString clave = venta.cliente.toString();
    if (!m_crea) {
        QString error;
        m_clientes = EsquemaTabla::De(m_cnn, kTablaClientes, &error);
        if (!m_clientes)
            return Falla(venta.Falla(error));
        QStringList nombres;
        m_columnasNuevas.clear();
        for (const auto &[nombre, valor] : columnas) {
            const ColumnaTabla *columna = m_clientes->Busca(nombre);
            if (!columna)
                return Falla(venta.Falla(QStringLiteral("La tabla clientes no tiene la columna %1.").arg(nombre)));
            m_columnasNuevas << columna;
            nombres << EsquemaTabla::Cita(columna->nombre);
        }
        // Created only if no customer has the key by now, as the table compares keys.
        auto crea = std::make_unique<QSqlQuery>(m_cnn);
        if (!crea->prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM DUAL WHERE NOT EXISTS "
                                          "(SELECT 1 FROM %1 WHERE `Clave` = ?)")
                               .arg(EsquemaTabla::Cita(kTablaClientes), nombres.join(QLatin1Char(',')),
                                    QStringList(nombres.size(), QStringLiteral("?")).join(QLatin1Char(',')))))
            return Falla(venta.Falla(QStringLiteral("No se puede crear el cliente %1: %2").arg(clave, crea->lastError().text())));
        m_crea = std::move(crea);
    }
    for (int i = 0; i < columnas.size(); ++i) {
        const ValorConvertido convertido = ConvierteParaColumna(columnas.at(i).second, *m_columnasNuevas.at(i));
        if (!convertido.valido)
            return Falla(venta.Falla(QStringLiteral("No se puede crear el cliente %1: %2 = \"%3\": %4.")
                                         .arg(clave, m_columnasNuevas.at(i)->nombre, columnas.at(i).second.toString(),
                                              convertido.motivo)));
        m_crea->bindValue(i, convertido.valor);
    }
    m_crea->bindValue(int(columnas.size()), venta.cliente);
    if (!m_crea->exec())
        return Falla(venta.Falla(QStringLiteral("No se pudo crear el cliente %1: %2").arg(clave, m_crea->lastError().text())));
    return true;
}

bool PasoClientes::ActualizaFechaCliente(const QString &stCampo, const QList<std::pair<QVariant, QDate>> &fechas,
                                         const QStringList &duenos)
{
    QList<QVariantList> filas;
    filas.reserve(fechas.size());
    for (const auto &[clave, fecha] : fechas)
        filas << QVariantList{clave, fecha};
    ActualizacionPorLotes actualiza(m_cnn, kTablaClientes, QStringLiteral("Clave"), {stCampo});
    if (actualiza.Actualiza(filas))
        return true;
    const qsizetype fallida = actualiza.FilaFallida();
    const QString motivo = QStringLiteral("No se pudo poner %1 al cliente: %2").arg(stCampo, actualiza.Error());
    return Falla(fallida >= 0 ? QStringLiteral("No se pudo contabilizar %1. %2").arg(duenos.at(fallida), motivo) : motivo);
}
