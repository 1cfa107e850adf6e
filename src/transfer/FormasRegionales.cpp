#include "FormasRegionales.h"

#include <QRegularExpression>

namespace FormasRegionales {

namespace {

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

QString TextoFecha(const QDate &fecha, const QLocale &region)
{
    return fecha.isValid() ? region.toString(fecha, FormatoFecha(region)) : QString();
}

QString TextoHora(const QTime &hora, const QLocale &region)
{
    return hora.isValid() ? region.toString(hora, FormatoHora(region)) : QString();
}

QString TextoFechaHora(const QDateTime &momento, const QLocale &region)
{
    if (!momento.isValid())
        return QString();
    if (momento.time() == QTime(0, 0))
        return TextoFecha(momento.date(), region);
    return region.toString(momento, FormatoFechaHora(region));
}

QDate LeeFecha(const QString &texto, const QLocale &region)
{
    const QString limpio = texto.trimmed();
    QDate fecha = region.toDate(limpio, FormatoFecha(region));
    if (!fecha.isValid())
        fecha = region.toDate(limpio, QLocale::ShortFormat);
    return fecha;
}

QTime LeeHora(const QString &texto, const QLocale &region)
{
    const QString limpio = texto.trimmed();
    QTime hora = region.toTime(limpio, FormatoHora(region));
    if (!hora.isValid())
        hora = region.toTime(limpio, QLocale::ShortFormat);
    return hora;
}

QDateTime LeeFechaHora(const QString &texto, const QLocale &region)
{
    const QString limpio = texto.trimmed();
    QDateTime momento = region.toDateTime(limpio, FormatoFechaHora(region));
    if (momento.isValid())
        return momento;
    const QDate fecha = LeeFecha(limpio, region);
    if (fecha.isValid())
        return QDateTime(fecha, QTime(0, 0));
    return QDateTime();
}

} // namespace FormasRegionales
