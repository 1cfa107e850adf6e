/*
 * Splits the bytes of an INI text into lines once, then looks up values and builds changed copies
 * from those lines. The constructor settles the mark and the encoding first, because Analiza
 * decodes names with them. Each line keeps its raw bytes beside the decoded name and the offsets
 * of its value, so an edit can leave the rest as it was. Valor and ConValor both go through Busca
 * and so agree on which line is meant. ConValor leaves the object unchanged: a second edit on top
 * of the first needs an ArchivoIni made from the first one's result.
 */
#include "ArchivoIni.h"

#include "Cp1252.h"

#include <QStringDecoder>

namespace {
const QByteArray bomUtf8("\xEF\xBB\xBF");

// Plain ASCII passes as well, so such a file counts as UTF-8 and can take any character later.
bool EsUtf8Valido(const QByteArray &bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador(bytes);   // decodes only when converted
    return !decodificador.hasError();
}

bool EsBlanco(char c)
{
    return c == ' ' || c == '\t';
}

bool MismoNombre(const QString &a, const QString &b)
{
    // Only `b`, the caller's name, needs trimming: Analiza has already trimmed `a`.
    return a.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}
} // namespace

ArchivoIni::ArchivoIni(const QByteArray &bytes)
{
    const QByteArray texto = bytes.startsWith(bomUtf8) ? bytes.mid(bomUtf8.size()) : bytes;
    m_bom = bytes.left(bytes.size() - texto.size());
    // A mark settles the encoding without looking at the rest of the bytes.
    m_utf8 = !m_bom.isEmpty() || EsUtf8Valido(texto);
    for (qsizetype inicio = 0; inicio < texto.size();) {
        const qsizetype fin = texto.indexOf('\n', inicio);
        // The line end stays with its line, and a last line without one is kept too, so the lines
        // joined give back the same bytes.
        const qsizetype siguiente = fin < 0 ? texto.size() : fin + 1;
        m_lineas << Analiza(texto.mid(inicio, siguiente - inicio));
        inicio = siguiente;
    }
}

ArchivoIni::Linea ArchivoIni::Analiza(const QByteArray &bytes) const
{
    Linea linea;
    linea.bytes = bytes;
    qsizetype fin = bytes.size();
    while (fin > 0 && (bytes.at(fin - 1) == '\n' || bytes.at(fin - 1) == '\r'))
        --fin;
    // Cut only at the end: offsets found in it are also good in linea.bytes.
    const QByteArray cuerpo = bytes.left(fin);
    const QByteArray recortado = cuerpo.trimmed();
    if (recortado.startsWith(';') || recortado.startsWith('#'))
        return linea;
    if (recortado.startsWith('[') && recortado.endsWith(']')) {
        linea.seccion = Decodifica(recortado.mid(1, recortado.size() - 2)).trimmed();
        return linea;
    }
    // The first sign splits the line: in "A=b=c" the key is A and the value "b=c".
    const qsizetype igual = cuerpo.indexOf('=');
    if (igual < 0)
        return linea;
    const QString clave = Decodifica(cuerpo.left(igual)).trimmed();
    if (clave.isEmpty())
        return linea;
    linea.clave = clave;
    // In "Puerto = 3306 \r\n" the sign is at 7, so the value starts at 9 and ends before 13. When
    // nothing but blanks follows the sign, both offsets meet at the end of the body.
    linea.inicioValor = igual + 1;
    while (linea.inicioValor < fin && EsBlanco(cuerpo.at(linea.inicioValor)))
        ++linea.inicioValor;
    linea.finValor = fin;
    while (linea.finValor > linea.inicioValor && EsBlanco(cuerpo.at(linea.finValor - 1)))
        --linea.finValor;
    return linea;
}

ArchivoIni::Posicion ArchivoIni::Busca(const QString &seccion, const QString &clave) const
{
    Posicion posicion;
    for (qsizetype i = 0; i < m_lineas.size(); ++i) {
        const Linea &linea = m_lineas.at(i);
        if (!linea.seccion.isNull()) {
            // A later section of the same name is not read, as Windows does not read it.
            if (posicion.seccion >= 0)
                break;
            if (MismoNombre(linea.seccion, seccion))
                posicion.seccion = posicion.ultima = i;
            continue;
        }
        if (posicion.seccion < 0 || linea.clave.isNull())
            continue;
        // Moves on with each key line, even after the key is found, so that a new key goes after
        // the last one and before any blank lines or comments that close the section.
        posicion.ultima = i;
        if (posicion.clave < 0 && MismoNombre(linea.clave, clave))
            posicion.clave = i;
    }
    return posicion;
}

QString ArchivoIni::Valor(const QString &seccion, const QString &clave) const
{
    const Posicion posicion = Busca(seccion, clave);
    if (posicion.clave < 0)
        return QString();
    const Linea &linea = m_lineas.at(posicion.clave);
    return Decodifica(linea.bytes.mid(linea.inicioValor, linea.finValor - linea.inicioValor));
}

bool ArchivoIni::ConValor(const QString &seccion, const QString &clave, const QString &valor, QByteArray *bytes) const
{
    QByteArray nuevoValor;
    if (!Codifica(valor, &nuevoValor))
        return false;
    QList<QByteArray> lineas;
    for (const Linea &linea : m_lineas)
        lineas << linea.bytes;
    const QByteArray fin = FinDeLinea();
    // A last line without an end would run together with whatever is added after it.
    auto TerminaLinea = [&lineas, &fin](qsizetype i) {
        if (!lineas.at(i).endsWith('\n'))
            lineas[i] += fin;
    };

    const Posicion posicion = Busca(seccion, clave);
    if (posicion.clave >= 0) {
        const Linea &linea = m_lineas.at(posicion.clave);
        // Only the bytes between the two offsets are exchanged: the blanks around the value and
        // the line end stay.
        lineas[posicion.clave] = linea.bytes.left(linea.inicioValor) + nuevoValor + linea.bytes.mid(linea.finValor);
    } else {
        QByteArray lineaClave;
        if (!Codifica(clave, &lineaClave))
            return false;
        lineaClave += '=' + nuevoValor + fin;
        if (posicion.seccion >= 0) {
            TerminaLinea(posicion.ultima);
            lineas.insert(posicion.ultima + 1, lineaClave);
        } else {
            // Codifica appends, so the bracket already here is kept.
            QByteArray lineaSeccion("[");
            if (!Codifica(seccion, &lineaSeccion))
                return false;
            lineaSeccion += ']' + fin;
            if (!lineas.isEmpty()) {
                TerminaLinea(lineas.size() - 1);
                // A blank line sets the new section apart; an empty file needs none.
                lineas << fin;
            }
            lineas << lineaSeccion << lineaClave;
        }
    }
    *bytes = m_bom + lineas.join();
    return true;
}

QString ArchivoIni::Decodifica(const QByteArray &bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : Cp1252::Decodifica(bytes);
}

bool ArchivoIni::Codifica(const QString &texto, QByteArray *bytes) const
{
    if (m_utf8) {
        bytes->append(texto.toUtf8());
        return true;
    }
    return Cp1252::Codifica(texto, bytes);
}

QByteArray ArchivoIni::FinDeLinea() const
{
    // The first line that has an end decides for the lines added, also in a file with mixed ends.
    // "\r\n" is tested first because it ends in '\n' too. Without any line end, the platform's own
    // is used.
    for (const Linea &linea : m_lineas) {
        if (linea.bytes.endsWith("\r\n"))
            return QByteArrayLiteral("\r\n");
        if (linea.bytes.endsWith('\n'))
            return QByteArrayLiteral("\n");
    }
#if defined(Q_OS_WIN)
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}
