#pragma once
// A flat JSON object written straight to its compact text, byte for byte as
// QJsonDocument writes the same object, without building a QJsonObject: the
// lists of a large import or export hold one per sale. One object can be cleared
// and filled again for the next element, keeping what it reserved.
#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QVarLengthArray>

class ObjetoJsonCompacto
{
public:
    ObjetoJsonCompacto &Texto(QLatin1StringView clave, const QString &valor);
    ObjetoJsonCompacto &Entero(QLatin1StringView clave, qint64 valor);
    ObjetoJsonCompacto &Logico(QLatin1StringView clave, bool valor);
    // The members in the order QJsonObject keeps its keys, appended to salida.
    void EscribeEn(QByteArray *salida) const;
    void Limpia();

    // Any object, as QJsonDocument writes it.
    static QByteArray De(const QJsonObject &objeto);

private:
    // The member's value is the JSON from `desde` to the end of m_valores.
    ObjetoJsonCompacto &Agrega(QLatin1StringView clave, qsizetype desde);

    struct Miembro
    {
        QLatin1StringView clave;
        qsizetype desde = 0;
        qsizetype largo = 0;
    };
    QVarLengthArray<Miembro, 8> m_miembros;   // by key
    QByteArray m_valores;                     // the members' values as JSON, as they came
};
