#include "ActualizacionPorLotes.h"

#include "EsquemaTabla.h"

#include <QSet>

#include <algorithm>

namespace {
constexpr qsizetype kFilasPorSentencia = 200;   // CASE grows with the rows: longer ones cost more per row
constexpr qsizetype kFilasUnidasPorSentencia = 500;
constexpr qsizetype kMarcasPorSentencia = 30000;   // the protocol allows 65535
} // namespace

ActualizacionPorLotes::ActualizacionPorLotes(const QSqlDatabase &cnn, const QString &tabla, const QString &columnaClave,
                                             const QStringList &columnas)
    : m_cnn(cnn)
    , m_tabla(tabla)
    , m_columnaClave(columnaClave)
    , m_columnas(columnas)
{
}

bool ActualizacionPorLotes::Actualiza(const QList<QVariantList> &filas)
{
    m_error.clear();
    m_filaFallida = -1;
    if (filas.isEmpty())
        return true;
    // Once: the names, like the statements made from them, stay from call to call.
    if (m_claveCitada.isEmpty() && !CitaNombres())
        return false;
    if (!m_claveEntera)
        return Tramos(filas);
    // Joined, a row of the table takes one of the rows of its key: the first one is
    // kept here, as the CASE would have it.
    QList<QVariantList> unicas;
    QList<qsizetype> origen;
    QSet<qlonglong> vistas;
    unicas.reserve(filas.size());
    origen.reserve(filas.size());
    for (qsizetype f = 0; f < filas.size(); ++f) {
        bool esNumero = false;
        const qlonglong clave = filas.at(f).at(0).toLongLong(&esNumero);
        if (esNumero && vistas.contains(clave))
            continue;
        if (esNumero)
            vistas.insert(clave);
        unicas << filas.at(f);
        origen << f;
    }
    const bool bien = Tramos(unicas);
    if (!bien && m_filaFallida >= 0)
        m_filaFallida = origen.at(m_filaFallida);
    return bien;
}

bool ActualizacionPorLotes::Tramos(const QList<QVariantList> &filas)
{
    const qsizetype marcasPorFila = m_claveEntera ? m_columnas.size() + 1 : 2 * m_columnas.size() + 1;
    const qsizetype porSentencia = std::clamp<qsizetype>(kMarcasPorSentencia / marcasPorFila, 1,
                                                         m_claveEntera ? kFilasUnidasPorSentencia : kFilasPorSentencia);
    // Full stretches, then what is left in pieces of powers of two: a few statement
    // shapes serve every call, and each is prepared once.
    QList<qsizetype> inicios;
    for (qsizetype desde = 0; desde < filas.size();) {
        inicios << desde;
        desde += SentenciaPreparada::FilasPorPieza(filas.size() - desde, porSentencia);
    }
    // The last stretch goes first, so that an earlier row of a key has the last word.
    for (qsizetype k = inicios.size() - 1; k >= 0; --k) {
        const qsizetype hasta = k + 1 < inicios.size() ? inicios.at(k + 1) : filas.size();
        if (!Tramo(filas, inicios.at(k), hasta))
            return false;
    }
    return true;
}

bool ActualizacionPorLotes::CitaNombres()
{
    auto esquema = EsquemaTabla::De(m_cnn, m_tabla, &m_error);
    if (!esquema)
        return false;
    const auto cita = [&](const QString &nombre, QString *citado) {
        const ColumnaTabla *columna = esquema->Exige(nombre, &m_error);
        if (columna)
            *citado = EsquemaTabla::Cita(columna->nombre);
        return columna != nullptr;
    };
    QString clave;
    QStringList columnas;
    if (!cita(m_columnaClave, &clave))
        return false;
    for (const QString &nombre : m_columnas) {
        QString columna;
        if (!cita(nombre, &columna))
            return false;
        columnas << columna;
    }
    // Kept only when every name is there: the key's name marks them as known.
    m_claveEntera = esquema->Busca(m_columnaClave)->clase == ClaseColumna::Entero;
    m_tablaCitada = EsquemaTabla::Cita(esquema->Tabla());
    m_columnasCitadas = columnas;
    m_claveCitada = clave;
    return true;
}

SentenciaPreparada *ActualizacionPorLotes::Sentencia(qsizetype filas)
{
    if (auto hecha = m_sentencias.find(filas); hecha != m_sentencias.end()) {
        if (hecha->second->Vigente())
            return hecha->second.get();
        m_sentencias.clear();   // the connection was opened again since: none of them is valid
    }
    auto sentencia = std::make_unique<SentenciaPreparada>(m_cnn);
    if (!sentencia->Prepara(m_claveEntera ? SentenciaUnida(filas) : SentenciaConCasos(filas))) {
        m_falla = sentencia->Error();
        return nullptr;
    }
    return m_sentencias.emplace(filas, std::move(sentencia)).first->second.get();
}

QString ActualizacionPorLotes::SentenciaUnida(qsizetype filas) const
{
    QStringList primera(1, QStringLiteral("? AS k"));
    QStringList asignaciones;
    for (qsizetype c = 0; c < m_columnasCitadas.size(); ++c) {
        primera << QStringLiteral("? AS c%1").arg(c);
        asignaciones << QStringLiteral("t.%1 = v.c%2").arg(m_columnasCitadas.at(c)).arg(c);
    }
    QStringList selecciones(1, QStringLiteral("SELECT ") + primera.join(QLatin1Char(',')));
    selecciones += QStringList(filas - 1, QStringLiteral("SELECT ") + EsquemaTabla::Marcas(m_columnasCitadas.size() + 1));
    return QStringLiteral("UPDATE %1 t JOIN (%2) v ON t.%3 = v.k SET %4")
        .arg(m_tablaCitada, selecciones.join(QStringLiteral(" UNION ALL ")), m_claveCitada,
             asignaciones.join(QStringLiteral(", ")));
}

QString ActualizacionPorLotes::SentenciaConCasos(qsizetype filas) const
{
    // CASE takes the first WHEN that matches: the first row of a key wins.
    QStringList asignaciones;
    for (const QString &columna : std::as_const(m_columnasCitadas)) {
        QString caso = columna + QStringLiteral(" = CASE");
        for (qsizetype f = 0; f < filas; ++f)
            caso += QStringLiteral(" WHEN ") + m_claveCitada + QStringLiteral(" = ? THEN ?");
        asignaciones << caso + QStringLiteral(" ELSE ") + columna + QStringLiteral(" END");
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (%4)")
        .arg(m_tablaCitada, asignaciones.join(QStringLiteral(", ")), m_claveCitada, EsquemaTabla::Marcas(filas));
}

bool ActualizacionPorLotes::Tramo(const QList<QVariantList> &filas, qsizetype desde, qsizetype hasta)
{
    SentenciaPreparada *actualiza = Sentencia(hasta - desde);
    bool bien = actualiza != nullptr;
    if (bien) {
        int marca = 0;
        if (m_claveEntera) {
            for (qsizetype f = desde; f < hasta; ++f) {
                for (const QVariant &valor : filas.at(f))
                    actualiza->Asigna(marca++, valor);
            }
        } else {
            for (int c = 0; c < m_columnas.size(); ++c) {
                for (qsizetype f = desde; f < hasta; ++f) {
                    actualiza->Asigna(marca++, filas.at(f).at(0));
                    actualiza->Asigna(marca++, filas.at(f).at(c + 1));
                }
            }
            for (qsizetype f = desde; f < hasta; ++f)
                actualiza->Asigna(marca++, filas.at(f).at(0));
        }
        bien = actualiza->Ejecuta();
        if (!bien)
            m_falla = actualiza->Error();
    }
    if (bien)
        return true;
    if (hasta - desde == 1) {
        m_error = QStringLiteral("No se pudo actualizar %1: %2").arg(m_tabla, m_falla.text());
        m_filaFallida = desde;
        return false;
    }
    // The statement was undone as a whole: row by row tells which row is at fault.
    for (qsizetype f = hasta - 1; f >= desde; --f) {
        if (!Tramo(filas, f, f + 1))
            return false;
    }
    return true;
}

ActualizacionPorLotes &ActualizacionesGuardadas::De(const QSqlDatabase &cnn, const QString &tabla,
                                                    const QString &columnaClave, const QStringList &columnas)
{
    const QString llave = QStringList{cnn.connectionName(), tabla, columnaClave, columnas.join(QLatin1Char(','))}
                              .join(QLatin1Char('\n'));
    std::unique_ptr<ActualizacionPorLotes> &guardada = m_guardadas[llave];
    if (!guardada)
        guardada = std::make_unique<ActualizacionPorLotes>(cnn, tabla, columnaClave, columnas);
    return *guardada;
}
