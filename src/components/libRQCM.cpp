#include "libRQCM.h"

#include "FormasRegionales.h"

#include <QFile>
#include <QLocale>
// Texts are UTF-8 end to end: no conversion layer needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace {
// SimpleIni wants native 8-bit paths; Qt gives them portably.
QByteArray RutaNativa(const QString &archivo)
{
    return QFile::encodeName(archivo);
}
} // namespace

QString libRQCM::LeeIni(const QString &seccion, const QString &clave, const QString &archivo) const
{
    CSimpleIniA ini(/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false);
    if (ini.LoadFile(RutaNativa(archivo).constData()) < 0)
        return QString();
    const char *valor = ini.GetValue(seccion.toUtf8().constData(), clave.toUtf8().constData(), nullptr);
    return valor ? QString::fromUtf8(valor) : QString();
}

bool libRQCM::EscribeIni(const QString &seccion, const QString &clave, const QString &valor,
                         const QString &archivo) const
{
    CSimpleIniA ini(true, false, false);
    const QByteArray ruta = RutaNativa(archivo);
    if (QFile::exists(archivo) && ini.LoadFile(ruta.constData()) < 0)
        return false;
    ini.SetValue(seccion.toUtf8().constData(), clave.toUtf8().constData(), valor.toUtf8().constData());
    return ini.SaveFile(ruta.constData(), /*addSignature=*/false) >= 0;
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
