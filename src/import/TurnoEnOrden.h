#pragma once
// Threads that finish their share of the work in any order take turns in the order
// of their shares: the part that has to see the records as the file has them runs
// for one share at a time, the first share first.
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TurnoEnOrden
{
public:
    // Waits until share `numero` (0 for the first) has its turn. False once stopped.
    bool Espera(std::uint64_t numero)
    {
        std::unique_lock candado(m_candado);
        m_cambio.wait(candado, [&] { return m_detenido || m_turno == numero; });
        return !m_detenido;
    }

    // The turn goes to the next share.
    void Pasa()
    {
        std::lock_guard candado(m_candado);
        ++m_turno;
        m_cambio.notify_all();
    }

    // No turn comes any more: every wait ends.
    void Detiene()
    {
        std::lock_guard candado(m_candado);
        m_detenido = true;
        m_cambio.notify_all();
    }

private:
    std::mutex m_candado;
    std::condition_variable m_cambio;
    std::uint64_t m_turno = 0;
    bool m_detenido = false;
};
