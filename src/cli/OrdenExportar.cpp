/*
 * Exports the sales that match the request to a file: it checks that it can ask and report,
 * connects, searches, asks, writes, and then tells the result. Each step that fails returns at
 * once with its own exit code, so the later ones can rely on those before. The search's keys feed
 * the writer, and the writer's result feeds the messages, the optional report and the final JSON.
 */
#include "Ordenes.h"

#include "BusquedaVentas.h"
#include "Confirmacion.h"
#include "EntornoOrden.h"
#include "EscritorVentas.h"
#include "InformeExportacion.h"
#include "InformePedido.h"
#include "ProgresoExportacion.h"

#include <QDir>
#include <QFileInfo>
#include "ObjetoJsonCompacto.h"

#include <QJsonObject>

namespace {

const QString preguntaExportar = QStringLiteral("¿Desea exportar la información de las ventas?");

CriteriosBusqueda CriteriosDe(const Peticion &peticion)
{
    CriteriosBusqueda criterios;
    // Each kind is left out only when the other one was asked for: Facturas gives facturas true
    // and remisiones false, and any other value of tipo searches both.
    criterios.facturas = peticion.tipo != TipoVentas::Remisiones;
    criterios.remisiones = peticion.tipo != TipoVentas::Facturas;
    criterios.desde = peticion.desde;
    criterios.hasta = peticion.hasta;
    criterios.cliente = peticion.cliente;
    return criterios;
}

QJsonObject JsonCambio(const CambioExportacion &cambio)
{
    return QJsonObject{
        {QStringLiteral("renglon"), cambio.renglon},   {QStringLiteral("tabla"), cambio.tabla},
        {QStringLiteral("columna"), cambio.columna},   {QStringLiteral("valor"), cambio.valor},
        {QStringLiteral("motivo"), cambio.motivo},
    };
}

QList<ListaJson> JsonListas(const ResultadoExportacion &resultado)
{
    // Both functions read resultado by reference while the object is being written, so it must
    // outlive the returned lists. The first one keeps a single objeto between calls, hence
    // mutable.
    return {{QStringLiteral("ventas"), resultado.ventas.size(),
             [&, objeto = ObjetoJsonCompacto()](qsizetype i, QByteArray *salida) mutable {
                 const ClaveVenta &venta = resultado.ventas.at(i);
                 // Without this, each sale would also carry the members of those before it.
                 objeto.Limpia();
                 objeto.Texto(QLatin1StringView("tabla"), TablaDeVenta(venta.tipo))
                     .Entero(QLatin1StringView("id"), venta.id)
                     .EscribeEn(salida);
             }},
            {QStringLiteral("cambios"), resultado.cambios.size(),
             [&](qsizetype i, QByteArray *salida) { *salida += ObjetoJsonCompacto::De(JsonCambio(resultado.cambios.at(i))); }}};
}

// The count, then each change: the file was written, these values otherwise than stored.
void AvisaCambios(const Informe &informe, const ResultadoExportacion &resultado)
{
    if (resultado.Cambiados() == 0)
        return;
    informe.Aviso(QStringLiteral("%1 valores se escribieron cambiados:").arg(resultado.Cambiados()));
    // The number is put in first and the texts in one call together, so that a stored value with
    // "%5" in it is shown as it is and not taken for a place to fill.
    for (const CambioExportacion &cambio : resultado.cambios)
        informe.Aviso(QStringLiteral("Cambiado: renglón %1 (%2), %3.%4 = \"%5\": %6")
                          .arg(cambio.renglon)
                          .arg(cambio.Venta(), cambio.tabla, cambio.columna, cambio.valor, cambio.motivo));
    if (resultado.cambiosSinListar > 0)
        informe.Aviso(QStringLiteral("Y %1 cambios más, sin listar.").arg(resultado.cambiosSinListar));
}

} // namespace

int OrdenExportar(const Peticion &peticion, const Informe &informe)
{
    // Asked first, so that a run without a terminal ends before it connects or searches.
    if (!peticion.si && !HayQuienConteste())
        return informe.Falla(CodigoSalida::NoConfirmado, TextoNoConfirmado(preguntaExportar, Respuesta::SinTerminal));

    if (const QString motivo = RevisaRutaInforme(peticion); !motivo.isEmpty())
        return informe.Falla(CodigoSalida::Fallo, motivo);
    EntornoOrden entorno(peticion.ini);
    QString error;
    // The order matters: Conecta needs what Carga read, and is not tried when Carga fails.
    if (!entorno.Carga(true, &error) || !entorno.Conecta(&error))
        return informe.Falla(CodigoSalida::Fallo, error);

    // Every sale found is marked: the file takes them all, in the grid's order.
    QList<ClaveVenta> ventas;
    BusquedaVentas busqueda;
    if (!busqueda.BuscaClaves(entorno.cnnBdD, CriteriosDe(peticion), &ventas))
        return informe.Falla(CodigoSalida::Fallo, busqueda.Error());
    // Nothing found still gives a file, so that a nightly transfer has one to take.
    if (ventas.isEmpty())
        informe.Aviso(QStringLiteral("No se localizaron ventas con esos datos de búsqueda"));
    else
        informe.Aviso(QStringLiteral("%1 ventas encontradas").arg(ventas.size()));

    // The full path is for the person and the JSON; the writer gets the path as it was given.
    const QString archivo = QDir::toNativeSeparators(QFileInfo(peticion.archivo).absoluteFilePath());
    if (!peticion.si) {
        const Respuesta respuesta = PreguntaEnTerminal(QStringLiteral("Archivo: \"%1\"\r\n").arg(archivo) + preguntaExportar);
        // A No and a lost terminal both end here, before the writer has been called.
        if (respuesta != Respuesta::Si)
            return informe.Falla(CodigoSalida::NoConfirmado, TextoNoConfirmado(preguntaExportar, respuesta));
    }

    ProgresoExportacion progreso;
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    const bool escrito = escritor.Escribe(peticion.archivo, entorno.cnnBdD, ventas, &progreso, &resultado);
    // Before looking at escrito, so that the bar is gone from the terminal whether the result or
    // the failure is told next.
    progreso.Termina();
    if (!escrito)
        return informe.Falla(CodigoSalida::Fallo, escritor.Error());
    informe.Mensaje(QStringLiteral("%1 ventas exportadas").arg(resultado.escritas));
    AvisaCambios(informe, resultado);
    informe.Mensaje(QStringLiteral("Archivo: \"%1\" generado").arg(archivo));
    // The sales file is already written here. A report that fails changes the exit code and leaves
    // out the final result, but the export stays done, which is why the text says that the order
    // finished.
    if (!peticion.informe.isEmpty()) {
        DatosInforme datos;
        int codigo = 0;
        if (!InformeDeExportacion(entorno.cnnBdD, resultado, &datos, &error))
            return informe.Falla(CodigoSalida::Fallo, QStringLiteral("La orden terminó, pero el informe no se guardó.\n") + error);
        if (!GuardaInformePedido(peticion, informe, entorno, datos, peticion.archivo, &codigo))
            return codigo;
    }
    // Changed values do not alter the exit code: a script learns of them from cambiados and the
    // cambios list.
    return informe.Termina(QJsonObject{{QStringLiteral("archivo"), archivo},
                                       {QStringLiteral("exportadas"), resultado.escritas},
                                       {QStringLiteral("cambiados"), resultado.Cambiados()}},
                           JsonListas(resultado));
}
