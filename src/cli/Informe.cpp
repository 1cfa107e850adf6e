/*
 * Sends an order's words to the terminal and, when JSON was asked for, ends with one compact
 * object on standard output. Messages move to standard error in that mode, so that a script reads
 * nothing but JSON. A failure writes its own error object, so an order ends through either the
 * failure or the final result, not both.
 */
#include "Informe.h"

#include "Terminal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

namespace {
QString LineaJson(const QJsonObject &objeto)
{
    return QString::fromUtf8(QJsonDocument(objeto).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}
} // namespace

QString TextoDeTerminal(const QString &texto)
{
    QString lineas = texto;
    // The pairs go first: were lone CRs replaced before them, "a\r\nb" would get two line breaks.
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

int Informe::Termina(const QJsonObject &resultado, const QList<ListaJson> &listas) const
{
    if (!m_json)
        return int(CodigoSalida::Hecho);
    QStringList claves = resultado.keys();
    for (const ListaJson &lista : listas)
        claves << lista.clave;
    // Sorting the list names in with the object's keys lets the object be written in one pass. A
    // key belongs to either resultado or listas: one in both would be here twice and its list
    // written twice.
    std::sort(claves.begin(), claves.end());
    QByteArray salida("{");
    const auto vuelca = [&] {
        Terminal::EscribeSalida(QByteArrayView(salida));
        salida.clear();
    };
    // "clave":valor, as the compact form of a one-member object writes it.
    const auto miembro = [](const QString &clave, const QJsonValue &valor) {
        const QByteArray objeto = QJsonDocument(QJsonObject{{clave, valor}}).toJson(QJsonDocument::Compact);
        return objeto.mid(1, objeto.size() - 2);
    };
    for (qsizetype c = 0; c < claves.size(); ++c) {
        if (c > 0)
            salida += ',';
        const auto lista = std::find_if(listas.cbegin(), listas.cend(),
                                        [&](const ListaJson &l) { return l.clave == claves.at(c); });
        if (lista == listas.cend()) {
            salida += miembro(claves.at(c), resultado.value(claves.at(c)));
            continue;
        }
        QByteArray inicio = miembro(lista->clave, QJsonArray());
        // For a key "a", miembro gives "a":[] and the chop leaves "a":[ ready for the elements.
        inicio.chop(1);   // the closing bracket comes after the elements
        salida += inicio;
        for (qsizetype i = 0; i < lista->cuenta; ++i) {
            if (i > 0)
                salida += ',';
            lista->elemento(i, &salida);
            // Checked after each element, so the buffer stays near 64 KiB however long the list
            // is.
            if (salida.size() > 64 * 1024)
                vuelca();
        }
        salida += ']';
    }
    salida += "}\n";
    vuelca();
    return int(CodigoSalida::Hecho);
}
