#include "LecturaEncabezados.h"

#include "EsquemaTabla.h"

#include <QSet>
#include <limits>

LecturaEncabezados::LecturaEncabezados(const QStringList &columnas)
    : m_columnas(columnas)
{
}

bool LecturaEncabezados::Lee(const QSqlDatabase &cnn, const QString &tabla, const QVariantList &ids,
                             QHash<qint32, QVariantList> *filas, QString *error)
{
    filas->clear();
    if (ids.isEmpty())
        return true;
    const std::shared_ptr<const EsquemaTabla> esquema = EsquemaTabla::De(cnn, tabla, error);
    if (!esquema)
        return false;
    // "Id" first, then the columns the table has; each asked-for column's place in the selection.
    QStringList seleccion{QStringLiteral("`Id`")};
    QList<int> posiciones;
    posiciones.reserve(m_columnas.size());
    for (const QString &nombre : std::as_const(m_columnas)) {
        const ColumnaTabla *columna = esquema->Busca(nombre);
        posiciones << (columna ? int(seleccion.size()) : -1);
        if (columna)
            seleccion << EsquemaTabla::Cita(columna->nombre);
    }
    // A lot's headers were stored one after another: their keys are read as one range
    // of the index where they lie close together, instead of a lookup for each.
    QSet<qint32> pedidos;
    qint64 menor = std::numeric_limits<qint64>::max(), mayor = std::numeric_limits<qint64>::min();
    for (const QVariant &id : ids) {
        pedidos.insert(id.toInt());
        menor = qMin(menor, id.toLongLong());
        mayor = qMax(mayor, id.toLongLong());
    }
    const bool tramo = mayor - menor < 2 * qint64(ids.size());
    ConjuntoDatos &rs = m_conjuntos[tabla];
    const QString fuente = tramo ? tabla + QStringLiteral(" where Id BETWEEN ? AND ?")
                                 : tabla + QStringLiteral(" where Id IN (%1)").arg(EsquemaTabla::Marcas(ids.size()));
    if (!m_bases.AbrirTabla(rs, cnn, fuente, tramo ? QVariantList{menor, mayor} : ids, seleccion.join(QLatin1Char(',')))) {
        *error = m_bases.Error();
        return error->isEmpty();   // none of them is there any more
    }
    filas->reserve(ids.size());
    do {
        if (tramo && !pedidos.contains(rs.Valor(0).toInt()))
            continue;
        QVariantList valores;
        valores.reserve(posiciones.size());
        for (const int posicion : std::as_const(posiciones))
            valores << (posicion >= 0 ? rs.Valor(posicion) : QVariant());
        filas->insert(rs.Valor(0).toInt(), valores);
    } while (rs.Siguiente());
    *error = rs.Error();
    BasesDD::CierraTabla(rs);
    return error->isEmpty();
}
