/*
 * Matches the file's column names to the table's real columns, then turns each record into a row
 * ready to bind. Prepara runs first: it fills the parallel lists of columns and file positions
 * that Convierte walks for each record. A row keeps two views of its values, one with a place for
 * every matched column and a compact one without those left out. Fija changes both together, so a
 * value set later still lands in the right place.
 */
#include "TablaDestino.h"

#include "ConversionColumna.h"
#include "MarcasTransferencia.h"

#include <algorithm>

TablaDestino::TablaDestino(const QSqlDatabase &cnn, const QString &tabla, const QStringList &campos)
    : m_cnn(cnn)
    , m_tabla(tabla)
    , m_campos(campos)
{
}

bool TablaDestino::Prepara(QList<OmisionImportacion> *omitidas)
{
    m_error.clear();
    m_esquema = EsquemaTabla::De(m_cnn, m_tabla, &m_error);
    if (!m_esquema)
        return false;
    // Columns are told apart by their address in the schema, which m_esquema keeps alive for as
    // long as m_columnas points into it.
    const ColumnaTabla *clave = &m_esquema->Columna(0);
    auto omite = [&](const QString &nombre, const QString &motivo) {
        omitidas->append(OmisionImportacion{0, QString(), m_tabla, nombre, QString(), motivo});
    };
    for (int i = 0; i < m_campos.size(); ++i) {
        const ColumnaTabla *columna = m_esquema->Busca(m_campos.at(i));
        if (!columna)
            omite(m_campos.at(i), QStringLiteral("la tabla no tiene esa columna; sus valores no se guardaron"));
        else if (columna == clave)
            omite(m_campos.at(i), QStringLiteral("esa columna no se toma del archivo"));
        else if (m_columnas.contains(columna))
            omite(m_campos.at(i), QStringLiteral("la columna está repetida en el archivo; se guardó el primer valor"));
        else {
            m_columnas << columna;
            m_posiciones << i;
        }
    }
    return true;
}

QVariantList FilaDestino::Guardados() const
{
    QVariantList guardados = valores;
    // Goes from the last position to the first, as each removal shifts the ones after it: with
    // omitidas {1, 3}, four values lose place 3, then 1, and leave places 0 and 2. This needs
    // omitidas in ascending order.
    for (qsizetype i = omitidas.size() - 1; i >= 0; --i)
        guardados.removeAt(omitidas.at(i));
    return guardados;
}

void FilaDestino::Fija(int c, const QVariant &valor)
{
    // The compact list lacks the columns left out before c: with omitidas {1, 3}, column 3 has one
    // before it and goes to place 2.
    const qsizetype antes = std::count_if(omitidas.cbegin(), omitidas.cend(), [c](int o) { return o < c; });
    const qsizetype posicion = c - antes;   // among the values stored
    const ValorEnlazable enlazado = ValorEnlazable::De(valor, &enlazable.bytes);
    valores[c] = valor;
    if (const qsizetype omitida = omitidas.indexOf(c); omitida >= 0) {
        omitidas.removeAt(omitida);
        enlazable.valores.insert(posicion, enlazado);
    } else {
        enlazable.valores[posicion] = enlazado;
    }
}

namespace {
// True for blank text, spaces included, in a number, date or time column. Text and byte columns
// give false, so an empty text goes on to be converted as a value.
bool TomaSuPredeterminado(const QString &texto, const ColumnaTabla &columna)
{
    switch (columna.clase) {
    case ClaseColumna::Entero:
    case ClaseColumna::Decimal:
    case ClaseColumna::Flotante:
    case ClaseColumna::Fecha:
    case ClaseColumna::FechaHora:
    case ClaseColumna::Hora:
        return texto.trimmed().isEmpty();
    case ClaseColumna::Texto:
    case ClaseColumna::Bytes:
    case ClaseColumna::Otra:
        break;
    }
    return false;
}
} // namespace

FilaDestino TablaDestino::Convierte(const QStringList &valores, bool acentosAComillas,
                                    QList<OmisionImportacion> *omitidas) const
{
    FilaDestino fila;
    fila.valores.reserve(m_columnas.size());
    fila.enlazable.valores.reserve(m_columnas.size());
    // Room for the row's texts at once, as most are stored as the file has them:
    // the block is not grown again for each.
    qsizetype letras = 0;
    for (const int posicion : m_posiciones)
        letras += posicion < valores.size() ? valores.at(posicion).size() : 0;
    fila.enlazable.bytes.reserve(letras + 4 * m_columnas.size());
    for (int c = 0; c < m_columnas.size(); ++c) {
        // A record shorter than the column list gives an empty text here instead of failing.
        QString texto = valores.value(m_posiciones.at(c));
        if (acentosAComillas)
            texto.replace(Transferencia::kAcentoComillas, QLatin1Char('"'));
        // An empty item holds no number, date or time: the column's own default applies.
        if (TomaSuPredeterminado(texto, *m_columnas.at(c))) {
            fila.omitidas << c;
            // The empty placeholder keeps valores aligned with m_columnas; nothing is reported for
            // a blank.
            fila.valores << QVariant();
            continue;
        }
        ValorConvertido convertido = ConvierteValor(texto, c);
        if (!convertido.valido) {
            fila.omitidas << c;
            // Row 0 and an empty sale are for the caller to fill in, since only the table is known
            // here.
            omitidas->append(OmisionImportacion{0, QString(), m_tabla, m_columnas.at(c)->nombre, texto,
                                                convertido.motivo});
        } else {
            fila.enlazable.Agrega(convertido.valor);
        }
        fila.valores << convertido.valor;
    }
    return fila;
}

ValorConvertido TablaDestino::ConvierteValor(const QVariant &valor, int c) const
{
    return ConvierteParaColumna(valor, *m_columnas.at(c), m_region);
}
