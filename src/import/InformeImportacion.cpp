/*
 * Turns the outcome of an import run into Spanish text and report rows, changing neither the
 * result it reads nor any table. InformeDeImportacion builds on two of the other functions:
 * CuentasImportacion gives its summary lines and TextoOmision words each listed omission.
 * SinVentasNuevas stands apart and works from the counts alone. The flag prueba changes only the
 * wording, so a trial and a real run with the same result give the same figures.
 */
#include "InformeImportacion.h"

#include "FormasRegionales.h"
#include "libRQCM.h"

#include <QLocale>

namespace {
// Empty when the double has no exact form, so the result must be tested before it is added.
std::optional<CantidadExacta> Cantidad(double valor)
{
    return CantidadExacta::De(QVariant(valor));
}
} // namespace

QString TextoOmision(const OmisionImportacion &omision)
{
    // Row 0 stands for an omission that touches every sale, so no row or sale is named.
    QString donde = omision.renglon == 0 ? QStringLiteral("Todas las ventas")
                                         : QStringLiteral("Renglón %1 (%2)").arg(omision.renglon).arg(omision.venta);
    QString que = omision.tabla;
    if (!omision.columna.isEmpty())
        que += QLatin1Char('.') + omision.columna;
    if (!omision.valor.isEmpty())
        que += QStringLiteral(" = \"%1\"").arg(omision.valor);
    // The three texts go in with one call: a "%1" inside a value from the file stays as it is
    // instead of being taken for a placeholder.
    return QStringLiteral("%1, %2: %3").arg(donde, que, omision.motivo);
}

QStringList CuentasImportacion(const ResultadoImportacion &resultado, bool prueba)
{
    const QLocale region;
    return {
        QStringLiteral("Leídas del archivo: %1").arg(region.toString(resultado.leidas)),
        (prueba ? QStringLiteral("Se importarían: %1") : QStringLiteral("Importadas: %1"))
            .arg(region.toString(resultado.importadas)),
        QStringLiteral("Ya estaban en esta base de datos: %1").arg(region.toString(resultado.YaEstaban())),
        QStringLiteral("Rechazadas por un error: %1").arg(region.toString(resultado.conError)),
    };
}

QString SinVentasNuevas(const ResultadoImportacion &resultado, bool prueba)
{
    if (resultado.importadas > 0)
        return QString();
    const QLocale region;
    // Comes before the test of conError: with nothing read that count is 0 too, and the sentence
    // would say that "las 0" were there already.
    if (resultado.leidas == 0)
        return QStringLiteral("Ninguna venta nueva: el archivo no tiene ventas.");
    const QString inicio = prueba ? QStringLiteral("No se importaría ninguna venta") : QStringLiteral("Ninguna venta nueva");
    // With none imported and none failed, the sales read are the ones already there, so leidas can
    // be printed: 318 read gives "las 318 ya estaban". With 18 of them failed, the last sentence
    // gives both counts instead.
    if (resultado.conError == 0)
        return resultado.leidas == 1
                   ? inicio + QStringLiteral(": la única venta del archivo ya estaba en esta base de datos.")
                   : inicio + QStringLiteral(": las %1 ya estaban en esta base de datos.").arg(region.toString(resultado.leidas));
    return inicio + QStringLiteral(": %1 ya estaban en esta base de datos y %2 se rechazaron por un error (los motivos "
                                   "están en la lista).")
                        .arg(region.toString(resultado.YaEstaban()), region.toString(resultado.conError));
}

DatosInforme InformeDeImportacion(const ResultadoImportacion &resultado, bool prueba)
{
    DatosInforme datos;
    datos.titulo = prueba ? QStringLiteral("Revisión sin importar") : QStringLiteral("Informe de importación");
    if (prueba)
        datos.nota = QStringLiteral("Revisión: todo se deshizo al final y la base de datos no cambió.");
    datos.resumen = CuentasImportacion(resultado, prueba);
    datos.tituloTotales = prueba ? QStringLiteral("Totales de las ventas que se importarían")
                                 : QStringLiteral("Totales de las ventas importadas");
    datos.ventas.reserve(resultado.ventas.size());
    for (const VentaLeida &leida : resultado.ventas) {
        VentaDelInforme venta;
        venta.tipo = leida.tipo;
        venta.serie = leida.serie;
        venta.numero = leida.numero;
        venta.cliente = leida.cliente;
        // Only the day is kept; the time of the sale is dropped.
        venta.fecha = FormasRegionales::LeeFechaHora(leida.fecha).date();
        venta.subtotal = Cantidad(libRQCM::rqVal(leida.subtotal));
        venta.iva = Cantidad(libRQCM::rqVal(leida.iva));
        // Added exactly, as the grid's total: a sum of doubles would carry binary noise.
        const std::optional<CantidadExacta> impuestoAd = Cantidad(libRQCM::rqVal(leida.impuestoAd));
        // The total stays unset unless the three amounts convert and both sums succeed: 100, 16
        // and 4 give 120, but a missing tax leaves no total rather than a partial one.
        if (venta.subtotal && venta.iva && impuestoAd)
            if (const std::optional<CantidadExacta> parcial = venta.subtotal->Suma(*venta.iva))
                venta.total = parcial->Suma(*impuestoAd);
        venta.contado = leida.contado;
        // A trial marks the sales that would go in as Importada too, so they also count here.
        venta.cuenta = leida.estado == EstadoVenta::Importada;
        switch (leida.estado) {
        case EstadoVenta::Importada:
            venta.resultado = prueba ? QStringLiteral("Se importaría") : QStringLiteral("Importada");
            break;
        case EstadoVenta::Existente:
            venta.resultado = QStringLiteral("Ya estaba");
            break;
        case EstadoVenta::Rechazada:
            venta.resultado = QStringLiteral("Rechazada");
            // Only a refused sale carries a reason; the other two states leave it empty.
            venta.motivo = leida.motivo;
            break;
        }
        datos.ventas << venta;
    }
    datos.clientesCreados = resultado.clientesNuevos;
    for (const OmisionImportacion &omision : resultado.omitidos)
        datos.valores << TextoOmision(omision);
    // Omissions beyond those kept in the list are only counted; this line tells the reader that
    // the list is not complete.
    if (resultado.omitidosSinListar > 0)
        datos.valores << QStringLiteral("Y %1 omisiones más, sin listar.").arg(resultado.omitidosSinListar);
    return datos;
}
