#include "LecturaParalela.h"

#include "BasesDD.h"
#include "EsquemaTabla.h"

#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <system_error>

namespace {

// Creating and removing a connection touch state of the whole program that
// nothing guards: the driver counts its connections in a plain counter.
std::mutex &EstadoComun()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

LecturaParalela::LecturaParalela(const QSqlDatabase &cnn, const QList<ListaColumnas> &listas,
                                 const QList<ClaveVenta> &ventas, const QList<LoteVentas> &lotes,
                                 const QLocale &region)
    : m_cnn(cnn)
    , m_listas(listas)
    , m_ventas(ventas)
    , m_lotes(lotes)
    , m_region(region)
    , m_limite(lotes.size())
    , m_listos(size_t(lotes.size()))
{
}

LecturaParalela::~LecturaParalela()
{
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        m_alto = true;
    }
    m_cambio.notify_all();
    for (std::thread &hilo : m_hilos)
        hilo.join();
}

void LecturaParalela::Inicia(int hilos)
{
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        m_adelanto = 2 * qsizetype(hilos);
        for (int i = 0; i < hilos; ++i) {
            try {
                m_hilos.emplace_back(&LecturaParalela::Trabaja, this);
            } catch (const std::system_error &) {
                break;   // no more threads to be had: the ones started do the work
            }
        }
        m_esperados = qsizetype(m_hilos.size());
    }
    std::unique_lock<std::mutex> cerrojo(m_mutex);
    m_cambio.notify_all();
    m_cambio.wait(cerrojo, [this] { return m_conocidos == m_esperados; });
    if (m_abiertos > 0)
        return;
    // No connection could be cloned: the threads leave, the batches are read here.
    cerrojo.unlock();
    for (std::thread &hilo : m_hilos)
        hilo.join();
    m_hilos.clear();
    m_propio = std::make_unique<LectorLotes>(m_cnn, m_listas, m_region);
}

LoteEscrito LecturaParalela::Siguiente()
{
    if (m_propio)
        return m_propio->Lee(m_lotes.at(m_entregados++), m_ventas);
    std::unique_lock<std::mutex> cerrojo(m_mutex);
    m_cambio.wait(cerrojo, [this] { return m_listos[size_t(m_entregados)].has_value(); });
    LoteEscrito lote = std::move(*m_listos[size_t(m_entregados)]);
    m_listos[size_t(m_entregados)].reset();
    ++m_entregados;
    cerrojo.unlock();
    m_cambio.notify_all();
    return lote;
}

// Learned before the first batch: a table that cannot be read refuses the connection.
bool LecturaParalela::AprendeTablas(const QSqlDatabase &cnn) const
{
    for (const ListaColumnas &lista : m_listas) {
        if (!EsquemaTabla::De(cnn, lista.tabla))
            return false;
    }
    return true;
}

void LecturaParalela::Trabaja()
{
    const QString nombre = QStringLiteral("exportacion_") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase cnn;
    {
        std::lock_guard<std::mutex> comun(EstadoComun());
        // By name: the caller's connection object belongs to the caller's thread.
        cnn = QSqlDatabase::cloneDatabase(m_cnn.connectionName(), nombre);
    }
    // The settings the program gives every connection it opens.
    const bool abierta = cnn.open() && QSqlQuery(cnn).exec(QStringLiteral("SET NAMES utf8mb4")) && AprendeTablas(cnn);
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        ++m_conocidos;
        if (abierta)
            ++m_abiertos;
    }
    m_cambio.notify_all();
    if (abierta)
        LeeLotes(cnn);
    std::lock_guard<std::mutex> comun(EstadoComun());
    BasesDD::CierraBdD(cnn);
}

void LecturaParalela::LeeLotes(const QSqlDatabase &cnn)
{
    LectorLotes lector(cnn, m_listas, m_region);
    for (;;) {
        qsizetype i = 0;
        {
            std::unique_lock<std::mutex> cerrojo(m_mutex);
            m_cambio.wait(cerrojo, [this] {
                return m_alto || m_repartidos >= m_limite || m_repartidos < m_entregados + m_adelanto;
            });
            if (m_alto || m_repartidos >= m_limite)
                return;
            i = m_repartidos++;
        }
        LoteEscrito lote = lector.Lee(m_lotes.at(i), m_ventas);
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            if (!lote.error.isEmpty())
                m_limite = std::min(m_limite, i + 1);
            m_listos[size_t(i)] = std::move(lote);
        }
        m_cambio.notify_all();
    }
}
