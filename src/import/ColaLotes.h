#pragma once
// The hand-over of batches from the reading thread to the storing one: the reader
// waits when enough batches wait already, so memory stays flat for any file; either
// side can close it and the other stops waiting.
#include "LoteImportacion.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

class ColaLotes
{
public:
    explicit ColaLotes(std::size_t capacidad) : m_capacidad(capacidad) {}

    // False when the storing side closed it: the batch is dropped. The batches stored
    // since the last call are freed here, on the reading thread.
    bool Pon(LoteImportacion &&lote)
    {
        std::deque<LoteImportacion> guardados;   // destroyed after the lock is let go
        std::unique_lock candado(m_candado);
        guardados.swap(m_guardados);
        m_hayLugar.wait(candado, [this] { return m_cerrada || m_lotes.size() < m_capacidad; });
        if (m_cerrada)
            return false;
        m_lotes.push_back(std::move(lote));
        m_hayLote.notify_one();
        return true;
    }

    // A batch stored: its memory goes back from the reading thread, which has time for it.
    void Devuelve(LoteImportacion &&lote)
    {
        std::lock_guard candado(m_candado);
        m_guardados.push_back(std::move(lote));
    }

    // The next batch; none once the queue is closed and empty.
    std::optional<LoteImportacion> Saca()
    {
        std::unique_lock candado(m_candado);
        m_hayLote.wait(candado, [this] { return m_cerrada || !m_lotes.empty(); });
        if (m_lotes.empty())
            return std::nullopt;
        LoteImportacion lote = std::move(m_lotes.front());
        m_lotes.pop_front();
        m_hayLugar.notify_one();
        return lote;
    }

    void Cierra()
    {
        std::lock_guard candado(m_candado);
        m_cerrada = true;
        m_hayLote.notify_all();
        m_hayLugar.notify_all();
    }

private:
    const std::size_t m_capacidad;
    std::mutex m_candado;
    std::condition_variable m_hayLote;
    std::condition_variable m_hayLugar;
    std::deque<LoteImportacion> m_lotes;
    std::deque<LoteImportacion> m_guardados;
    bool m_cerrada = false;
};
