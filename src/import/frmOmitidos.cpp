/*
 * Turns the result of an import into the text and rows of a list window. The constructor hands
 * both to the base class together with the count of omissions left unlisted, then keeps the base's
 * grid under its own name.
 */
#include "frmOmitidos.h"

#include "ResultadoImportacion.h"

namespace {

QString Explicacion(const ResultadoImportacion &resultado)
{
    return resultado.conError > 0 ? QStringLiteral("Las ventas en rojo no se importaron; las demás sí, pero la base "
                                                   "de datos no tomó estos datos:")
                                  : QStringLiteral("Las ventas se importaron, pero la base de datos no tomó estos datos:");
}

QList<frmListaValores::Renglon> Renglones(const ResultadoImportacion &resultado)
{
    QList<frmListaValores::Renglon> renglones;
    renglones.reserve(resultado.omitidos.size());
    for (const OmisionImportacion &omision : resultado.omitidos) {
        // Row number 0 marks an omission shown as touching all the sales; otherwise number and
        // sale are joined, so 12 and "A-7" give "12: A-7".
        const QString venta = omision.renglon == 0 ? QStringLiteral("todas")
                                                   : QStringLiteral("%1: %2").arg(omision.renglon).arg(omision.venta);
        renglones << frmListaValores::Renglon{venta, omision.tabla, omision.columna, omision.valor, omision.motivo};
    }
    return renglones;
}

} // namespace

frmOmitidos::frmOmitidos(const ResultadoImportacion &resultado, QWidget *dueno)
    : frmListaValores(QStringLiteral("frmOmitidos"), QStringLiteral("Datos que no se importaron"), Explicacion(resultado),
                      Renglones(resultado), resultado.omitidosSinListar, dueno)
    , mfgOmitidos(Reja())
{
}
