#pragma once
// A flat JSON object written straight to its compact text, byte for byte as
// QJsonDocument writes the same object, without building a QJsonObject: the
// lists of a large import or export hold one per sale.
#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <utility>

class ObjetoJsonCompacto
{
public:
    ObjetoJsonCompacto &Texto(QLatin1StringView clave, const QString &valor);
    ObjetoJsonCompacto &Entero(QLatin1StringView clave, qint64 valor);
    ObjetoJsonCompacto &Logico(QLatin1StringView clave, bool valor);
    // The members in the order QJsonObject keeps its keys.
    QByteArray Escribe() const;

    // Any object, as QJsonDocument writes it.
    static QByteArray De(const QJsonObject &objeto);

private:
    ObjetoJsonCompacto &Agrega(QLatin1StringView clave, const QByteArray &json);

    QList<std::pair<QLatin1StringView, QByteArray>> m_miembros;   // by key, each value as JSON already
};
