/*
 * Objects queue up under a mutex, and a single worker thread destroys them in the order given.
 */
#include "LiberacionAparte.h"

LiberacionAparte::~LiberacionAparte()
{
    {
        const std::lock_guard candado(m_candado);
        m_termina = true;
    }
    m_hayAlgo.notify_one();
    // No thread exists if nothing was ever given.
    if (m_hilo.joinable())
        m_hilo.join();
}

void LiberacionAparte::Pon(std::shared_ptr<void> objeto)
{
    {
        const std::lock_guard candado(m_candado);
        m_pendientes.push_back(std::move(objeto));
        if (!m_hilo.joinable())
            m_hilo = std::thread([this] { Trabaja(); });
    }
    m_hayAlgo.notify_one();
}

void LiberacionAparte::Trabaja()
{
    std::unique_lock candado(m_candado);
    for (;;) {
        m_hayAlgo.wait(candado, [this] { return m_termina || !m_pendientes.empty(); });
        // The wait ended with nothing queued, so m_termina is set; objects still queued go first.
        if (m_pendientes.empty())
            return;
        std::shared_ptr<void> objeto = std::move(m_pendientes.front());
        m_pendientes.pop_front();
        // Freed outside the lock, so that the next one can be given meanwhile.
        candado.unlock();
        // Left to the end of the iteration, the destruction would run with the lock held again.
        objeto.reset();
        candado.lock();
    }
}
