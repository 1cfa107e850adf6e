#include "InsercionFilas.h"

#include "FallasServidor.h"

#include <QSqlError>
#include <algorithm>

namespace {
constexpr qsizetype kFilasPorSentencia = 250;
constexpr qsizetype kMarcasPorSentencia = 30000;   // the protocol allows 65535
// Short stretches go in pieces of powers of two (SentenciaPreparada::FilasPorPieza):
// a few shapes serve every batch, and preparing one costs more than running it.
constexpr qsizetype kSentenciasGuardadas = 12;

qint64 Tamano(const QVariantList &fila)
{
    qint64 bytes = 0;
    for (const QVariant &valor : fila) {
        bytes += 16;
        if (valor.typeId() == QMetaType::QString)
            bytes += 3 * static_cast<const QString *>(valor.constData())->size();
        else if (valor.typeId() == QMetaType::QByteArray)
            bytes += static_cast<const QByteArray *>(valor.constData())->size();
    }
    return bytes;
}
} // namespace

bool LimitesServidor::Lee(const QSqlDatabase &cnn, LimitesServidor *limites, QString *error)
{
    QSqlQuery consulta(cnn);
    if (!consulta.exec(QStringLiteral(
            "SELECT @@innodb_autoinc_lock_mode, @@auto_increment_increment, @@max_allowed_packet"))
        || !consulta.next()) {
        *error = MotivoFalla(consulta.lastError());
        return false;
    }
    const int modo = consulta.value(0).toInt();
    limites->clavesSeguidas = modo == 0 || modo == 1;
    limites->incremento = std::max<qint64>(1, consulta.value(1).toLongLong());
    // Half the packet, for the statement's own text and the protocol's overhead.
    limites->maxBytes = std::max<qint64>(64 * 1024, consulta.value(2).toLongLong() / 2);
    return true;
}

InsercionFilas::InsercionFilas(const QSqlDatabase &cnn, const QString &tabla, const LimitesServidor &limites)
    : m_cnn(cnn)
    , m_tabla(tabla)
    , m_limites(limites)
{
}

bool InsercionFilas::Inserta(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                             QList<qint64> *ids, QStringList *rechazos)
{
    m_error.clear();
    *rechazos = QStringList(filas.size(), QString());
    if (ids)
        *ids = QList<qint64>(filas.size(), 0);
    const qsizetype porSentencia = (ids && !m_limites.clavesSeguidas)
                                       ? 1
                                       : std::clamp<qsizetype>(kMarcasPorSentencia / std::max<qsizetype>(1, columnas.size()),
                                                               1, kFilasPorSentencia);
    qsizetype desde = 0;
    while (desde < filas.size()) {
        qsizetype hasta = desde;
        qint64 bytes = 0;
        while (hasta < filas.size() && hasta - desde < porSentencia) {
            const qint64 fila = Tamano(*filas.at(hasta));
            if (hasta > desde && bytes + fila > m_limites.maxBytes)
                break;
            bytes += fila;
            ++hasta;
        }
        hasta = desde + SentenciaPreparada::FilasPorPieza(hasta - desde, porSentencia);
        if (!InsertaTramo(columnas, filas, desde, hasta, ids, rechazos))
            return false;
        desde = hasta;
    }
    return true;
}

bool InsercionFilas::InsertaTramo(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                                  qsizetype desde, qsizetype hasta, QList<qint64> *ids, QStringList *rechazos)
{
    QSqlError falla;
    SentenciaPreparada *sentencia = Sentencia(columnas, hasta - desde, &falla);
    if (sentencia) {
        int marca = 0;
        for (qsizetype f = desde; f < hasta; ++f) {
            for (const QVariant &valor : *filas.at(f))
                sentencia->Asigna(marca++, valor);
        }
        if (sentencia->Ejecuta()) {
            if (ids) {
                const qint64 primera = sentencia->UltimoId();
                for (qsizetype f = desde; f < hasta; ++f)
                    (*ids)[f] = primera + (f - desde) * m_limites.incremento;
            }
            return true;
        }
        falla = sentencia->Error();
    }
    if (EsFallaFatal(falla, m_cnn)) {
        m_error = QStringLiteral("No se pudo guardar en la tabla %1: %2").arg(m_tabla, MotivoFalla(falla));
        return false;
    }
    if (hasta - desde == 1) {
        (*rechazos)[desde] = MotivoFalla(falla);
        return true;
    }
    for (qsizetype f = desde; f < hasta; ++f) {
        if (!InsertaTramo(columnas, filas, f, f + 1, ids, rechazos))
            return false;
    }
    return true;
}

SentenciaPreparada *InsercionFilas::Sentencia(const QList<const ColumnaTabla *> &columnas, qsizetype filas, QSqlError *falla)
{
    QStringList nombres;
    for (const ColumnaTabla *columna : columnas)
        nombres << EsquemaTabla::Cita(columna->nombre);
    const QString llave = nombres.join(QLatin1Char(',')) + QLatin1Char('#') + QString::number(filas);
    if (auto guardada = m_sentencias.value(llave))
        return guardada.get();
    QString marcas = QStringLiteral("(") + EsquemaTabla::Marcas(columnas.size())
                     + QStringLiteral(")");
    QString valores;
    valores.reserve((marcas.size() + 1) * filas);
    for (qsizetype f = 0; f < filas; ++f) {
        if (f)
            valores += QLatin1Char(',');
        valores += marcas;
    }
    auto sentencia = std::make_shared<SentenciaPreparada>(m_cnn);
    if (!sentencia->Prepara(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(EsquemaTabla::Cita(m_tabla), nombres.join(QLatin1Char(',')), valores))) {
        *falla = sentencia->Error();
        return nullptr;
    }
    if (m_sentencias.size() >= kSentenciasGuardadas)
        m_sentencias.clear();
    m_sentencias.insert(llave, sentencia);
    return sentencia.get();
}
