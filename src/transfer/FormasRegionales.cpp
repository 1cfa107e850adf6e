#include "FormasRegionales.h"

#include "FormaNumerica.h"

#include <QMutex>

#include <algorithm>
#include <atomic>
#include <deque>

namespace FormasRegionales {

namespace {
// Files of older installations carry the short form's two-digit year. Qt reads it
// in 1900-1999; it is read in 1930-2029, as Windows reads two-digit years.
QDate ConVentanaDeSiglo(int anio, int mes, int dia)
{
    return QDate(anio < 1930 ? anio + 100 : anio, mes, dia);
}

// Qt reads "29/02/00" in 1900, which had no 29 February; 2000 had. The Julian
// calendar has that day, and gives back the text's own fields.
QDate DeCalendarioJuliano(const QDate &leida, const QCalendar &juliano)
{
    if (!leida.isValid())
        return QDate();
    const QCalendar::YearMonthDay campos = juliano.partsFromDate(leida);
    return ConVentanaDeSiglo(campos.year, campos.month, campos.day);
}

// A date in the region's short form, whose year may have two digits.
QDate LeeFechaCorta(const QString &texto, const QString &formato, const QLocale &region)
{
    if (formato.contains(QLatin1String("yyyy")))
        return region.toDate(texto, formato);
    if (const QDate fecha = region.toDate(texto, formato); fecha.isValid())
        return ConVentanaDeSiglo(fecha.year(), fecha.month(), fecha.day());
    const QCalendar juliano(QCalendar::System::Julian);
    return DeCalendarioJuliano(region.toDate(texto, formato, juliano), juliano);
}

// The same for a date and time.
QDateTime LeeFechaHoraCorta(const QString &texto, const QString &formato, const QLocale &region)
{
    if (formato.contains(QLatin1String("yyyy")))
        return region.toDateTime(texto, formato);
    if (const QDateTime momento = region.toDateTime(texto, formato); momento.isValid())
        return QDateTime(ConVentanaDeSiglo(momento.date().year(), momento.date().month(), momento.date().day()),
                         momento.time());
    const QCalendar juliano(QCalendar::System::Julian);
    const QDateTime momento = region.toDateTime(texto, formato, juliano);
    const QDate fecha = DeCalendarioJuliano(momento.date(), juliano);
    return fecha.isValid() ? QDateTime(fecha, momento.time()) : QDateTime();
}

// A run of one letter of a form, from `desde`.
qsizetype FinDeTirada(const QString &formato, qsizetype desde)
{
    qsizetype fin = desde;
    while (fin < formato.size() && formato[fin] == formato[desde])
        ++fin;
    return fin;
}

// Numbers only, day and month with two digits, four-digit year: the date boxes'
// masks need fixed widths, and a month or day name cannot be typed into them.
QString CalculaFormatoFecha(const QLocale &region)
{
    const QString formato = region.dateFormat(QLocale::ShortFormat);
    if (formato.contains(QLatin1String("MMM")) || formato.contains(QLatin1String("ddd"))
        || !formato.contains(QLatin1Char('d')) || !formato.contains(QLatin1Char('M'))
        || !formato.contains(QLatin1Char('y')))
        return QStringLiteral("dd/MM/yyyy");
    QString ancho;
    for (qsizetype i = 0; i < formato.size();) {
        const qsizetype fin = FinDeTirada(formato, i);
        switch (formato[i].unicode()) {
        case u'd': ancho += QLatin1String("dd"); break;
        case u'M': ancho += QLatin1String("MM"); break;
        case u'y': ancho += QLatin1String("yyyy"); break;
        default: ancho += QStringView(formato).sliced(i, fin - i);
        }
        i = fin;
    }
    return ancho;
}

QString CalculaFormatoHora(const QLocale &region)
{
    const QString propio = region.timeFormat(QLocale::ShortFormat);
    // Without the time zone ("t"), and the blanks before it.
    QString formato;
    for (qsizetype i = 0; i < propio.size();) {
        qsizetype fin = i;
        while (fin < propio.size() && propio[fin].isSpace())
            ++fin;
        if (fin < propio.size() && propio[fin] == QLatin1Char('t')) {
            i = FinDeTirada(propio, fin);
            continue;
        }
        fin = std::max(fin, i + 1);
        formato += QStringView(propio).sliced(i, fin - i);
        i = fin;
    }
    if (!formato.contains(QLatin1Char('s'))) {
        const qsizetype minutos = formato.lastIndexOf(QLatin1Char('m'));
        if (minutos >= 0)
            formato.insert(minutos + 1, QStringLiteral(":ss"));
        else
            formato = QStringLiteral("HH:mm:ss");
    }
    return formato.trimmed();
}

// What a region's values need: asked for at every value an export writes and an
// import reads, by the export's reading threads too.
struct FormasDeRegion
{
    QLocale region;
    QString formatoFecha;
    QString formatoHora;
    QString formatoFechaHora;
    QString punto;   // the decimal separator
    FormaNumerica fecha;
    FormaNumerica hora;
    FormaNumerica fechaHora;
};

FormasDeRegion CalculaFormas(const QLocale &region)
{
    const QString formatoFecha = CalculaFormatoFecha(region);
    const QString formatoHora = CalculaFormatoHora(region);
    const QString formatoFechaHora = formatoFecha + QLatin1Char(' ') + formatoHora;
    // Other digits than 0-9 are left to Qt, both ways.
    const bool cifrasLatinas = region.zeroDigit() == QLatin1String("0");
    const auto forma = [&](const QString &texto, bool conFecha, bool conHora) {
        return cifrasLatinas ? FormaNumerica(texto, conFecha, conHora) : FormaNumerica();
    };
    return FormasDeRegion{region, formatoFecha, formatoHora, formatoFechaHora, region.decimalPoint(),
                          forma(formatoFecha, true, false), forma(formatoHora, false, true),
                          forma(formatoFechaHora, true, true)};
}

// Worked out once per region for the whole program and never changed, so any thread
// reads them without a lock. Not kept per thread: with the emulated thread storage of
// mingw-w64, an object with a destructor in a thread's storage crashes the program
// when that thread ends.
const FormasDeRegion &Formas(const QLocale &region)
{
    static std::atomic<const FormasDeRegion *> ultimas{nullptr};
    if (const FormasDeRegion *f = ultimas.load(std::memory_order_acquire); f && f->region == region)
        return *f;
    static QMutex candado;
    static std::deque<FormasDeRegion> todas;   // a deque keeps its elements where they are
    const QMutexLocker cerrado(&candado);
    auto f = std::find_if(todas.begin(), todas.end(), [&](const FormasDeRegion &f) { return f.region == region; });
    if (f == todas.end())
        f = todas.insert(todas.end(), CalculaFormas(region));
    ultimas.store(&*f, std::memory_order_release);
    return *f;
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

QString FormatoFecha(const QLocale &region)
{
    return Formas(region).formatoFecha;
}

QString FormatoHora(const QLocale &region)
{
    return Formas(region).formatoHora;
}

QString FormatoFechaHora(const QLocale &region)
{
    return Formas(region).formatoFechaHora;
}

const QString &PuntoDecimal(const QLocale &region)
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
    if (!fecha.isValid())
        fecha = LeeFechaCorta(limpio, region.dateFormat(QLocale::ShortFormat), region);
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
    momento = LeeFechaHoraCorta(limpio, corta, region);
    if (momento.isValid())
        return QDateTime(momento.date(), momento.time(), zona);
    const QDate fecha = LeeFecha(limpio, region);
    if (fecha.isValid())
        return QDateTime(fecha, QTime(0, 0), zona);
    return QDateTime();
}

} // namespace FormasRegionales
