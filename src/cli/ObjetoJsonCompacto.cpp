#include "ObjetoJsonCompacto.h"

#include <QJsonDocument>
#include <algorithm>
#include <charconv>

namespace {
// A text JSON writes as it is (no quote, backslash, control character or half of a
// surrogate pair), quoted and in UTF-8 at the end of destino; false, and destino as
// it was, for anything else, which is left to Qt's own writer.
bool EscribeTalCual(const QString &texto, QByteArray *destino)
{
    const qsizetype inicio = destino->size();
    destino->resize(inicio + 3 * texto.size() + 2);
    char *p = destino->data() + inicio;
    *p++ = '"';
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'"' || u == u'\\' || u == 0x7f || c.isSurrogate()) {
            destino->resize(inicio);
            return false;
        }
        if (u < 0x80) {
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xc0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3f));
        } else {
            *p++ = char(0xe0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
            *p++ = char(0x80 | (u & 0x3f));
        }
    }
    *p++ = '"';
    destino->resize(p - destino->constData());
    return true;
}

// What Qt writes for the value of a one-member object.
QByteArray ValorComoQt(const QJsonValue &valor)
{
    // "{"v":<valor>}" less its first five bytes and the last.
    const QByteArray objeto = ObjetoJsonCompacto::De(QJsonObject{{QStringLiteral("v"), valor}});
    return objeto.mid(5, objeto.size() - 6);
}
} // namespace

ObjetoJsonCompacto &ObjetoJsonCompacto::Texto(QLatin1StringView clave, const QString &valor)
{
    const qsizetype desde = m_valores.size();
    if (!EscribeTalCual(valor, &m_valores))
        m_valores += ValorComoQt(valor);
    return Agrega(clave, desde);
}

ObjetoJsonCompacto &ObjetoJsonCompacto::Entero(QLatin1StringView clave, qint64 valor)
{
    const qsizetype desde = m_valores.size();
    // Qt keeps whole numbers beyond 2^53 as doubles: those go through its writer.
    constexpr qint64 kExacto = qint64(1) << 53;
    if (valor > -kExacto && valor < kExacto) {
        char cifras[24];
        const auto fin = std::to_chars(cifras, cifras + sizeof(cifras), valor).ptr;
        m_valores.append(cifras, fin - cifras);
    } else {
        m_valores += ValorComoQt(valor);
    }
    return Agrega(clave, desde);
}

ObjetoJsonCompacto &ObjetoJsonCompacto::Logico(QLatin1StringView clave, bool valor)
{
    const qsizetype desde = m_valores.size();
    m_valores += valor ? QByteArrayView("true") : QByteArrayView("false");
    return Agrega(clave, desde);
}

ObjetoJsonCompacto &ObjetoJsonCompacto::Agrega(QLatin1StringView clave, qsizetype desde)
{
    // Kept in the order QJsonObject keeps its keys, so writing it sorts nothing.
    const auto donde = std::lower_bound(m_miembros.begin(), m_miembros.end(), clave,
                                        [](const Miembro &miembro, QLatin1StringView c) { return miembro.clave < c; });
    m_miembros.insert(donde, Miembro{clave, desde, m_valores.size() - desde});
    return *this;
}

void ObjetoJsonCompacto::EscribeEn(QByteArray *salida) const
{
    *salida += '{';
    for (qsizetype i = 0; i < m_miembros.size(); ++i) {
        const Miembro &miembro = m_miembros.at(i);
        if (i > 0)
            *salida += ',';
        *salida += '"';
        *salida += QByteArrayView(miembro.clave.data(), miembro.clave.size());
        *salida += "\":";
        *salida += QByteArrayView(m_valores.constData() + miembro.desde, miembro.largo);
    }
    *salida += '}';
}

void ObjetoJsonCompacto::Limpia()
{
    m_miembros.clear();
    m_valores.resize(0);   // clear() would give its memory back
}

QByteArray ObjetoJsonCompacto::De(const QJsonObject &objeto)
{
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact);
}
