/*
 * Reads the exported sales again and turns them, together with the recorded changes, into the rows
 * and texts of the report. The queries ask for no order, so their rows go into a hash by sale and
 * are then copied out in the order of the file. A failed query returns early, with the headings
 * already set but the lists of sales and values untouched.
 */
#include "InformeExportacion.h"

#include "BasesDD.h"
#include "ConjuntoDatos.h"
#include "EsquemaTabla.h"

#include <QHash>
#include <QLocale>

namespace {
constexpr qsizetype kIdsPorConsulta = 1000;
} // namespace

bool InformeDeExportacion(const QSqlDatabase &cnn, const ResultadoExportacion &resultado, DatosInforme *datos,
                          QString *error)
{
    datos->titulo = QStringLiteral("Informe de exportación");
    const QList<ClaveVenta> &escritas = resultado.ventas;
    datos->resumen = {QStringLiteral("Ventas exportadas: %1").arg(QLocale().toString(escritas.size())),
                      QStringLiteral("Valores escritos cambiados: %1").arg(QLocale().toString(resultado.Cambiados()))};
    datos->tituloTotales = QStringLiteral("Totales de las ventas exportadas");
    QHash<ClaveVenta, VentaDelInforme> leidas;
    BasesDD bases;
    for (const TipoVenta tipo : {TipoVenta::Factura, TipoVenta::Remision}) {
        QVariantList ids;
        for (const ClaveVenta &clave : escritas)
            if (clave.tipo == tipo)
                ids << clave.id;
        // 2300 ids make slices of 1000, 1000 and 300; a kind with no sales makes no query.
        for (qsizetype inicio = 0; inicio < ids.size(); inicio += kIdsPorConsulta) {
            const QVariantList tramo = ids.mid(inicio, kIdsPorConsulta);
            ConjuntoDatos rs;
            // The positions given to Valor() below follow this select list, so both must change
            // together. The server adds up the total, which is NULL if any of its three parts is.
            bases.AbrirTabla(rs, cnn, TablaDeVenta(tipo) + QStringLiteral(" where Id in (%1)").arg(EsquemaTabla::Marcas(tramo.size())), tramo,
                             QStringLiteral("Id,Factura,Serie,Cliente,Fecha,Subtotal,IVA,(Subtotal+IVA+ImpuestoAd) as Total"));
            if (!rs.Abierto()) {
                *error = QStringLiteral("No se pudieron leer las ventas exportadas de «%1» para el informe.\r\n%2")
                             .arg(TablaDeVenta(tipo), bases.Error());
                return false;
            }
            for (; !rs.FinDeFilas(); rs.Siguiente()) {
                VentaDelInforme venta;
                venta.tipo = tipo;
                venta.numero = rs.Valor(1).toString();
                venta.serie = rs.Valor(2).toString();
                venta.cliente = rs.Valor(3).toString();
                venta.fecha = rs.Valor(4).toDate();
                venta.subtotal = CantidadExacta::De(rs.Valor(5));
                venta.iva = CantidadExacta::De(rs.Valor(6));
                venta.total = CantidadExacta::De(rs.Valor(7));
                venta.resultado = QStringLiteral("Exportada");
                leidas.insert(ClaveVenta{tipo, rs.Valor(0).toInt()}, venta);
            }
            BasesDD::CierraTabla(rs);
        }
    }
    datos->ventas.clear();
    // A sale no longer found gives a default row, so the report keeps one row for each sale
    // written.
    for (const ClaveVenta &clave : escritas)
        datos->ventas << leidas.value(clave);
    datos->valores.clear();
    // The number fills %1 by itself; the five strings go in one call, so a "%1" inside a stored
    // value is not taken for a placeholder.
    for (const CambioExportacion &cambio : resultado.cambios)
        datos->valores << QStringLiteral("Renglón %1 (%2), %3.%4 escrito como \"%5\": %6")
                              .arg(cambio.renglon)
                              .arg(cambio.Venta(), cambio.tabla, cambio.columna, cambio.valor, cambio.motivo);
    if (resultado.cambiosSinListar > 0)
        datos->valores << QStringLiteral("Y %1 cambios más, sin listar.").arg(resultado.cambiosSinListar);
    return true;
}
