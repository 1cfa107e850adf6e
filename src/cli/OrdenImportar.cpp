#include "Ordenes.h"

#include "Confirmacion.h"
#include "CorridaImportacion.h"
#include "EntornoOrden.h"
#include "InformeImportacion.h"
#include "InformePedido.h"
#include "ObjetoJsonCompacto.h"
#include "ProgresoImportacion.h"
#include "RevisionArchivo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLockFile>

#include <future>

namespace {

const QString preguntaImportar = QStringLiteral("¿Desea importar la información de las ventas?");

void JsonVenta(const VentaLeida &venta, ObjetoJsonCompacto &objeto, QByteArray *salida)
{
    objeto.Limpia();
    objeto.Entero(QLatin1StringView("renglon"), venta.renglon)
        .Texto(QLatin1StringView("tipo"), venta.Clase())
        .Texto(QLatin1StringView("serie"), venta.serie)
        .Texto(QLatin1StringView("numero"), venta.numero)
        .Texto(QLatin1StringView("cliente"), venta.cliente)
        .Entero(QLatin1StringView("id"), venta.nuevoId)
        .Logico(QLatin1StringView("importada"), venta.nuevoId != 0)
        .Texto(QLatin1StringView("motivo"), venta.motivo)
        .EscribeEn(salida);
}

QJsonObject JsonOmision(const OmisionImportacion &omision)
{
    return QJsonObject{
        {QStringLiteral("renglon"), omision.renglon},   {QStringLiteral("tabla"), omision.tabla},
        {QStringLiteral("columna"), omision.columna},   {QStringLiteral("valor"), omision.valor},
        {QStringLiteral("motivo"), omision.motivo},
    };
}

QJsonObject JsonResumen(const QString &archivo, const ResultadoImportacion &resultado)
{
    return QJsonObject{
        {QStringLiteral("archivo"), archivo},
        {QStringLiteral("leidas"), resultado.leidas},
        {QStringLiteral("importadas"), resultado.importadas},
        {QStringLiteral("rechazadas"), resultado.rechazadas},
        {QStringLiteral("conError"), resultado.conError},
        // The list stops at its first entries; a script learns how many more there were.
        {QStringLiteral("omitidosSinListar"), resultado.omitidosSinListar},
    };
}

QList<ListaJson> JsonListas(const ResultadoImportacion &resultado)
{
    return {
        // In order: the walk reads each sale once, at(i) from the start of its run.
        // One object for all: each sale is written into what the one before reserved.
        {QStringLiteral("ventas"), resultado.ventas.size(),
         [venta = resultado.ventas.begin(), objeto = ObjetoJsonCompacto()](qsizetype, QByteArray *salida) mutable {
             JsonVenta(*venta, objeto, salida);
             ++venta;
         }},
        {QStringLiteral("omitidos"), resultado.omitidos.size(),
         [&](qsizetype i, QByteArray *salida) { *salida += ObjetoJsonCompacto::De(JsonOmision(resultado.omitidos.at(i))); }},
    };
}

// The window's counts, line by line, so that a trial run here and "Revisar sin importar" tell the same.
void MuestraResumen(const Informe &informe, const ResultadoImportacion &resultado, bool prueba)
{
    informe.Mensaje(prueba ? QStringLiteral("Prueba terminada: todo se deshizo y la base de datos quedó como estaba.")
                           : QStringLiteral("Ventas importadas"));
    if (const QString ninguna = SinVentasNuevas(resultado, prueba); !ninguna.isEmpty())
        informe.Mensaje(ninguna);
    for (const QString &cuenta : CuentasImportacion(resultado, prueba))
        informe.Mensaje(cuenta);
    // Only the refused ones are read whole.
    for (qsizetype i = 0; i < resultado.ventas.size(); ++i) {
        if (resultado.ventas.NuevoId(i) != 0)
            continue;
        const VentaLeida venta = resultado.ventas.at(i);
        informe.Mensaje(QStringLiteral("Rechazada, renglón %1: %2 (%3)").arg(venta.renglon).arg(venta.Descripcion(), venta.motivo));
    }
    for (const OmisionImportacion &omision : resultado.omitidos)
        informe.Mensaje(QStringLiteral("Omitido: ") + TextoOmision(omision));
    if (resultado.omitidosSinListar > 0)
        informe.Mensaje(QStringLiteral("Y %1 omisiones más, sin listar.").arg(resultado.omitidosSinListar));
}

} // namespace

int OrdenImportar(const Peticion &peticion, const Informe &informe)
{
    // A dry run changes nothing, so it needs no question.
    const bool preguntar = !peticion.si && !peticion.prueba;
    if (preguntar && !HayQuienConteste())
        return informe.Falla(CodigoSalida::NoConfirmado, TextoNoConfirmado(preguntaImportar, Respuesta::SinTerminal));
    if (const std::optional<FallaArchivo> falla = RevisaArchivo(peticion.archivo))
        return informe.Falla(falla->codigo, falla->motivo);

    if (const QString motivo = RevisaRutaInforme(peticion); !motivo.isEmpty())
        return informe.Falla(CodigoSalida::Fallo, motivo);
    // The working copy has one fixed name per program folder: one run at a time.
    const QString copia = QDir(EntornoOrden::CarpetaPrograma()).filePath(CorridaImportacion::NombreCopia());
    QLockFile candado(copia + QStringLiteral(".lock"));
    // With no question to ask, the lock (whose file goes through to the disk) is taken
    // while the connection opens, and a connection that fails is still told first; a
    // run that asks takes it once the answer is yes.
    std::future<bool> tomado;
    if (!preguntar)
        tomado = std::async(std::launch::async, [&candado] { return candado.tryLock(0); });
    EntornoOrden entorno(peticion.ini);
    QString error;
    if (!entorno.Carga(true, &error) || !entorno.Conecta(&error))
        return informe.Falla(CodigoSalida::Fallo, error);

    if (preguntar) {
        const Respuesta respuesta =
            PreguntaEnTerminal(QStringLiteral("El archivo es correcto\r\n") + preguntaImportar);
        if (respuesta != Respuesta::Si)
            return informe.Falla(CodigoSalida::NoConfirmado, TextoNoConfirmado(preguntaImportar, respuesta));
    }

    if (!(tomado.valid() ? tomado.get() : candado.tryLock(0)))
        return informe.Falla(CodigoSalida::Fallo,
                             QStringLiteral("Otra importación está trabajando con %1; no se importó nada.")
                                 .arg(QDir::toNativeSeparators(copia)));

    const QString archivo = QDir::toNativeSeparators(QFileInfo(peticion.archivo).absoluteFilePath());
    ProgresoImportacion progreso;
    CorridaImportacion corrida;
    ResultadoImportacion resultado;
    const bool hecha = corrida.Ejecuta(peticion.archivo, copia, entorno.cnnBdD, &progreso, peticion.prueba, &resultado);
    progreso.Termina();
    if (!hecha)
        return informe.Falla(CodigoSalida::Fallo, corrida.Error());
    MuestraResumen(informe, resultado, peticion.prueba);
    int codigo = 0;
    // The report's data hold every sale: made only when a report was asked for.
    if (!peticion.informe.isEmpty()
        && !GuardaInformePedido(peticion, informe, entorno, InformeDeImportacion(resultado, peticion.prueba),
                                peticion.archivo, &codigo))
        return codigo;
    codigo = informe.Termina(JsonResumen(archivo, resultado), JsonListas(resultado));
    return resultado.conError > 0 ? int(CodigoSalida::VentasRechazadas) : codigo;
}
