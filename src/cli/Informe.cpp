#include "Informe.h"

#include <QJsonDocument>

#include <cstdio>

namespace {
void Escribe(std::FILE *flujo, const QString &texto)
{
    const QByteArray bytes = texto.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), flujo);
    std::fputc('\n', flujo);
    std::fflush(flujo);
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
    Escribe(m_json ? stderr : stdout, TextoDeTerminal(texto));
}

void Informe::Aviso(const QString &texto) const
{
    Escribe(stderr, TextoDeTerminal(texto));
}

int Informe::Falla(CodigoSalida codigo, const QString &motivo) const
{
    Aviso(motivo);
    if (m_json)
        Escribe(stdout, QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("error"), TextoDeTerminal(motivo)}})
                                              .toJson(QJsonDocument::Compact)));
    return int(codigo);
}

int Informe::Termina(const QJsonObject &resultado) const
{
    if (m_json)
        Escribe(stdout, QString::fromUtf8(QJsonDocument(resultado).toJson(QJsonDocument::Compact)));
    return int(CodigoSalida::Hecho);
}
