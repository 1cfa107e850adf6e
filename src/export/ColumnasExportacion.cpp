/*
 * Decides how each column of a table is asked from the server and how its value becomes text for
 * the transfer file. Formas gives each column a form, Seleccion writes the query from those forms,
 * and each value then goes through Texto, from a QVariant, or TextoDeServidor, from the server's
 * raw characters. The same list of forms has to serve all the steps, because a value is read
 * according to the expression that fetched it. Both converters return false with a reason when the
 * file will carry something other than the stored value.
 */
#include "ColumnasExportacion.h"

#include "MarcasTransferencia.h"
#include "FormasRegionales.h"
#include "ValorTexto.h"

#include <string_view>

namespace ColumnasExportacion {

namespace {

FormaColumna FormaDe(const ColumnaTabla &columna)
{
    // Whole numbers to the import, but the driver hands them over as bytes.
    if (columna.tipo == QLatin1String("bit") || columna.tipo == QLatin1String("year"))
        return FormaColumna::Digitos;
    switch (columna.clase) {
    case ClaseColumna::Entero:
        return FormaColumna::Entero;
    case ClaseColumna::Decimal:
        return FormaColumna::Decimal;
    case ClaseColumna::Texto:
        return FormaColumna::Texto;
    case ClaseColumna::Fecha:
    case ClaseColumna::FechaHora:
    case ClaseColumna::Hora:
        return FormaColumna::Momento;
    case ClaseColumna::Bytes:
        return FormaColumna::Bytes;
    default:
        break;
    }
    // Types that the class switch did not settle are recognised by name; whatever is left is taken
    // as it comes.
    if (columna.tipo == QLatin1String("json") || columna.tipo == QLatin1String("enum")
        || columna.tipo == QLatin1String("set"))
        return FormaColumna::Texto;
    return FormaColumna::Tal;
}

QString Expresion(const QString &nombre, FormaColumna forma)
{
    const QString citado = EsquemaTabla::Cita(nombre);
    switch (forma) {
    // Decimals too: the driver would parse the value as a real before handing over its text.
    case FormaColumna::Momento:
    case FormaColumna::Decimal:
        // The alias keeps the column's own name on the result; arg() fills both marks.
        return QStringLiteral("CAST(%1 AS CHAR) AS %1").arg(citado);
    case FormaColumna::Digitos:
        return QStringLiteral("CAST(%1 AS UNSIGNED) AS %1").arg(citado);
    case FormaColumna::Bytes:
        // Only the length travels, enough to tell an empty value from one the file cannot carry.
        return QStringLiteral("OCTET_LENGTH(%1) AS %1").arg(citado);
    case FormaColumna::Vaciada:
        // The column keeps its place in the result while its contents are never read.
        return QStringLiteral("NULL AS ") + citado;
    case FormaColumna::Tal:
    case FormaColumna::Entero:
    case FormaColumna::Texto:
        break;
    }
    return citado;
}

// ".250000" of "14:05:09.250000"; empty when the fraction is zero or there is none.
QString FraccionDeSegundo(const QString &guardado)
{
    const qsizetype punto = guardado.lastIndexOf(QLatin1Char('.'));
    if (punto < 0)
        return QString();
    const QString fraccion = guardado.mid(punto);
    // True when all but the point are zeros: ".000" has 3 zeros in 4 characters and gives nothing,
    // while ".250000" has 4 in 7 and is returned whole.
    return fraccion.count(QLatin1Char('0')) == fraccion.size() - 1 ? QString() : fraccion;
}

bool MomentoGuardado(const QString &guardado, QString *texto, QString *motivo, const QLocale &region)
{
    // Two kinds of loss end in false: a valid moment with a fraction, where *texto keeps the
    // moment, and a value that is no valid moment at all.
    if (TextoDeMomentoGuardado(guardado, texto, region)) {
        const QString fraccion = FraccionDeSegundo(guardado);
        if (fraccion.isEmpty())
            return true;
        *motivo = QStringLiteral("la fracción de segundo de «%1» no cabe en la forma regional: se escribió sin «%2»")
                      .arg(guardado, fraccion);
        return false;
    }
    *motivo = guardado.startsWith(QLatin1String("0000-00-00"))
                  ? QStringLiteral("«%1» es una fecha cero, que no es una fecha: se escribió vacía").arg(guardado)
                  : QStringLiteral("«%1» no es una fecha ni una hora del día válida: se escribió vacía").arg(guardado);
    return false;
}

// False with *texto what is written instead (empty unless told otherwise).
bool TextoSegunForma(const QVariant &valor, QMetaType tipo, FormaColumna forma, QString *texto, QString *motivo,
                     const QLocale &region)
{
    switch (forma) {
    case FormaColumna::Texto:
        // Text that the driver delivers as bytes is read as UTF-8 instead of being taken for
        // binary data.
        if (valor.typeId() == QMetaType::QByteArray) {
            *texto = QString::fromUtf8(valor.toByteArray());
            return true;
        }
        break;
    case FormaColumna::Momento:
        return MomentoGuardado(valor.toString(), texto, motivo, region);
    case FormaColumna::Bytes:
        // The value is the OCTET_LENGTH asked for in Expresion. Zero bytes lose nothing by being
        // written empty, so no reason is given.
        if (valor.toLongLong() == 0)
            return true;
        *motivo = QStringLiteral("guarda %1 bytes de datos binarios, que el archivo de ventas no puede llevar: "
                                 "se escribió vacío")
                      .arg(valor.toLongLong());
        return false;
    case FormaColumna::Decimal:
        // Its text, reported as the driver reports a decimal.
        return TextoDeValor(valor, QMetaType(QMetaType::Double), texto, region);
    case FormaColumna::Tal:
    case FormaColumna::Entero:
    case FormaColumna::Digitos:
    case FormaColumna::Vaciada:
        break;
    }
    if (TextoDeValor(valor, tipo, texto, region))
        return true;
    *motivo = QStringLiteral("guarda datos binarios, que el archivo de ventas no puede llevar: se escribió vacío");
    return false;
}

bool CabeEnItem(qsizetype caracteres, QString *motivo)
{
    // A text of exactly the maximum length still fits.
    if (caracteres <= Transferencia::kLargoMaximoItem)
        return true;
    *motivo = QStringLiteral("tiene %1 caracteres, más de los %2 que el archivo de ventas lleva en un dato: "
                             "se escribió vacío")
                  .arg(caracteres)
                  .arg(Transferencia::kLargoMaximoItem);
    return false;
}

// Zero-filled columns come padded in their text form; the file carries the number.
std::string_view SinCerosDelante(std::string_view digitos)
{
    size_t desde = 0;
    // The last digit is kept even if it is zero: "00042" gives "42" and "000" gives "0". A minus
    // sign stops the loop at once.
    while (desde + 1 < digitos.size() && digitos[desde] == '0')
        ++desde;
    return digitos.substr(desde);
}

} // namespace

// The decimal point is kept ready in UTF-8, so it is not worked out again for each number.
RegionExportacion::RegionExportacion(const QLocale &region)
    : region(region)
    , punto(FormasRegionales::PuntoDecimal(region).toUtf8())
{
}

QList<FormaColumna> Formas(const EsquemaTabla &esquema, const QStringList &nombres, const QString &vaciada)
{
    QList<FormaColumna> formas;
    formas.reserve(nombres.size());
    for (const QString &nombre : nombres) {
        const ColumnaTabla *columna = esquema.Busca(nombre);
        // The emptied column wins over its type, and a name the table does not have is taken as it
        // comes.
        formas << (nombre == vaciada ? FormaColumna::Vaciada : columna ? FormaDe(*columna) : FormaColumna::Tal);
    }
    return formas;
}

QString Seleccion(const QString &enlace, const QStringList &nombres, const QList<FormaColumna> &formas)
{
    // The link column goes first, so nombres[i] is column i + 1 of the result. formas must be as
    // long as nombres.
    QStringList columnas{EsquemaTabla::Cita(enlace)};
    for (qsizetype i = 0; i < nombres.size(); ++i)
        columnas << Expresion(nombres.at(i), formas.at(i));
    return columnas.join(QLatin1Char(','));
}

bool Texto(const QVariant &valor, QMetaType tipo, FormaColumna forma, QString *texto, QString *motivo,
           const QLocale &region)
{
    texto->clear();
    // A null is written empty and does not count as a change.
    if (valor.isNull())
        return true;
    // On false *texto is left alone, because it may hold a moment without its fraction, which is
    // still to be written.
    if (!TextoSegunForma(valor, tipo, forma, texto, motivo, region))
        return false;
    if (CabeEnItem(texto->size(), motivo))
        return true;
    // A text that is too long is dropped whole, never cut.
    texto->clear();
    return false;
}

bool LeeTextoServidor(FormaColumna forma)
{
    // Columns in this one form have to go through Texto; TextoDeServidor does not accept them.
    return forma != FormaColumna::Tal;
}

bool TextoDeServidor(const char *valor, qsizetype largo, FormaColumna forma, QByteArray *texto, QString *motivo,
                     const RegionExportacion &region)
{
    // The value is appended to what the buffer already holds, so its start is kept for measuring
    // it and taking it back.
    const qsizetype inicio = texto->size();
    // A null pointer is a null value and adds nothing.
    if (!valor)
        return true;
    const std::string_view guardado(valor, size_t(largo));
    switch (forma) {
    case FormaColumna::Texto:
    case FormaColumna::Digitos:
    case FormaColumna::Vaciada:
        // Copied as received; the whole numbers of this form were already made by the CAST in the
        // query.
        texto->append(valor, largo);
        break;
    case FormaColumna::Entero: {
        const std::string_view digitos = SinCerosDelante(guardado);
        texto->append(digitos.data(), qsizetype(digitos.size()));
        break;
    }
    case FormaColumna::Decimal:
        DecimalRegional(guardado, region.punto, texto);
        break;
    case FormaColumna::Momento: {
        QString momento;
        const bool tal = MomentoGuardado(QString::fromLatin1(valor, largo), &momento, motivo, region.region);
        // Appended before the result is checked, so a moment that only lost its fraction still
        // gets written.
        texto->append(momento.toUtf8());
        if (!tal)
            return false;
        break;
    }
    case FormaColumna::Bytes:
        // The characters are the length in bytes, not the data: "0" is an empty value.
        if (guardado == "0")
            return true;
        *motivo = QStringLiteral("guarda %1 bytes de datos binarios, que el archivo de ventas no puede llevar: "
                                 "se escribió vacío")
                      .arg(QLatin1StringView(valor, largo));
        return false;
    case FormaColumna::Tal:
        Q_UNREACHABLE();
    }
    // Counted in characters only when the bytes could be too many.
    const qsizetype largoTexto = texto->size() - inicio;
    // UTF-8 never takes fewer bytes than the text has QString characters, so a byte count within
    // the limit settles it without decoding.
    if (largoTexto <= Transferencia::kLargoMaximoItem
        || CabeEnItem(QString::fromUtf8(texto->constData() + inicio, largoTexto).size(), motivo))
        return true;
    // Removes only this value and leaves what was in the buffer before it.
    texto->truncate(inicio);
    return false;
}

} // namespace ColumnasExportacion
