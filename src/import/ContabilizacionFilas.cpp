#include "ContabilizacionFilas.h"

#include "ConversionColumna.h"

#include <limits>

FilasPorGuardar::FilasPorGuardar(const QSqlDatabase &cnn, const QString &tabla, const QStringList &columnas)
    : m_cnn(cnn)
    , m_tabla(tabla)
{
    m_esquema = EsquemaTabla::De(cnn, tabla, &m_errorColumnas);
    for (const QString &nombre : columnas) {
        const ColumnaTabla *columna = m_esquema ? m_esquema->Exige(nombre, &m_errorColumnas) : nullptr;
        m_columnas << columna;
        Rango directo = columna ? RangoDirecto<qint32>(*columna) : Rango();
        if (columna && directo.minimo > directo.maximo)
            directo = RangoDirecto<qint16>(*columna);
        m_enterosDirectos << directo;
    }
}

template<typename Entero>
FilasPorGuardar::Rango FilasPorGuardar::RangoDirecto(const ColumnaTabla &columna)
{
    const Rango todos{std::numeric_limits<Entero>::min(), std::numeric_limits<Entero>::max()};
    if (columna.clase != ClaseColumna::Entero)
        return Rango();
    for (const qlonglong extremo : {todos.minimo, todos.maximo}) {
        const ValorConvertido convertido = ConvierteParaColumna(QVariant::fromValue(Entero(extremo)), columna);
        if (!convertido.valido || convertido.valor.typeId() != QMetaType::LongLong
            || convertido.valor.toLongLong() != extremo)
            return Rango();
    }
    return todos;
}

ValorConvertido FilasPorGuardar::Convierte(int i, const QVariant &valor) const
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::Int || tipo == QMetaType::Short || tipo == QMetaType::LongLong) {
        const qlonglong numero = valor.toLongLong();
        const Rango &directo = m_enterosDirectos.at(i);
        if (numero >= directo.minimo && numero <= directo.maximo)
            return ValorConvertido{true, QVariant(numero), QString()};
    }
    return ConvierteParaColumna(valor, *m_columnas.at(i));
}

QVariant FilasPorGuardar::ComoLoGuarda(int i, const QVariant &valor) const
{
    if (!m_columnas.at(i))
        return valor;
    const ValorConvertido convertido = Convierte(i, valor);
    return convertido.valido ? convertido.valor : valor;
}

bool FilasPorGuardar::Agrega(QVariantList valores, const QString &dueno, const QString &que, QString *error)
{
    const auto falla = [&](const QString &motivo) {
        *error = QStringLiteral("No se pudo contabilizar %1. No se puede guardar %2 en %3: %4").arg(dueno, que, m_tabla, motivo);
        return false;
    };
    if (!m_errorColumnas.isEmpty())
        return falla(m_errorColumnas);
    // Each value is replaced by its converted form in place.
    for (int i = 0; i < valores.size(); ++i) {
        ValorConvertido convertido = Convierte(i, valores.at(i));
        if (!convertido.valido)
            return falla(QStringLiteral("%1 = \"%2\": %3.").arg(m_columnas.at(i)->nombre, valores.at(i).toString(), convertido.motivo));
        valores[i] = std::move(convertido.valor);
    }
    m_filas << std::move(valores);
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
