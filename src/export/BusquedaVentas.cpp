/*
 * Searches the sales that meet some criteria and hands them over row by row. Both public searches
 * go through Recorre, which builds one condition, runs it on the table of each chosen kind and
 * calls back for each row. They differ only in the columns they ask for and in what their callback
 * does with them.
 */
#include "BusquedaVentas.h"

#include "AgregaCondicion.h"
#include "BasesDD.h"

#include <QVariantList>

namespace {

QString Texto(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

} // namespace

bool BusquedaVentas::Busca(const QSqlDatabase &cnn, const CriteriosBusqueda &criterios,
                           const AlEncontrar &alEncontrar, qint64 *encontradas)
{
    if (encontradas)
        *encontradas = 0;
    // The callback reads by position, so this list and the indexes below must change together.
    return Recorre(cnn, criterios, QStringLiteral("Id,Factura,Serie,Fecha,Subtotal,IVA,(Subtotal+IVA+ImpuestoAd) as Total"),
                   [&](TipoVenta tipo, const ConjuntoDatos &rs) {
                       VentaEncontrada venta;
                       // The kind is part of the key because the Id is read from a separate table
                       // for each kind.
                       venta.clave = ClaveVenta{tipo, rs.Valor(0).toInt()};
                       venta.numero = Texto(rs.Valor(1));
                       venta.serie = Texto(rs.Valor(2));
                       venta.fecha = rs.Valor(3).toDate();
                       venta.subtotal = Texto(rs.Valor(4));
                       venta.iva = Texto(rs.Valor(5));
                       venta.total = Texto(rs.Valor(6));
                       alEncontrar(venta);
                       if (encontradas)
                           ++*encontradas;
                   });
}

bool BusquedaVentas::BuscaClaves(const QSqlDatabase &cnn, const CriteriosBusqueda &criterios, QList<ClaveVenta> *claves)
{
    // Emptied first; after a failure it holds the keys read up to then.
    claves->clear();
    return Recorre(cnn, criterios, QStringLiteral("Id"), [&](TipoVenta tipo, const ConjuntoDatos &rs) {
        claves->append(ClaveVenta{tipo, rs.Valor(0).toInt()});
    });
}

bool BusquedaVentas::Recorre(const QSqlDatabase &cnn, const CriteriosBusqueda &criterios, const QString &columnas,
                             const std::function<void(TipoVenta, const ConjuntoDatos &)> &fila)
{
    m_error.clear();

    // The user's values travel as bound parameters; the clause holds only the marks.
    QString stWhere;
    // Values are added in the same order as their marks, since they are bound by position.
    QVariantList valores;
    if (criterios.desde.isValid()) {
        AgregaCondicion(stWhere, QStringLiteral("Fecha>=?"));
        valores << criterios.desde;
    }
    if (criterios.hasta.isValid()) {
        // Both ends of the range are included.
        AgregaCondicion(stWhere, QStringLiteral("Fecha<=?"));
        valores << criterios.hasta;
    }
    const QString cliente = criterios.cliente.trimmed();
    if (!cliente.isEmpty()) {
        AgregaCondicion(stWhere, QStringLiteral("Cliente=?"));
        valores << cliente;
    }

    // The order here is the order of the results. With neither kind chosen nothing is read and the
    // search succeeds with no sales.
    QList<TipoVenta> tipos;
    if (criterios.facturas)
        tipos << TipoVenta::Factura;
    if (criterios.remisiones)
        tipos << TipoVenta::Remision;

    BasesDD bases;
    ConjuntoDatos rs;
    for (const TipoVenta tipo : tipos) {
        const QString stTabla = TablaDeVenta(tipo);
        bases.AbrirTabla(rs, cnn, stTabla + stWhere + QStringLiteral(" order by Id"), valores, columnas);
        // The first table that fails ends the search, and later kinds are not tried.
        if (!rs.Abierto()) {
            m_error = QStringLiteral("No se pudieron buscar las ventas en «%1».\r\n%2").arg(stTabla, bases.Error());
            return false;
        }
        for (; !rs.FinDeFilas(); rs.Siguiente())
            fila(tipo, rs);
        // The loop ends in the same way after the last row and after a failed read, so the error
        // is checked before the table counts as complete.
        if (!rs.Error().isEmpty()) {
            m_error = QStringLiteral("Se interrumpió la búsqueda de ventas en «%1».\r\n%2").arg(stTabla, rs.Error());
            BasesDD::CierraTabla(rs);
            return false;
        }
        BasesDD::CierraTabla(rs);
    }
    return true;
}
