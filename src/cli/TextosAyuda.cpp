/*
 * Builds the command's help and the short usage text from the order in question. TextoAyuda joins
 * the usage line, the order's own body, the general options and the exit codes; TextoUso gives
 * just the usage line and a pointer to the fuller help. Both take the usage line from LineaUso and
 * the program's name from NombrePrograma, so those parts cannot differ between them.
 * Orden::Ninguna stands for the command as a whole throughout.
 */
#include "TextosAyuda.h"

namespace {

QString LineaUso(Orden orden)
{
    // The general options come before the order's name in every usage line, so they are written
    // once here.
    const QString comun = NombrePrograma() + QStringLiteral(" [--ini RUTA] [--json] ");
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when an order is added. The same holds for the other two switches.
    switch (orden) {
    case Orden::Exportar:
        return comun + QStringLiteral("exportar ARCHIVO [--desde AAAA-MM-DD] [--hasta AAAA-MM-DD] "
                                      "[--tipo facturas|remisiones|ambas] [--cliente CLAVE] [--si] [--informe ARCHIVO.pdf]");
    case Orden::Importar:
        return comun + QStringLiteral("importar ARCHIVO [--si] [--prueba] [--informe ARCHIVO.pdf]");
    case Orden::Revisar:
        return comun + QStringLiteral("revisar ARCHIVO");
    case Orden::Credenciales:
        return comun + QStringLiteral("credenciales [--usuario U]");
    case Orden::Ninguna:
        break;
    }
    // Reached for Ninguna: the generic form, with ORDEN in place of a name.
    return comun + QStringLiteral("ORDEN ...");
}

QString NombreOrden(Orden orden)
{
    switch (orden) {
    case Orden::Exportar: return QStringLiteral("exportar");
    case Orden::Importar: return QStringLiteral("importar");
    case Orden::Revisar: return QStringLiteral("revisar");
    case Orden::Credenciales: return QStringLiteral("credenciales");
    case Orden::Ninguna: break;
    }
    // Ninguna has no name to type; TextoUso tests for it first and does not ask for one.
    return QString();
}

// A plain char text with accented letters, which is why TextoAyuda decodes it as UTF-8. The source
// has to be kept in that encoding.
const char *const opcionesComunes =
    "  --ini RUTA   archivo de configuración (sin ella, expimpventas.ini junto al programa)\n"
    "  --json       al terminar, un objeto JSON en la salida estándar\n"
    "  -h, --help   esta ayuda\n";

// Written by hand and not derived from CodigoSalida: a change to the codes must be repeated here.
const char *const codigosSalida =
    "Códigos de salida:\n"
    "  0  hecho\n"
    "  1  falló (el motivo va en la salida de errores; una importación no cambia nada)\n"
    "  2  uso incorrecto\n"
    "  3  el archivo es incorrecto\n"
    "  4  no se confirmó\n"
    "  5  se importó el resto, pero hubo ventas rechazadas por errores en sus datos\n";

// The part of the help that belongs to one order. Each text ends with a line end, on which
// TextoAyuda relies for its spacing.
QString Cuerpo(Orden orden)
{
    switch (orden) {
    case Orden::Exportar:
        // The question is quoted word for word from OrdenExportar.cpp, so a change of wording
        // there has to be made here too.
        return QStringLiteral(
            "Busca las facturas y remisiones como el marco de exportación y escribe en ARCHIVO\n"
            "todas las ventas encontradas (primero las facturas, luego las remisiones).\n\n"
            "  --desde AAAA-MM-DD   primera fecha; sin ella no hay límite inferior\n"
            "  --hasta AAAA-MM-DD   última fecha; sin ella no hay límite superior\n"
            "  --tipo TIPO          facturas, remisiones o ambas (así, si no se indica)\n"
            "  --cliente CLAVE      sólo las ventas de ese cliente\n"
            "  --si                 no preguntar \"¿Desea exportar la información de las ventas?\"\n"
            "  --informe ARCHIVO.pdf  al terminar, un informe en PDF: cada venta exportada y los\n"
            "                         totales por tipo\n");
    case Orden::Importar:
        // The quoted question is the one in OrdenImportar.cpp and must change along with it.
        return QStringLiteral(
            "Revisa las marcas de ARCHIVO, guarda las ventas que la base de datos no tenga\n"
            "(una venta con la misma serie y número se rechaza) y las registra en las cuentas\n"
            "de los clientes, todo en una sola transacción: si algo falla, no cambia nada.\n\n"
            "  --si       no preguntar \"¿Desea importar la información de las ventas?\"\n"
            "  --prueba   hacerlo todo y deshacerlo al final: el resumen dice qué se guardaría,\n"
            "             qué se rechazaría y qué quedaría fuera; la base de datos queda como\n"
            "             estaba (sólo pueden gastarse números de los contadores)\n"
            "  --informe ARCHIVO.pdf  al terminar, un informe en PDF: cada venta y qué pasó con\n"
            "             ella, los totales por tipo, los clientes creados y los valores omitidos\n");
    case Orden::Revisar:
        return QStringLiteral("Revisa que ARCHIVO empiece con la marca de inicio y tenga la marca de fin\n"
                              "de un archivo de transferencia de ventas. No usa la base de datos.\n");
    case Orden::Credenciales:
        return QStringLiteral(
            "Guarda, cifrados, el usuario y la contraseña del servidor MySQL en la configuración\n"
            "de Nodrix Central. La contraseña se lee de la terminal sin mostrarla, o de la\n"
            "primera línea de la entrada estándar cuando ésta no es una terminal; nunca se\n"
            "pasa como argumento.\n\n"
            "  --usuario U   el usuario (sin él, se conserva el que está guardado)\n");
    case Orden::Ninguna:
        break;
    }
    // The general text, for no order in particular. It lists the orders by the names that
    // NombreOrden returns, and it is the only body with a placeholder, filled with the program's
    // name.
    return QStringLiteral(
        "Exporta e importa ventas de Nodrix Central por medio de archivos de transferencia (.qrx).\n\n"
        "Órdenes:\n"
        "  exportar ARCHIVO   escribe en ARCHIVO las ventas que se localicen\n"
        "  importar ARCHIVO   guarda las ventas de ARCHIVO y las registra en las cuentas\n"
        "  revisar ARCHIVO    revisa las marcas de inicio y fin de ARCHIVO\n"
        "  credenciales       guarda el usuario y la contraseña del servidor\n\n"
        "Más sobre cada orden: %1 ORDEN --help\n")
        .arg(NombrePrograma());
}

} // namespace

QString NombrePrograma()
{
    // The single source of the name for the usage lines and pointers here, and for the application
    // name that main sets.
    return QStringLiteral("expimpventas-cli");
}

QString TextoAyuda(Orden orden)
{
    // The usage line has no line end of its own, so two follow it to leave a blank line. The body
    // already ends its last line, so the single one before the general options is enough for the
    // same gap.
    return QStringLiteral("Uso: ") + LineaUso(orden) + QStringLiteral("\n\n") + Cuerpo(orden)
           + QStringLiteral("\nOpciones generales:\n") + QString::fromUtf8(opcionesComunes) + QStringLiteral("\n")
           + QString::fromUtf8(codigosSalida);
}

QString TextoUso(Orden orden)
{
    // For Exportar this gives "expimpventas-cli exportar --help"; for Ninguna, "expimpventas-cli
    // --help", without the double space that an empty order name would leave.
    const QString ayuda = orden == Orden::Ninguna ? NombrePrograma() + QStringLiteral(" --help")
                                                  : NombrePrograma() + QLatin1Char(' ') + NombreOrden(orden)
                                                        + QStringLiteral(" --help");
    // No line end closes the text, unlike TextoAyuda's, so the caller decides what follows it.
    return QStringLiteral("Uso: ") + LineaUso(orden) + QStringLiteral("\nMás información: ") + ayuda;
}
