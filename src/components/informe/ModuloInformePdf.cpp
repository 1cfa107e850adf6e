/*
 * Exports the creation of the graphical application and the writing of the report under unmangled
 * names, and checks at compile time that both signatures match the types declared for callers.
 */
#include "ModuloInformePdf.h"

#include "InformePdf.h"

#include <QGuiApplication>

#include <type_traits>

extern "C" {

Q_DECL_EXPORT QCoreApplication *expimp_CreaAplicacionDeInforme(int *argc, char **argv)
{
    return new QGuiApplication(*argc, argv);
}

Q_DECL_EXPORT bool expimp_EscribeInformePdf(const DatosInforme *datos, const QString *ruta, QString *error)
{
    return EscribeInformePdf(*datos, *ruta, error);
}

} // extern "C"

static_assert(std::is_same_v<decltype(expimp_CreaAplicacionDeInforme), CreaAplicacionDeInforme>);
static_assert(std::is_same_v<decltype(expimp_EscribeInformePdf), EscribeInformeDelModulo>);
