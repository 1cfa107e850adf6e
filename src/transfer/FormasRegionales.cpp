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

// The fields a text of a numbers-only form holds; -1 where the form has none.
struct Campos
{
    int anio = -1, mes = -1, dia = -1, hora = -1, minuto = -1, segundo = -1;
};

// Reads a text written exactly in `forma` when the form is only fixed-width numeric
// fields ("dd", "MM", "yyyy", "HH", "mm", "ss") and separators. Anything else, in the
// form or in the text, is left to Qt's general parser: this one only saves its cost
// (it builds local date-times, and looks up the time zone, at every step) on the
// forms this program writes.
bool LeeCamposFijos(QStringView texto, QStringView forma, Campos *campos)
{
    qsizetype t = 0;
    for (qsizetype f = 0; f < forma.size();) {
        const QChar letra = forma.at(f);
        qsizetype largo = 1;
        while (f + largo < forma.size() && forma.at(f + largo) == letra)
            ++largo;
        f += largo;
        int *campo = nullptr;
        switch (letra.unicode()) {
        case 'y': campo = largo == 4 ? &campos->anio : nullptr; break;
        case 'M': campo = largo == 2 ? &campos->mes : nullptr; break;
        case 'd': campo = largo == 2 ? &campos->dia : nullptr; break;
        case 'H': campo = largo == 2 ? &campos->hora : nullptr; break;
        case 'm': campo = largo == 2 ? &campos->minuto : nullptr; break;
        case 's': campo = largo == 2 ? &campos->segundo : nullptr; break;
        default:
            if (letra.isLetter() || letra == QLatin1Char('\''))
                return false;
            for (qsizetype i = 0; i < largo; ++i, ++t) {
                if (t >= texto.size() || texto.at(t) != letra)
                    return false;
            }
            continue;
        }
        if (!campo || *campo >= 0)
            return false;
        int valor = 0;
        for (qsizetype i = 0; i < largo; ++i, ++t) {
            if (t >= texto.size() || texto.at(t) < QLatin1Char('0') || texto.at(t) > QLatin1Char('9'))
                return false;
            valor = valor * 10 + (texto.at(t).unicode() - '0');
        }
        *campo = valor;
    }
    return t == texto.size();
}

QDate FechaFija(QStringView texto, const QLocale &region)
{
    Campos c;
    if (!LeeCamposFijos(texto, FormatoFecha(region), &c) || c.anio < 0 || c.mes < 0 || c.dia < 0 || c.hora >= 0
        || c.minuto >= 0 || c.segundo >= 0)
        return QDate();
    return QDate(c.anio, c.mes, c.dia);
}

QTime HoraFija(QStringView texto, const QLocale &region)
{
    Campos c;
    if (!LeeCamposFijos(texto, FormatoHora(region), &c) || c.hora < 0 || c.minuto < 0 || c.segundo < 0 || c.anio >= 0
        || c.mes >= 0 || c.dia >= 0)
        return QTime();
    return QTime(c.hora, c.minuto, c.segundo);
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
    QDate fecha = FechaFija(limpio, region);
    if (fecha.isValid())
        return fecha;
    fecha = region.toDate(limpio, FormatoFecha(region));
    if (!fecha.isValid())
        fecha = region.toDate(limpio, QLocale::ShortFormat);
    return fecha;
}

QTime LeeHora(const QString &texto, const QLocale &region)
{
    const QString limpio = texto.trimmed();
    QTime hora = HoraFija(limpio, region);
    if (hora.isValid())
        return hora;
    hora = region.toTime(limpio, FormatoHora(region));
    if (!hora.isValid())
        hora = region.toTime(limpio, QLocale::ShortFormat);
    return hora;
}

QDateTime LeeFechaHora(const QString &texto, const QLocale &region)
{
    const QString limpio = texto.trimmed();
    // The date and the time are apart by the one blank of the form.
    const qsizetype blanco = FormatoFecha(region).size();
    if (limpio.size() > blanco && limpio.at(blanco) == QLatin1Char(' ')) {
        const QDate fecha = FechaFija(QStringView(limpio).left(blanco), region);
        const QTime hora = HoraFija(QStringView(limpio).mid(blanco + 1), region);
        if (fecha.isValid() && hora.isValid())
            return QDateTime(fecha, hora);
    }
    if (const QDate fecha = FechaFija(limpio, region); fecha.isValid())
        return QDateTime(fecha, QTime(0, 0));
    QDateTime momento = region.toDateTime(limpio, FormatoFechaHora(region));
    if (momento.isValid())
        return momento;
    const QDate fecha = LeeFecha(limpio, region);
    if (fecha.isValid())
        return QDateTime(fecha, QTime(0, 0));
    return QDateTime();
}

} // namespace FormasRegionales
