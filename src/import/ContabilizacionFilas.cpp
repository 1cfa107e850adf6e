#include "ContabilizacionFilas.h"

#include "ConversionColumna.h"

FilasPorGuardar::FilasPorGuardar(const QSqlDatabase &cnn, const QString &tabla, const QStringList &columnas)
    : m_cnn(cnn)
    , m_tabla(tabla)
{
    m_esquema = EsquemaTabla::De(cnn, tabla, &m_errorColumnas);
    for (const QString &nombre : columnas) {
        m_columnas << (m_esquema ? m_esquema->Exige(nombre, &m_errorColumnas) : nullptr);
    }
}

QVariant FilasPorGuardar::ComoLoGuarda(int i, const QVariant &valor) const
{
    if (!m_columnas.at(i))
        return valor;
    const ValorConvertido convertido = ConvierteParaColumna(valor, *m_columnas.at(i));
    return convertido.valido ? convertido.valor : valor;
}

bool FilasPorGuardar::Agrega(const QVariantList &valores, const QString &dueno, const QString &que, QString *error)
{
    const auto falla = [&](const QString &motivo) {
        *error = QStringLiteral("No se pudo contabilizar %1. No se puede guardar %2 en %3: %4").arg(dueno, que, m_tabla, motivo);
        return false;
    };
    if (!m_errorColumnas.isEmpty())
        return falla(m_errorColumnas);
    QVariantList fila;
    fila.reserve(valores.size());
    for (int i = 0; i < valores.size(); ++i) {
        const ValorConvertido convertido = ConvierteParaColumna(valores.at(i), *m_columnas.at(i));
        if (!convertido.valido)
            return falla(QStringLiteral("%1 = \"%2\": %3.").arg(m_columnas.at(i)->nombre, valores.at(i).toString(), convertido.motivo));
        fila << convertido.valor;
    }
    m_filas << fila;
    m_duenos << dueno;
    m_que << que;
    return true;
}

bool FilasPorGuardar::Guarda(const LimitesServidor &limites, QString *error)
{
    if (m_filas.isEmpty())
        return true;
    if (!m_insercion)
        m_insercion = std::make_unique<InsercionFilas>(m_cnn, m_esquema->Tabla(), limites);
    QList<const QVariantList *> filas;
    filas.reserve(m_filas.size());
    for (const QVariantList &fila : m_filas)
        filas << &fila;
    QStringList rechazos;
    bool guardadas = m_insercion->Inserta(m_columnas, filas, nullptr, &rechazos);
    if (!guardadas)
        *error = m_insercion->Error();
    for (qsizetype i = 0; guardadas && i < rechazos.size(); ++i) {
        if (!rechazos.at(i).isEmpty()) {
            *error = QStringLiteral("No se pudo contabilizar %1. No se pudo guardar %2 en %3: %4")
                         .arg(m_duenos.at(i), m_que.at(i), m_tabla, rechazos.at(i));
            guardadas = false;
        }
    }
    Descarta();
    return guardadas;
}

void FilasPorGuardar::Descarta()
{
    m_filas.clear();
    m_duenos.clear();
    m_que.clear();
}
