/*
 * Turns the changes noted during an export into the rows of a list window, one row per changed
 * value, and passes on the number of changes left unlisted.
 */
#include "frmCambios.h"

#include "EscritorVentas.h"

namespace {

QList<frmListaValores::Renglon> Renglones(const ResultadoExportacion &resultado)
{
    QList<frmListaValores::Renglon> renglones;
    renglones.reserve(resultado.cambios.size());
    // The first cell joins line and sale: renglon 12 gives "12: " followed by what Venta()
    // returns.
    for (const CambioExportacion &cambio : resultado.cambios)
        renglones << frmListaValores::Renglon{QStringLiteral("%1: %2").arg(cambio.renglon).arg(cambio.Venta()),
                                              cambio.tabla, cambio.columna, cambio.valor, cambio.motivo};
    return renglones;
}

} // namespace

frmCambios::frmCambios(const ResultadoExportacion &resultado, QWidget *dueno)
    : frmListaValores(QStringLiteral("frmCambios"), QStringLiteral("Datos que se exportaron cambiados"),
                      QStringLiteral("Las ventas se exportaron, pero el archivo lleva estos datos de otra forma:"),
                      Renglones(resultado), resultado.cambiosSinListar, dueno)
    , mfgCambios(Reja())
{
}
