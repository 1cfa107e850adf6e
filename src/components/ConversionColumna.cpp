/*
 * Turns a QVariant into the value one table column can hold, or into a Spanish reason why it
 * cannot be stored. ConvierteParaColumna settles nulls and blank texts first and then picks a
 * converter by the column's clase. EnlazaParaColumna handles some pairs of value type and clase
 * directly and sends the rest through ConvierteParaColumna, so a rule changed on one path has to
 * be changed on the other. Numbers written as text go through DecimalNormalizado before range or
 * scale is looked at, and the later steps rely on its plain '.' form. Apart from the constant
 * table of integer ranges, nothing is kept between calls.
 */
#include "ConversionColumna.h"

#include "FormasRegionales.h"
#include "RedondeoDecimal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QHash>
#include <cmath>
#include <limits>

namespace {
ValorConvertido Valido(const QVariant &valor)
{
    return {true, valor, QString()};
}

ValorConvertido Invalido(const QString &motivo)
{
    return {false, QVariant(), motivo};
}

// Gives the limits for the column's tipo, taking the sign into account: an unsigned int gets 0 to
// 4294967295. Returns false and leaves both outputs untouched when tipo is not in the table.
bool RangoEntero(const ColumnaTabla &columna, qlonglong *minimo, qulonglong *maximo)
{
    // The maximums are unsigned because an unsigned bigint reaches beyond what a qlonglong holds.
    struct Rango { qlonglong min; qulonglong max; qulonglong maxSinSigno; };
    // Built on the first call and shared afterwards. The lookup is case-sensitive, so tipo has to
    // arrive in lower case.
    static const QHash<QString, Rango> rangos = {
        {QStringLiteral("tinyint"), {-128, 127, 255}},
        {QStringLiteral("smallint"), {-32768, 32767, 65535}},
        {QStringLiteral("mediumint"), {-8388608, 8388607, 16777215}},
        {QStringLiteral("int"), {-2147483648LL, 2147483647ULL, 4294967295ULL}},
        {QStringLiteral("bigint"), {std::numeric_limits<qlonglong>::min(),
                                    qulonglong(std::numeric_limits<qlonglong>::max()),
                                    std::numeric_limits<qulonglong>::max()}},
        // Never negative; the server checks the width of a BIT.
        {QStringLiteral("bit"), {0, std::numeric_limits<qulonglong>::max(), std::numeric_limits<qulonglong>::max()}},
        {QStringLiteral("year"), {0, 2155, 2155}},
    };
    const auto it = rangos.constFind(columna.tipo);
    if (it == rangos.constEnd())
        return false;
    *minimo = columna.sinSigno ? 0 : it->min;
    *maximo = columna.sinSigno ? it->maxSinSigno : it->max;
    return true;
}

// A decimal number in plain '.' notation, or empty when the text is not one.
QString DecimalNormalizado(const QString &texto, const QLocale &region)
{
    // With a decimal comma, "1,5" becomes "1.5". Grouping is not understood: "1.234,5" turns into
    // "1.234.5" and is refused at its second point.
    QString limpio = texto.trimmed();
    const QString &punto = FormasRegionales::PuntoDecimal(region);
    if (punto != QStringLiteral("."))
        limpio.replace(punto, QStringLiteral("."));
    // [-+]digits[.digits] or [-+].digits, checked by hand: it runs for every number imported.
    const qsizetype n = limpio.size();
    qsizetype i = 0;
    if (i < n && (limpio.at(i) == QLatin1Char('+') || limpio.at(i) == QLatin1Char('-')))
        ++i;
    // Moves the shared i past a run of digits and returns how many there were, so the two calls
    // read the integer part and then the decimals.
    const auto digitos = [&] {
        const qsizetype desde = i;
        while (i < n && limpio.at(i) >= QLatin1Char('0') && limpio.at(i) <= QLatin1Char('9'))
            ++i;
        return i - desde;
    };
    const qsizetype enteros = digitos();
    qsizetype decimales = 0;
    if (i < n && limpio.at(i) == QLatin1Char('.')) {
        ++i;
        decimales = digitos();
    }
    // Anything left unread, such as an exponent or a second point, makes the text invalid. "5."
    // and ".5" pass, but "", "-" and "." have no digit on either side and do not.
    if (i != n || (enteros == 0 && decimales == 0))
        return QString();
    // With the plus gone, the callers have only a leading '-' to consider.
    if (limpio.startsWith(QLatin1Char('+')))
        limpio.remove(0, 1);
    return limpio;
}

// The digits before the point, without sign or leading zeros (one zero is kept).
QStringView ParteEntera(const QString &numero)
{
    // The result is a view into numero, so it must not outlive that string. "-007.5" gives "7",
    // and ".5" gives an empty view.
    QStringView entero = QStringView(numero);
    if (entero.startsWith(QLatin1Char('-')))
        entero = entero.mid(1);
    const qsizetype punto = entero.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        entero = entero.left(punto);
    while (entero.size() > 1 && entero.startsWith(QLatin1Char('0')))
        entero = entero.mid(1);
    return entero;
}

// Works on the text of the value whatever its type, so large integers are never passed through a
// double and lose no digits.
ValorConvertido ConvierteEntero(const QVariant &valor, const ColumnaTabla &columna, const QLocale &region)
{
    QString texto = valor.typeId() == QMetaType::QString ? valor.toString().trimmed() : valor.toString();
    const QString numero = DecimalNormalizado(texto, region);
    if (numero.isEmpty())
        return Invalido(QStringLiteral("no es un número entero"));
    const qsizetype punto = numero.indexOf(QLatin1Char('.'));
    QString entero = punto >= 0 ? numero.left(punto) : numero;
    if (punto >= 0) {
        const QString fraccion = numero.mid(punto + 1);
        // Decimals are accepted when all of them are zero: "12.00" is stored as 12, while "12.50"
        // is refused rather than rounded.
        if (!fraccion.isEmpty() && fraccion.count(QLatin1Char('0')) != fraccion.size())
            return Invalido(QStringLiteral("no es un número entero"));
    }
    // ".0" and "-.0" leave no digits before the point; the added zero makes them parse as 0.
    if (entero.isEmpty() || entero == QStringLiteral("-"))
        entero += QLatin1Char('0');
    qlonglong minimo = 0;
    qulonglong maximo = 0;
    RangoEntero(columna, &minimo, &maximo);
    bool ok = false;
    // Negative numbers are parsed as signed and need only the lower limit. "-0" yields 0, so it
    // passes in an unsigned column too.
    if (entero.startsWith(QLatin1Char('-'))) {
        const qlonglong v = entero.toLongLong(&ok);
        if (!ok || v < minimo)
            return Invalido(QStringLiteral("el número está fuera del rango de la columna"));
        return Valido(v);
    }
    // Parsed as unsigned so that the upper half of an unsigned bigint is not lost.
    const qulonglong v = entero.toULongLong(&ok);
    if (!ok || v > maximo)
        return Invalido(QStringLiteral("el número está fuera del rango de la columna"));
    // The value stays a qlonglong whenever it fits; only numbers above 9223372036854775807 are
    // handed on as qulonglong.
    return Valido(v <= qulonglong(std::numeric_limits<qlonglong>::max()) ? QVariant(qlonglong(v)) : QVariant(v));
}

// A plain decimal text rounded to the column's scale; empty with *motivo set when
// it does not fit.
QString DecimalAjustado(QString numero, const ColumnaTabla &columna, QString *motivo)
{
    // A column without a known precision and scale takes the number as written. For precision 5
    // and scale 2, "999.999" rounds to 1000, whose four integer digits exceed the three allowed.
    if (columna.precision > 0 && columna.escala >= 0) {
        // Rounded first: the rounding itself may carry the number out of range.
        numero = RedondeaDecimal(numero, columna.escala);
        const QStringView entero = ParteEntera(numero);
        // When precision equals scale no integer digits are allowed, yet ParteEntera still returns
        // "0" for "0.25"; the exception for "0" lets such numbers in.
        if (entero.size() > columna.precision - columna.escala && entero != QLatin1String("0")) {
            *motivo = QStringLiteral("el número está fuera del rango de la columna");
            return QString();
        }
    }
    return numero;
}

// A decimal text as the column holds it, rounded to its scale; empty with *motivo
// set when it is no number or does not fit.
QString DecimalParaColumna(const QString &texto, const ColumnaTabla &columna, const QLocale &region, QString *motivo)
{
    // An empty result is the failure signal here and in the callers, which works because a valid
    // number always has at least one digit.
    QString numero = DecimalNormalizado(texto, region);
    if (numero.isEmpty()) {
        *motivo = QStringLiteral("no es un número");
        return QString();
    }
    return DecimalAjustado(numero, columna, motivo);
}

ValorConvertido ConvierteDecimal(const QVariant &valor, const ColumnaTabla &columna, const QLocale &region)
{
    QString numero;
    QString motivo;
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float) {
        const double d = valor.toDouble();
        // Infinity and NaN have no decimal digits to write, so they are refused before formatting.
        if (!std::isfinite(d))
            return Invalido(QStringLiteral("no es un número"));
        // Fixed notation avoids the exponent that toString() may produce and DecimalNormalizado
        // would refuse. Formatting already rounds to the scale; DecimalAjustado is still needed
        // for the range. Six decimals are used when the scale is unknown.
        numero = DecimalAjustado(QString::number(d, 'f', columna.escala >= 0 ? columna.escala : 6), columna, &motivo);
    } else {
        numero = DecimalParaColumna(valor.toString(), columna, region, &motivo);
    }
    return numero.isEmpty() ? Invalido(motivo) : Valido(numero);
}

ValorConvertido ConvierteFlotante(const QVariant &valor, const QLocale &region)
{
    if (valor.typeId() != QMetaType::QString)
        return Valido(valor.toDouble());
    const QString numero = DecimalNormalizado(valor.toString(), region);
    bool ok = false;
    const double d = numero.toDouble(&ok);
    if (numero.isEmpty() || !ok)
        return Invalido(QStringLiteral("no es un número"));
    return Valido(d);
}

ValorConvertido ConvierteFecha(const QVariant &valor, const QLocale &region)
{
    if (valor.typeId() == QMetaType::QDate)
        return Valido(valor);
    // The time of day is dropped.
    if (valor.typeId() == QMetaType::QDateTime)
        return Valido(valor.toDateTime().date());
    const QString texto = valor.toString().trimmed();
    // The regional reading goes first, so a text that both forms could read takes the regional
    // meaning; ISO is only the fallback.
    QDate fecha = FormasRegionales::LeeFecha(texto, region);
    if (!fecha.isValid())
        fecha = QDate::fromString(texto, Qt::ISODate);
    if (!fecha.isValid())
        return Invalido(QStringLiteral("no es una fecha válida"));
    return Valido(fecha);
}

ValorConvertido ConvierteFechaHora(const QVariant &valor, const QLocale &region)
{
    if (valor.typeId() == QMetaType::QDateTime)
        return Valido(valor);
    if (valor.typeId() == QMetaType::QDate)
        return Valido(QDateTime(valor.toDate(), QTime(0, 0)));
    const QString texto = valor.toString().trimmed();
    // The fields as written go to the column: no local time, which lacks the hour the clocks skip.
    QDateTime momento = FormasRegionales::LeeFechaHora(texto, region, Qt::UTC);
    if (!momento.isValid())
        momento = QDateTime::fromString(texto, Qt::ISODate);
    if (!momento.isValid())
        return Invalido(QStringLiteral("no es una fecha y hora válida"));
    return Valido(momento);
}

// Texts are tried in the regional form and then in ISO. The result is a QTime, so only a time of
// day can be stored, not a longer duration.
ValorConvertido ConvierteHora(const QVariant &valor, const QLocale &region)
{
    if (valor.typeId() == QMetaType::QTime)
        return Valido(valor);
    const QString texto = valor.toString().trimmed();
    QTime hora = FormasRegionales::LeeHora(texto, region);
    if (!hora.isValid())
        hora = QTime::fromString(texto, Qt::ISODate);
    if (!hora.isValid())
        return Invalido(QStringLiteral("no es una hora válida"));
    return Valido(hora);
}

// Characters as the server counts them: a pair of UTF-16 units is one.
qsizetype Caracteres(const QString &texto)
{
    // Counting only the low half of each pair is enough: a text of one emoji has size 2 and one
    // low surrogate, so it counts as 1.
    qsizetype pares = 0;
    for (const QChar c : texto)
        pares += c.isLowSurrogate() ? 1 : 0;
    return texto.size() - pares;
}

// Bytes the text takes in the set (UTF-8 for sets the program does not know).
qint64 Bytes(const QString &texto, const QString &juego)
{
    if (juego == QLatin1String("latin1") || juego == QLatin1String("ascii"))
        return texto.size();
    if (juego == QLatin1String("ucs2") || juego == QLatin1String("utf16") || juego == QLatin1String("utf16le"))
        return 2 * qint64(texto.size());
    if (juego == QLatin1String("utf32"))
        return 4 * qint64(Caracteres(texto));
    // UTF-8 size without encoding the text: "año" takes 1 + 2 + 1 = 4 bytes, and "€" takes 3.
    qint64 bytes = 0;
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;   // a pair: 4 bytes
    }
    return bytes;
}

// Why the text does not fit the column; empty when it does.
QString MotivoTexto(const QString &texto, const ColumnaTabla &columna)
{
    // A UTF-16 unit is at most one character, and at most four bytes.
    if (columna.largoMaximo >= 0 && texto.size() > columna.largoMaximo) {
        // The exact count is made only when the size exceeds the limit. With a limit of 10, six
        // emoji have size 12 but count as 6 and fit.
        const qsizetype caracteres = Caracteres(texto);
        if (caracteres > columna.largoMaximo)
            return QStringLiteral("el texto tiene %1 caracteres y la columna admite %2")
                .arg(caracteres).arg(columna.largoMaximo);
    }
    // Four bytes per unit is an upper bound for every set Bytes handles, so short texts skip the
    // count: with a limit of 255, up to 63 units (252 bytes) pass at once. A negative limit means
    // none is checked.
    if (columna.bytesMaximos >= 0 && 4 * qint64(texto.size()) > columna.bytesMaximos) {
        const qint64 bytes = Bytes(texto, columna.juego);
        if (bytes > columna.bytesMaximos)
            return QStringLiteral("el texto ocupa %1 bytes y la columna admite %2")
                .arg(bytes).arg(columna.bytesMaximos);
    }
    return QString();
}

// The text is neither trimmed nor turned into NULL when blank; spaces are stored and count towards
// the limits.
ValorConvertido ConvierteTexto(const QVariant &valor, const ColumnaTabla &columna)
{
    const QString texto = valor.toString();
    const QString motivo = MotivoTexto(texto, columna);
    return motivo.isEmpty() ? Valido(texto) : Invalido(motivo);
}
} // namespace

ValorConvertido ConvierteParaColumna(const QVariant &valor, const ColumnaTabla &columna, const QLocale &region)
{
    // A null is valid for every column here; whether the column accepts NULL is not checked.
    if (valor.isNull())
        return Valido(QVariant());
    const bool esTexto = valor.typeId() == QMetaType::QString;
    // Texts of only spaces also become NULL, before a converter could refuse them as a bad number
    // or date.
    if (esTexto && columna.clase != ClaseColumna::Texto && columna.clase != ClaseColumna::Otra
        && valor.toString().trimmed().isEmpty())
        return Valido(QVariant());
    switch (columna.clase) {
    case ClaseColumna::Texto:
        return ConvierteTexto(valor, columna);
    case ClaseColumna::Entero:
        return ConvierteEntero(valor, columna, region);
    case ClaseColumna::Decimal:
        return ConvierteDecimal(valor, columna, region);
    case ClaseColumna::Flotante:
        return ConvierteFlotante(valor, region);
    case ClaseColumna::Fecha:
        return ConvierteFecha(valor, region);
    case ClaseColumna::FechaHora:
        return ConvierteFechaHora(valor, region);
    case ClaseColumna::Hora:
        return ConvierteHora(valor, region);
    case ClaseColumna::Bytes:
        // Text goes into a binary column as its UTF-8 bytes; other values pass unchanged, and no
        // length is checked.
        return Valido(esTexto ? QVariant(valor.toString().toUtf8()) : valor);
    case ClaseColumna::Otra:
        break;
    }
    return Valido(valor);
}

// Each false return comes before anything is appended, so a refused value leaves the row one value
// short and the caller must not bind it as complete.
bool EnlazaParaColumna(const QVariant &valor, const ColumnaTabla &columna, FilaEnlazable *fila, QString *motivo,
                       const QLocale &region)
{
    ValorEnlazable enlazable;
    // Nulls of any type are folded into UnknownType, so they share one case and append the
    // untouched enlazable.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::UnknownType:
        fila->Agrega(enlazable);
        return true;
    case QMetaType::QString: {
        // Reads the QString inside the variant without copying it; the cast is valid only because
        // this case has established the stored type.
        const QString &texto = *static_cast<const QString *>(valor.constData());
        if (columna.clase == ClaseColumna::Texto) {
            *motivo = MotivoTexto(texto, columna);
            if (!motivo->isEmpty())
                return false;
            fila->AgregaTexto(texto);
            return true;
        }
        // Blank texts are kept out because DecimalParaColumna would refuse them; the general path
        // below stores them as NULL.
        if (columna.clase == ClaseColumna::Decimal && !texto.trimmed().isEmpty()) {
            const QString numero = DecimalParaColumna(texto, columna, region, motivo);
            if (numero.isEmpty())
                return false;
            fila->AgregaTexto(numero);
            return true;
        }
        break;
    }
    case QMetaType::QDate:
        // A date for another kind of column needs converting, for instance to midnight for a
        // FechaHora column, so it takes the general path.
        if (columna.clase != ClaseColumna::Fecha)
            break;
        enlazable.clase = ValorEnlazable::Clase::Fecha;
        enlazable.fecha = *static_cast<const QDate *>(valor.constData());
        fila->Agrega(enlazable);
        return true;
    case QMetaType::Double:
        // A double for a Decimal column must still be rounded and checked against the precision,
        // which the general path does.
        if (columna.clase != ClaseColumna::Flotante)
            break;
        enlazable.clase = ValorEnlazable::Clase::Real;
        enlazable.real = *static_cast<const double *>(valor.constData());
        fila->Agrega(enlazable);
        return true;
    default:
        break;
    }
    ValorConvertido convertido = ConvierteParaColumna(valor, columna, region);
    if (!convertido.valido) {
        *motivo = convertido.motivo;
        return false;
    }
    fila->Agrega(convertido.valor);
    return true;
}
