#pragma once
// The hand-over of work between threads of the import: the side that puts waits
// when enough items wait already, so memory stays flat for any file; either side can
// close it and the other stops waiting. Items used up go back to the side that put
// them, which frees or reuses them when it has time for it.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

template <typename T>
class ColaAcotada
{
public:
    explicit ColaAcotada(std::size_t capacidad) : m_capacidad(capacidad) {}

    // False when the queue is closed: the item is dropped.
    bool Pon(T &&item)
    {
        std::unique_lock candado(m_candado);
        m_hayLugar.wait(candado, [this] { return m_cerrada || m_items.size() < m_capacidad; });
        if (m_cerrada)
            return false;
        m_items.push_back(std::move(item));
        m_hayItem.notify_one();
        return true;
    }

    // The next item; none once the queue is closed and empty.
    std::optional<T> Saca()
    {
        std::unique_lock candado(m_candado);
        m_hayItem.wait(candado, [this] { return m_cerrada || !m_items.empty(); });
        if (m_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        m_hayLugar.notify_one();
        return item;
    }

    // An item waits to be taken.
    bool HayItem()
    {
        std::lock_guard candado(m_candado);
        return !m_items.empty();
    }

    void Devuelve(T &&item)
    {
        std::lock_guard candado(m_candado);
        m_devueltos.push_back(std::move(item));
    }

    // One item given back, if any; it is freed or reused by the caller, outside the lock.
    std::optional<T> Devuelto()
    {
        std::lock_guard candado(m_candado);
        if (m_devueltos.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_devueltos.front()));
        m_devueltos.pop_front();
        return item;
    }

    void Cierra()
    {
        std::lock_guard candado(m_candado);
        m_cerrada = true;
        m_hayItem.notify_all();
        m_hayLugar.notify_all();
    }

private:
    const std::size_t m_capacidad;
    std::mutex m_candado;
    std::condition_variable m_hayItem;
    std::condition_variable m_hayLugar;
    std::deque<T> m_items;
    std::deque<T> m_devueltos;
    bool m_cerrada = false;
};
