/*
 * Parses the arguments and ends in one of three ways: a usage error, the help, or the function of
 * the order, whose result becomes the exit code. The same Informe serves the error and the order,
 * so --json applies to both.
 */
#include "LineaOrdenes.h"

#include "AnalisisArgumentos.h"
#include "Informe.h"
#include "Ordenes.h"
#include "Terminal.h"
#include "TextosAyuda.h"

int EjecutaLineaOrdenes(const QStringList &argumentos)
{
    const AnalisisArgumentos analisis = AnalizaArgumentos(argumentos);
    const Peticion &peticion = analisis.peticion;
    const Informe informe(peticion.json);
    if (!analisis.error.isEmpty()) {
        const int codigo = informe.Falla(CodigoSalida::UsoIncorrecto, analisis.error);
        // Sent as a notice to standard error, which leaves the JSON error object alone on standard
        // output.
        informe.Aviso(TextoUso(peticion.orden));
        return codigo;
    }
    if (peticion.ayuda) {
        Terminal::EscribeSalida(TextoAyuda(peticion.orden));
        return int(CodigoSalida::Hecho);
    }
    switch (peticion.orden) {
    case Orden::Exportar:
        return OrdenExportar(peticion, informe);
    case Orden::Importar:
        return OrdenImportar(peticion, informe);
    case Orden::Revisar:
        return OrdenRevisar(peticion, informe);
    case Orden::Credenciales:
        return OrdenCredenciales(peticion, informe);
    case Orden::Ninguna:
        break;
    }
    return int(CodigoSalida::UsoIncorrecto);
}
