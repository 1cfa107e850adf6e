/*
 * Gathers helpers for INI values, regional numbers and dates, and keyboard handling. LeeIni()
 * answers empty text for every failure, so a missing file and a missing key look alike, while
 * EscribeIni() reports failure as false. Enter() and Teclas() take the key by reference, blank it
 * once it is consumed and return the move the caller should make.
 */
#include "libRQCM.h"

#include "ArchivoCompartido.h"
#include "ArchivoIni.h"
#include "FormasRegionales.h"

#include <QFileInfo>
#include <QLocale>

QString libRQCM::LeeIni(const QString &seccion, const QString &clave, const QString &archivo) const
{
    // A folder in the file's place is just no file.
    if (!QFileInfo(archivo).isFile())
        return QString();
    ArchivoCompartido ini(archivo);
    if (!ini.AbreParaLeer())
        return QString();
    const std::optional<QByteArray> bytes = ini.Lee();
    return bytes ? ArchivoIni(*bytes).Valor(seccion, clave) : QString();
}

bool libRQCM::EscribeIni(const QString &seccion, const QString &clave, const QString &valor,
                         const QString &archivo) const
{
    // A value is one line: a line end would smuggle keys or sections into the file.
    if (valor.contains(QLatin1Char('\n')) || valor.contains(QLatin1Char('\r')))
        return false;
    // Read and written under one lock: a writer at the same moment (another window,
    // a scheduled command line) would otherwise drop this line or have it dropped.
    ArchivoCompartido ini(archivo);
    if (!ini.AbreParaEscribir())
        return false;
    const std::optional<QByteArray> anterior = ini.Lee();
    QByteArray nuevo;
    if (!anterior || !ArchivoIni(*anterior).ConValor(seccion, clave, valor, &nuevo))
        return false;
    // An unchanged file counts as success and is not rewritten.
    return nuevo == *anterior || ini.Reescribe(*anterior, nuevo);
}

// Reads the number at the start of the text and ignores what follows: "12.5 kg" gives 12.5 where
// the decimal mark is a point. Text without digits gives 0.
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
    // Each day, month or year letter becomes a digit position and the separators stay:
    // "dd/MM/yyyy" gives "99/99/9999;_".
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
    // Control characters such as backspace pass untouched; the digit filter below would otherwise
    // swallow them.
    if (caracter.category() == QChar::Other_Control)
        return Accion::Ninguna;
    // The digit rule wins when the filter holds both marks.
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
