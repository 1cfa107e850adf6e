#include "libRQCM.h"

#include "FormasRegionales.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSaveFile>
// Texts are UTF-8 end to end: no conversion layer needed. Debian's packaged header
// keeps the template bodies behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {
// Names compare as the reader compares them: ASCII letters without regard to case.
bool MismoNombre(const QByteArray &a, const QByteArray &b)
{
    return a.trimmed().toLower() == b.trimmed().toLower();
}

// "[name]" gives the name; anything else gives a null array.
QByteArray NombreSeccion(const QByteArray &linea)
{
    const QByteArray recortada = linea.trimmed();
    if (!recortada.startsWith('[') || !recortada.endsWith(']'))
        return QByteArray();
    return recortada.mid(1, recortada.size() - 2).trimmed();
}

bool EsComentario(const QByteArray &linea)
{
    const QByteArray recortada = linea.trimmed();
    return recortada.startsWith(';') || recortada.startsWith('#');
}

// The file with one key set. Only that key's line changes (or one line is added):
// comments, blank lines, odd lines, the byte-order mark and the line ends stay.
QByteArray ConValor(const QByteArray &original, const QByteArray &seccion, const QByteArray &clave,
                    const QByteArray &valor)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const bool conBom = original.startsWith(bom);
    const QByteArray texto = conBom ? original.mid(bom.size()) : original;
#if defined(Q_OS_WIN)
    const QByteArray nativo("\r\n");
#else
    const QByteArray nativo("\n");
#endif
    const QByteArray finLinea = texto.contains("\r\n") ? QByteArray("\r\n") : texto.contains('\n') ? QByteArray("\n") : nativo;

    // Lines with their own ends, so that they can be written back as they came.
    QList<QByteArray> lineas;
    for (qsizetype inicio = 0; inicio < texto.size();) {
        const qsizetype fin = texto.indexOf('\n', inicio);
        const qsizetype siguiente = fin < 0 ? texto.size() : fin + 1;
        lineas << texto.mid(inicio, siguiente - inicio);
        inicio = siguiente;
    }
    auto Cuerpo = [](const QByteArray &linea) {
        QByteArray cuerpo = linea;
        while (cuerpo.endsWith('\n') || cuerpo.endsWith('\r'))
            cuerpo.chop(1);
        return cuerpo;
    };

    bool enSeccion = false;
    bool cambiada = false;
    qsizetype ultimaDeSeccion = -1;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QByteArray cuerpo = Cuerpo(lineas.at(i));
        const QByteArray nombre = NombreSeccion(cuerpo);
        if (!nombre.isNull()) {
            enSeccion = MismoNombre(nombre, seccion);
            if (enSeccion)
                ultimaDeSeccion = i;
            continue;
        }
        if (!enSeccion || EsComentario(cuerpo))
            continue;
        const qsizetype igual = cuerpo.indexOf('=');
        if (igual < 0)
            continue;
        ultimaDeSeccion = i;
        if (!MismoNombre(cuerpo.left(igual), clave))
            continue;
        qsizetype inicioValor = igual + 1;
        while (inicioValor < cuerpo.size() && (cuerpo.at(inicioValor) == ' ' || cuerpo.at(inicioValor) == '\t'))
            ++inicioValor;
        lineas[i] = cuerpo.left(inicioValor) + valor + lineas.at(i).mid(cuerpo.size());
        cambiada = true;
    }
    if (!cambiada) {
        const QByteArray nueva = clave + '=' + valor + finLinea;
        if (ultimaDeSeccion >= 0) {
            if (!lineas.at(ultimaDeSeccion).endsWith('\n'))
                lineas[ultimaDeSeccion] += finLinea;
            lineas.insert(ultimaDeSeccion + 1, nueva);
        } else {
            if (!lineas.isEmpty()) {
                if (!lineas.last().endsWith('\n'))
                    lineas.last() += finLinea;
                lineas << finLinea;
            }
            lineas << '[' + seccion + ']' + finLinea << nueva;
        }
    }
    return (conBom ? bom : QByteArray()) + lineas.join();
}
} // namespace

QString libRQCM::LeeIni(const QString &seccion, const QString &clave, const QString &archivo) const
{
    // Read through Qt: portable paths, and a folder in the file's place is just no file.
    QFile ini(archivo);
    if (!QFileInfo(ini).isFile() || !ini.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray datos = ini.readAll();
    CSimpleIniA lector(/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false);
    if (lector.LoadData(datos.constData(), size_t(datos.size())) < 0)
        return QString();
    const char *valor = lector.GetValue(seccion.toUtf8().constData(), clave.toUtf8().constData(), nullptr);
    return valor ? QString::fromUtf8(valor) : QString();
}

bool libRQCM::EscribeIni(const QString &seccion, const QString &clave, const QString &valor,
                         const QString &archivo) const
{
    // A value is one line: a line end would smuggle keys or sections into the file.
    if (valor.contains(QLatin1Char('\n')) || valor.contains(QLatin1Char('\r')))
        return false;
    // Several programs may write one file at once (the windows, a scheduled command
    // line): one writer at a time, or one would drop the other's line.
    // A folder where no lock can be made (only the file is writable) goes without.
    QLockFile candado(archivo + QStringLiteral(".lock"));
    if (!candado.tryLock(10000) && candado.error() == QLockFile::LockFailedError)
        return false;
    QFile ini(archivo);
    QByteArray original;
    if (ini.exists()) {
        if (!ini.open(QIODevice::ReadOnly))
            return false;
        original = ini.readAll();
        ini.close();
    }
    const QByteArray nuevo = ConValor(original, seccion.toUtf8(), clave.toUtf8(), valor.toUtf8());
    if (ini.exists() && nuevo == original)
        return true;
    // Put in place whole, keeping the permissions: a reader sees the old file or
    // the new one, never an empty or half-written one that it would take for
    // missing values (and then write defaults over them).
    QSaveFile salida(archivo);
    salida.setDirectWriteFallback(true);
    if (!salida.open(QIODevice::WriteOnly))
        return false;
    return salida.write(nuevo) == nuevo.size() && salida.commit();
}

double libRQCM::rqVal(const QString &texto)
{
    const QLocale region;
    const QString decimal = region.decimalPoint();
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && texto.at(i).isSpace())
        ++i;
    QString numero;
    if (i < n && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+')))
        numero += texto.at(i++);
    bool hayDigitos = false;
    while (i < n && texto.at(i).isDigit()) {
        numero += texto.at(i++);
        hayDigitos = true;
    }
    if (texto.mid(i, decimal.size()) == decimal) {
        i += decimal.size();
        numero += QLatin1Char('.');
        while (i < n && texto.at(i).isDigit()) {
            numero += texto.at(i++);
            hayDigitos = true;
        }
    }
    if (!hayDigitos)
        return 0.0;
    bool ok = false;
    const double valor = numero.toDouble(&ok);
    return ok ? valor : 0.0;
}

QString libRQCM::FechaSQL(const QDate &fecha)
{
    return fecha.toString(QStringLiteral("yyyy-MM-dd"));
}

QString libRQCM::MascaraFecha()
{
    QString mascara;
    for (const QChar c : FormasRegionales::FormatoFecha())
        mascara += (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) ? QLatin1Char('9') : c;
    return mascara + QStringLiteral(";_");
}

QString libRQCM::FormatoFecha()
{
    return FormasRegionales::FormatoFecha();
}

libRQCM::Accion libRQCM::Enter(QChar &caracter, const QString &filtro)
{
    if (caracter == QLatin1Char('\r') || caracter == QLatin1Char('\n')) {
        caracter = QChar();
        return Accion::Siguiente;
    }
    if (caracter.category() == QChar::Other_Control)
        return Accion::Ninguna;
    if (filtro.contains(QLatin1Char('9')) && !caracter.isDigit())
        caracter = QChar();
    else if (filtro.contains(QLatin1Char('!')))
        caracter = caracter.toUpper();
    return Accion::Ninguna;
}

libRQCM::Accion libRQCM::Teclas(int &codigoTecla)
{
    if (codigoTecla == Qt::Key_Up) {
        codigoTecla = 0;
        return Accion::Anterior;
    }
    if (codigoTecla == Qt::Key_Down) {
        codigoTecla = 0;
        return Accion::Siguiente;
    }
    return Accion::Ninguna;
}
