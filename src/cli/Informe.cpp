#include "Informe.h"

#include "Terminal.h"

#include <QJsonDocument>

namespace {
QString LineaJson(const QJsonObject &objeto)
{
    return QString::fromUtf8(QJsonDocument(objeto).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}
} // namespace

QString TextoDeTerminal(const QString &texto)
{
    QString lineas = texto;
    lineas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lineas.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lineas;
}

void Informe::Mensaje(const QString &texto) const
{
    const QString linea = TextoDeTerminal(texto) + QLatin1Char('\n');
    if (m_json)
        Terminal::EscribeErrores(linea);
    else
        Terminal::EscribeSalida(linea);
}

void Informe::Aviso(const QString &texto) const
{
    Terminal::EscribeErrores(TextoDeTerminal(texto) + QLatin1Char('\n'));
}

int Informe::Falla(CodigoSalida codigo, const QString &motivo) const
{
    Aviso(motivo);
    if (m_json)
        Terminal::EscribeSalida(LineaJson(QJsonObject{{QStringLiteral("error"), TextoDeTerminal(motivo)}}));
    return int(codigo);
}

int Informe::Termina(const QJsonObject &resultado) const
{
    if (m_json)
        Terminal::EscribeSalida(LineaJson(resultado));
    return int(CodigoSalida::Hecho);
}
