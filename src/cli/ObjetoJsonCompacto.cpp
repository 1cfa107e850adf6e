#include "ObjetoJsonCompacto.h"

#include <QJsonDocument>
#include <algorithm>

namespace {
// Texts JSON writes as they are: no quote, backslash, control character or lone half
// of a surrogate pair. Anything else is left to Qt's own writer.
bool SeEscribeTalCual(const QString &texto)
{
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'"' || u == u'\\' || u == 0x7f || c.isSurrogate())
            return false;
    }
    return true;
}
} // namespace

ObjetoJsonCompacto &ObjetoJsonCompacto::Texto(QLatin1StringView clave, const QString &valor)
{
    QByteArray json;
    if (SeEscribeTalCual(valor)) {
        json.reserve(valor.size() + 2);
        json += '"';
        json += valor.toUtf8();
        json += '"';
    } else {
        // "{"v":<valor>}" less its first five bytes and the last.
        const QByteArray objeto = De(QJsonObject{{QStringLiteral("v"), valor}});
        json = objeto.mid(5, objeto.size() - 6);
    }
    return Agrega(clave, json);
}

ObjetoJsonCompacto &ObjetoJsonCompacto::Entero(QLatin1StringView clave, qint64 valor)
{
    // Qt keeps whole numbers beyond 2^53 as doubles: those go through its writer.
    constexpr qint64 kExacto = qint64(1) << 53;
    if (valor > -kExacto && valor < kExacto)
        return Agrega(clave, QByteArray::number(valor));
    const QByteArray objeto = De(QJsonObject{{QStringLiteral("v"), valor}});
    return Agrega(clave, objeto.mid(5, objeto.size() - 6));
}

ObjetoJsonCompacto &ObjetoJsonCompacto::Logico(QLatin1StringView clave, bool valor)
{
    return Agrega(clave, valor ? QByteArray("true") : QByteArray("false"));
}

ObjetoJsonCompacto &ObjetoJsonCompacto::Agrega(QLatin1StringView clave, const QByteArray &json)
{
    // Kept in the order QJsonObject keeps its keys, so writing it sorts nothing.
    const auto donde = std::lower_bound(m_miembros.begin(), m_miembros.end(), clave,
                                        [](const auto &miembro, QLatin1StringView c) { return miembro.first < c; });
    m_miembros.insert(donde, {clave, json});
    return *this;
}

QByteArray ObjetoJsonCompacto::Escribe() const
{
    QByteArray json("{");
    for (qsizetype i = 0; i < m_miembros.size(); ++i) {
        if (i > 0)
            json += ',';
        json += '"';
        json += QByteArrayView(m_miembros.at(i).first.data(), m_miembros.at(i).first.size());
        json += "\":";
        json += m_miembros.at(i).second;
    }
    json += '}';
    return json;
}

QByteArray ObjetoJsonCompacto::De(const QJsonObject &objeto)
{
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact);
}
