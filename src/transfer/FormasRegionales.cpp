#include "FormasRegionales.h"

#include "FormaNumerica.h"

#include <QRegularExpression>

#include <optional>

namespace FormasRegionales {

namespace {
// Files of older installations carry the short form's two-digit year. Qt reads it
// in 1900-1999; it is read in 1930-2029, as Windows reads two-digit years.
QDate ConVentanaDeSiglo(const QDate &fecha, const QString &formato)
{
    if (!fecha.isValid() || formato.contains(QLatin1String("yyyy")) || fecha.year() >= 1930)
        return fecha;
    return fecha.addYears(100);
}


// Exports ask for a form once per value; work it out again only when the locale changes.
QString Guardado(const QLocale &region, QString (*calcula)(const QLocale &), QLocale *ultima, QString *formato)
{
    if (formato->isNull() || !(*ultima == region)) {
        *ultima = region;
        *formato = calcula(region);
    }
    return *formato;
}

// Numbers only, day and month with two digits, four-digit year: the date boxes'
// masks need fixed widths, and a month or day name cannot be typed into them.
QString CalculaFormatoFecha(const QLocale &region)
{
    QString formato = region.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression nombres(QStringLiteral("MMM|ddd"));
    if (nombres.match(formato).hasMatch() || !formato.contains(QLatin1Char('d'))
        || !formato.contains(QLatin1Char('M')) || !formato.contains(QLatin1Char('y')))
        return QStringLiteral("dd/MM/yyyy");
    static const QRegularExpression dia(QStringLiteral("d+"));
    static const QRegularExpression mes(QStringLiteral("M+"));
    static const QRegularExpression anio(QStringLiteral("y+"));
    formato.replace(dia, QStringLiteral("dd"));
    formato.replace(mes, QStringLiteral("MM"));
    formato.replace(anio, QStringLiteral("yyyy"));
    return formato;
}

QString CalculaFormatoHora(const QLocale &region)
{
    QString formato = region.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression zona(QStringLiteral("\\s*t+"));
    formato.remove(zona);
    if (!formato.contains(QLatin1Char('s'))) {
        const qsizetype minutos = formato.lastIndexOf(QLatin1Char('m'));
        if (minutos >= 0)
            formato.insert(minutos + 1, QStringLiteral(":ss"));
        else
            formato = QStringLiteral("HH:mm:ss");
    }
    return formato.trimmed();
}

} // namespace

QString FormatoFecha(const QLocale &region)
{
    thread_local QLocale ultima;
    thread_local QString formato;
    return Guardado(region, CalculaFormatoFecha, &ultima, &formato);
}

QString FormatoHora(const QLocale &region)
{
    thread_local QLocale ultima;
    thread_local QString formato;
    return Guardado(region, CalculaFormatoHora, &ultima, &formato);
}

QString FormatoFechaHora(const QLocale &region)
{
    return FormatoFecha(region) + QLatin1Char(' ') + FormatoHora(region);
}

namespace {

// What a region's values need, worked out once per thread and region: asked for
// at every value an export writes and an import reads.
struct FormasDeRegion
{
    QLocale region;
    QString punto;   // the decimal separator
    FormaNumerica fecha;
    FormaNumerica hora;
    FormaNumerica fechaHora;
};

const FormasDeRegion &Formas(const QLocale &region)
{
    thread_local std::optional<FormasDeRegion> formas;
    if (!formas || !(formas->region == region)) {
        // Other digits than 0-9 are left to Qt, both ways.
        const bool cifrasLatinas = region.zeroDigit() == QLatin1String("0");
        const auto forma = [&](const QString &texto, bool conFecha, bool conHora) {
            return cifrasLatinas ? FormaNumerica(texto, conFecha, conHora) : FormaNumerica();
        };
        formas = FormasDeRegion{region, region.decimalPoint(), forma(FormatoFecha(region), true, false),
                                forma(FormatoHora(region), false, true), forma(FormatoFechaHora(region), true, true)};
    }
    return *formas;
}

QDate FechaDe(const FormaNumerica::Campos &c)
{
    return c.anio < 0 || c.mes < 0 || c.dia < 0 ? QDate() : QDate(c.anio, c.mes, c.dia);
}

QTime HoraDe(const FormaNumerica::Campos &c)
{
    return c.hora < 0 || c.minuto < 0 || c.segundo < 0 ? QTime() : QTime(c.hora, c.minuto, c.segundo);
}

// A text in the region's form, read without Qt's parser; invalid when it is not one.
QDate FechaFija(QStringView texto, const QLocale &region)
{
    const FormaNumerica &forma = Formas(region).fecha;
    FormaNumerica::Campos c;
    return forma.Rapida() && forma.Lee(texto, &c) ? FechaDe(c) : QDate();
}

} // namespace

QString PuntoDecimal(const QLocale &region)
{
    return Formas(region).punto;
}

QString TextoFecha(const QDate &fecha, const QLocale &region)
{
    if (!fecha.isValid())
        return QString();
    QString texto;
    const FormaNumerica &forma = Formas(region).fecha;
    if (forma.Rapida() && forma.Escribe(fecha, QTime(), &texto))
        return texto;
    return region.toString(fecha, FormatoFecha(region));
}

QString TextoHora(const QTime &hora, const QLocale &region)
{
    if (!hora.isValid())
        return QString();
    QString texto;
    const FormaNumerica &forma = Formas(region).hora;
    if (forma.Rapida() && forma.Escribe(QDate(), hora, &texto))
        return texto;
    return region.toString(hora, FormatoHora(region));
}

QString TextoFechaHora(const QDateTime &momento, const QLocale &region)
{
    if (!momento.isValid())
        return QString();
    return TextoFechaHora(momento.date(), momento.time(), region);
}

QString TextoFechaHora(const QDate &fecha, const QTime &hora, const QLocale &region)
{
    if (!fecha.isValid() || !hora.isValid())
        return QString();
    if (hora == QTime(0, 0))
        return TextoFecha(fecha, region);
    QString texto;
    const FormaNumerica &forma = Formas(region).fechaHora;
    if (forma.Rapida() && forma.Escribe(fecha, hora, &texto))
        return texto;
    // In UTC the fields are formatted as they are, whatever the local clock skips.
    return region.toString(QDateTime(fecha, hora, Qt::UTC), FormatoFechaHora(region));
}

QDate LeeFecha(const QString &texto, const QLocale &region)
{
    const QString limpio = texto.trimmed();
    QDate fecha = FechaFija(limpio, region);
    if (fecha.isValid())
        return fecha;
    fecha = region.toDate(limpio, FormatoFecha(region));
    if (!fecha.isValid()) {
        const QString corta = region.dateFormat(QLocale::ShortFormat);
        fecha = ConVentanaDeSiglo(region.toDate(limpio, corta), corta);
    }
    return fecha;
}

QTime LeeHora(const QString &texto, const QLocale &region)
{
    const QString limpio = texto.trimmed();
    const FormaNumerica &forma = Formas(region).hora;
    FormaNumerica::Campos c;
    if (forma.Rapida() && forma.Lee(limpio, &c)) {
        if (const QTime hora = HoraDe(c); hora.isValid())
            return hora;
    }
    QTime hora = region.toTime(limpio, FormatoHora(region));
    if (!hora.isValid())
        hora = region.toTime(limpio, QLocale::ShortFormat);
    return hora;
}

QDateTime LeeFechaHora(const QString &texto, const QLocale &region, Qt::TimeSpec zona)
{
    const QString limpio = texto.trimmed();
    const FormaNumerica &forma = Formas(region).fechaHora;
    FormaNumerica::Campos c;
    if (forma.Rapida() && forma.Lee(limpio, &c)) {
        const QDate fecha = FechaDe(c);
        const QTime hora = HoraDe(c);
        if (fecha.isValid() && hora.isValid())
            return QDateTime(fecha, hora, zona);
    }
    if (const QDate fecha = FechaFija(limpio, region); fecha.isValid())
        return QDateTime(fecha, QTime(0, 0), zona);
    QDateTime momento = region.toDateTime(limpio, FormatoFechaHora(region));
    if (momento.isValid())
        return QDateTime(momento.date(), momento.time(), zona);
    const QString corta = region.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + FormatoHora(region);
    momento = region.toDateTime(limpio, corta);
    if (momento.isValid())
        return QDateTime(ConVentanaDeSiglo(momento.date(), corta), momento.time(), zona);
    const QDate fecha = LeeFecha(limpio, region);
    if (fecha.isValid())
        return QDateTime(fecha, QTime(0, 0), zona);
    return QDateTime();
}

} // namespace FormasRegionales
