/*
 * Walks a query's rows forward and hands out the current one by index or by name; the open and end
 * flags gate every read, so values after the last row are invalid.
 */
#include "ConjuntoDatos.h"

#include <QSqlError>

void ConjuntoDatos::FijaColumnas(const QSqlRecord &registro, const QList<bool> &decimales)
{
    m_columnas.clear();
    m_columnas.reserve(registro.count());
    for (int i = 0; i < registro.count(); ++i) {
        const QSqlField campo = registro.field(i);
        const bool decimal = decimales.value(i, false);
        m_columnas << ColumnaSeleccion{campo.name(), decimal ? QMetaType(QMetaType::Double) : campo.metaType(), decimal};
    }
}

int ConjuntoDatos::IndiceColumna(const QString &nombre) const
{
    for (int i = 0; i < int(m_columnas.size()); ++i) {
        if (m_columnas.at(i).nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ConjuntoDatos::Siguiente()
{
    if (!m_abierto || m_fin)
        return false;
    // False may mean the end or a failed read; only the latter sets m_error.
    m_fin = !m_consulta->next();
    if (m_fin && m_consulta->lastError().isValid())
        m_error = m_consulta->lastError().text();
    return !m_fin;
}

QVariant ConjuntoDatos::Valor(int i) const
{
    if (!m_abierto || m_fin)
        return QVariant();
    QVariant valor = m_consulta->value(i);
    // A null decimal, selected as text, is returned as a null double, the type its column reports.
    if (valor.isNull() && m_columnas.at(i).decimalComoTexto)
        return QVariant(m_columnas.at(i).tipo);
    return valor;
}

QVariant ConjuntoDatos::Valor(const QString &nombre) const
{
    const int i = IndiceColumna(nombre);
    return i < 0 ? QVariant() : Valor(i);
}

void ConjuntoDatos::Cierra()
{
    // finish() frees the result but keeps the statement prepared.
    if (m_consulta)
        m_consulta->finish();
    m_abierto = false;
    m_fin = true;
}
