/*
 * Turns the argument list into a Peticion in two parses. The first parser knows just the common
 * options and stops at the order's name; what follows is handed to a second parser that holds the
 * options of that order. The Lee functions and the checks at the end of AnalizaArgumentos then
 * validate the values and fill the request. A problem is reported as a text in analisis.error,
 * next to whatever the request had gathered by then.
 */
#include "AnalisisArgumentos.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// A value name (third argument) is what makes an option take a value; those without one are flags.
// The empty text before it is the description.
const QCommandLineOption opcionIni(QStringLiteral("ini"), QString(), QStringLiteral("RUTA"));
const QCommandLineOption opcionJson(QStringLiteral("json"));
const QCommandLineOption opcionAyuda(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption opcionDesde(QStringLiteral("desde"), QString(), QStringLiteral("AAAA-MM-DD"));
const QCommandLineOption opcionHasta(QStringLiteral("hasta"), QString(), QStringLiteral("AAAA-MM-DD"));
const QCommandLineOption opcionTipo(QStringLiteral("tipo"), QString(), QStringLiteral("TIPO"));
const QCommandLineOption opcionCliente(QStringLiteral("cliente"), QString(), QStringLiteral("CLAVE"));
const QCommandLineOption opcionSi(QStringLiteral("si"));
const QCommandLineOption opcionPrueba(QStringLiteral("prueba"));
const QCommandLineOption opcionInforme(QStringLiteral("informe"), QString(), QStringLiteral("ARCHIVO.pdf"));
const QCommandLineOption opcionUsuario(QStringLiteral("usuario"), QString(), QStringLiteral("U"));

// Only the options this order defines can be found; asking for others is not an error.
bool Dada(const QCommandLineParser &analizador, const QCommandLineOption &opcion)
{
    // optionNames() gives each option as it was typed, so -h and --help arrive as different names
    // and every alias has to be compared.
    for (const QString &nombre : opcion.names())
        if (analizador.optionNames().contains(nombre))
            return true;
    return false;
}

QString ConGuiones(const QString &nombre)
{
    // The parser gives unknown names without their dashes: "x" becomes "-x" and "foo" becomes
    // "--foo".
    return (nombre.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nombre;
}

// The parser's own reasons are in English; these are the ones a user can meet.
QString RazonDelAnalizador(const QCommandLineParser &analizador)
{
    if (!analizador.unknownOptionNames().isEmpty()) {
        QStringList nombres;
        for (const QString &nombre : analizador.unknownOptionNames())
            nombres << ConGuiones(nombre);
        return QStringLiteral("Opción desconocida: %1").arg(nombres.join(QStringLiteral(", ")));
    }
    // Qt quotes the option in its message, as in "Missing value after '--ini'.", and the capture
    // takes --ini with its dashes. This and the two prefixes below depend on Qt's English wording;
    // a text that matches neither prefix is passed on as it is.
    static const QRegularExpression citada(QStringLiteral("'([^']*)'"));
    const QString texto = analizador.errorText();
    const QString opcion = citada.match(texto).captured(1);
    if (texto.startsWith(QLatin1String("Missing value")))
        return QStringLiteral("Falta el valor de la opción %1").arg(opcion);
    if (texto.startsWith(QLatin1String("Unexpected value")))
        return QStringLiteral("La opción %1 no lleva valor").arg(opcion);
    return texto;
}

// The match is exact and case-sensitive: "Exportar" is not an order. Ninguna has no name, so it
// can't be asked for.
std::optional<Orden> OrdenDeNombre(const QString &nombre)
{
    if (nombre == QLatin1String("exportar"))
        return Orden::Exportar;
    if (nombre == QLatin1String("importar"))
        return Orden::Importar;
    if (nombre == QLatin1String("revisar"))
        return Orden::Revisar;
    if (nombre == QLatin1String("credenciales"))
        return Orden::Credenciales;
    return std::nullopt;
}

// An option missing from an order's list is a usage error for that order: "revisar --si" ends as
// an unknown option. Ninguna gives the common options alone, which is what the first parse needs.
QList<QCommandLineOption> OpcionesDe(Orden orden)
{
    QList<QCommandLineOption> opciones{opcionIni, opcionJson, opcionAyuda};
    switch (orden) {
    case Orden::Exportar:
        opciones << opcionDesde << opcionHasta << opcionTipo << opcionCliente << opcionSi << opcionInforme;
        break;
    case Orden::Importar:
        opciones << opcionSi << opcionPrueba << opcionInforme;
        break;
    case Orden::Credenciales:
        opciones << opcionUsuario;
        break;
    case Orden::Revisar:
    case Orden::Ninguna:
        break;
    }
    return opciones;
}

// AAAA-MM-DD only: a date the user means, never one guessed from another form.
bool LeeFecha(const QCommandLineParser &analizador, const QCommandLineOption &opcion, QDate *fecha, QString *error)
{
    // An option that was not given leaves *fecha as it was and is no error, so orders without
    // dates can go through here too.
    if (!Dada(analizador, opcion))
        return true;
    // The pattern fixes the form and QDate the calendar: 2024-2-5 fails the first, 2024-02-30
    // passes it and fails the second.
    static const QRegularExpression forma(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString texto = analizador.value(opcion).trimmed();
    *fecha = forma.match(texto).hasMatch() ? QDate::fromString(texto, Qt::ISODate) : QDate();
    if (!fecha->isValid()) {
        *error = QStringLiteral("La fecha de --%1 no es válida: \"%2\" (se espera AAAA-MM-DD)")
                     .arg(opcion.names().constFirst(), analizador.value(opcion));
        return false;
    }
    return true;
}

// As with the dates, *tipo is left alone when the option is absent. If the option is repeated,
// value() gives the last one.
bool LeeTipo(const QCommandLineParser &analizador, TipoVentas *tipo, QString *error)
{
    if (!Dada(analizador, opcionTipo))
        return true;
    const QString texto = analizador.value(opcionTipo).trimmed();
    if (texto == QLatin1String("facturas"))
        *tipo = TipoVentas::Facturas;
    else if (texto == QLatin1String("remisiones"))
        *tipo = TipoVentas::Remisiones;
    else if (texto == QLatin1String("ambas"))
        *tipo = TipoVentas::Ambas;
    else {
        *error = QStringLiteral("El tipo de --tipo no es válido: \"%1\" (facturas, remisiones o ambas)")
                     .arg(analizador.value(opcionTipo));
        return false;
    }
    return true;
}

bool LeeArchivo(const QCommandLineParser &analizador, Orden orden, Peticion *peticion, QString *error)
{
    const QStringList posicionales = analizador.positionalArguments();
    // Credenciales works without a file; the other orders take exactly one. With "importar a b"
    // the error names just "b", the part beyond the expected count.
    const int esperados = orden == Orden::Credenciales ? 0 : 1;
    if (posicionales.size() < esperados) {
        *error = QStringLiteral("Falta el ARCHIVO.");
        return false;
    }
    if (posicionales.size() > esperados) {
        *error = QStringLiteral("Sobran argumentos: %1").arg(posicionales.mid(esperados).join(QLatin1Char(' ')));
        return false;
    }
    if (esperados == 1) {
        peticion->archivo = posicionales.constFirst();
        // A quoted empty argument still counts as a positional one, so the size check above
        // doesn't catch it. The path itself is kept untrimmed.
        if (peticion->archivo.trimmed().isEmpty()) {
            *error = QStringLiteral("El ARCHIVO no puede quedar vacío.");
            return false;
        }
    }
    return true;
}

// Called once per parser, because the common options may stand before or after the order. A later
// --ini replaces an earlier one, while json is accumulated so that the second call can't switch it
// off.
void AplicaComunes(const QCommandLineParser &analizador, Peticion *peticion)
{
    if (Dada(analizador, opcionIni))
        peticion->ini = analizador.value(opcionIni);
    peticion->json = peticion->json || Dada(analizador, opcionJson);
}

} // namespace

AnalisisArgumentos AnalizaArgumentos(const QStringList &argumentos)
{
    AnalisisArgumentos analisis;
    Peticion &peticion = analisis.peticion;
    // value(0) gives an empty text for an empty list instead of failing.
    const QString programa = argumentos.value(0);

    QCommandLineParser general;
    general.addOptions(OpcionesDe(Orden::Ninguna));
    general.addPositionalArgument(QStringLiteral("orden"), QString());
    // Without this mode the first parser would reject the order's own options as unknown. For
    // "--json exportar --tipo ambas a.dat" it takes --json and leaves exportar, --tipo, ambas and
    // a.dat as positional arguments.
    general.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const bool entendido = general.parse(argumentos);
    AplicaComunes(general, &peticion);   // even a wrong usage is reported in JSON when asked
    if (!entendido) {
        analisis.error = RazonDelAnalizador(general);
        return analisis;
    }
    QStringList resto = general.positionalArguments();
    if (resto.isEmpty()) {
        if (Dada(general, opcionAyuda))
            peticion.ayuda = true;
        else
            analisis.error = QStringLiteral("Falta la orden.");
        return analisis;
    }
    const std::optional<Orden> orden = OrdenDeNombre(resto.takeFirst());
    if (!orden) {
        // takeFirst() has already removed the name from resto, so it is read again from the
        // parser.
        analisis.error = QStringLiteral("Orden desconocida: \"%1\" (exportar, importar, revisar o credenciales)")
                             .arg(general.positionalArguments().constFirst());
        return analisis;
    }
    // Set before the second parse so that an error found from here on is shown with the usage of
    // this order.
    peticion.orden = *orden;

    QCommandLineParser deOrden;
    deOrden.addOptions(OpcionesDe(*orden));
    deOrden.addPositionalArgument(QStringLiteral("archivo"), QString());
    // parse() skips its first element as the program's name; without it the first argument of the
    // order would be lost.
    const bool analizado = deOrden.parse(QStringList{programa} + resto);
    AplicaComunes(deOrden, &peticion);
    // Checked before the result of the parse: help is given even if the file is missing or another
    // option of the order is wrong.
    if (Dada(general, opcionAyuda) || Dada(deOrden, opcionAyuda)) {
        peticion.ayuda = true;
        return analisis;
    }
    if (!analizado) {
        analisis.error = RazonDelAnalizador(deOrden);
        return analisis;
    }
    // Stops at the first failure, so the error is that of the earliest check: a missing file is
    // told before a bad date.
    if (!LeeArchivo(deOrden, *orden, &peticion, &analisis.error)
        || !LeeFecha(deOrden, opcionDesde, &peticion.desde, &analisis.error)
        || !LeeFecha(deOrden, opcionHasta, &peticion.hasta, &analisis.error)
        || !LeeTipo(deOrden, &peticion.tipo, &analisis.error))
        return analisis;
    if (Dada(deOrden, opcionCliente))
        peticion.cliente = deOrden.value(opcionCliente).trimmed();
    peticion.si = Dada(deOrden, opcionSi);
    peticion.prueba = Dada(deOrden, opcionPrueba);
    // Given but empty is refused, because an empty informe means that no report was asked for.
    if (Dada(deOrden, opcionInforme)) {
        peticion.informe = deOrden.value(opcionInforme).trimmed();
        if (peticion.informe.isEmpty())
            analisis.error = QStringLiteral("La ruta de --informe no puede quedar vacía.");
    }
    if (Dada(deOrden, opcionUsuario)) {
        peticion.usuario = deOrden.value(opcionUsuario).trimmed();
        if (peticion.usuario->isEmpty())
            analisis.error = QStringLiteral("El usuario de --usuario no puede quedar vacío.");
    }
    // An empty ini stands for the default file, so an explicit --ini "" would otherwise go
    // unnoticed. When several of these last checks fail, the message of the last one stays.
    if ((Dada(general, opcionIni) || Dada(deOrden, opcionIni)) && peticion.ini.trimmed().isEmpty())
        analisis.error = QStringLiteral("La ruta de --ini no puede quedar vacía.");
    return analisis;
}
