#include "ConjuntoDatos.h"

#include "ConversionColumna.h"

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
    if (valor.isNull() && m_columnas.at(i).decimalComoTexto)
        return QVariant(m_columnas.at(i).tipo);
    return valor;
}

QVariant ConjuntoDatos::Valor(const QString &nombre) const
{
    const int i = IndiceColumna(nombre);
    return i < 0 ? QVariant() : Valor(i);
}

void ConjuntoDatos::NuevaFila()
{
    m_nueva.clear();
    m_omisiones.clear();
    m_error.clear();
}

void ConjuntoDatos::Asigna(const QString &columna, const QVariant &valor)
{
    const ColumnaTabla *real = m_esquema ? m_esquema->Busca(columna) : nullptr;
    if (!real) {
        m_omisiones << Omision{m_tabla, columna, valor.toString(), QStringLiteral("la tabla no tiene esa columna")};
        return;
    }
    const ValorConvertido convertido = ConvierteParaColumna(valor, *real);
    if (!convertido.valido) {
        m_omisiones << Omision{m_tabla, real->nombre, valor.toString(), convertido.motivo};
        return;
    }
    for (Asignacion &previa : m_nueva) {
        if (previa.columna == real) {
            previa.valor = convertido.valor;
            return;
        }
    }
    m_nueva << Asignacion{real, convertido.valor};
}

QVariant ConjuntoDatos::ValorNuevo(const QString &columna) const
{
    for (const Asignacion &asignada : m_nueva) {
        if (asignada.columna->nombre.compare(columna, Qt::CaseInsensitive) == 0)
            return asignada.valor;
    }
    return QVariant();
}

bool ConjuntoDatos::Guarda()
{
    m_error.clear();
    if (!m_esquema || !m_cnn.isOpen()) {
        m_error = QStringLiteral("No hay conexión con la base de datos.");
        return false;
    }
    QString firma;
    for (const Asignacion &asignada : m_nueva)
        firma += asignada.columna->nombre + QLatin1Char('\n');
    // The statement is prepared once for each set of columns and reused.
    if (!m_insercion || firma != m_firmaInsercion) {
        QStringList nombres;
        for (const Asignacion &asignada : m_nueva)
            nombres << EsquemaTabla::Cita(asignada.columna->nombre);
        auto insercion = std::make_unique<QSqlQuery>(m_cnn);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(EsquemaTabla::Cita(m_esquema->Tabla()), nombres.join(QLatin1Char(',')),
                                     EsquemaTabla::Marcas(m_nueva.size()));
        if (!insercion->prepare(sql)) {
            m_error = insercion->lastError().text();
            return false;
        }
        m_insercion = std::move(insercion);
        m_firmaInsercion = firma;
    }
    for (int i = 0; i < m_nueva.size(); ++i)
        m_insercion->bindValue(i, m_nueva.at(i).valor);
    if (!m_insercion->exec()) {
        m_error = m_insercion->lastError().text();
        return false;
    }
    return true;
}

void ConjuntoDatos::Cierra()
{
    if (m_consulta)
        m_consulta->finish();
    m_abierto = false;
    m_fin = true;
}
