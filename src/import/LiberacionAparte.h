#pragma once
// Frees what it is given on a thread of its own. A stored batch of sales holds tens
// of thousands of values; freeing them on the connection's thread would keep the
// server waiting for the next statement. Whatever is still waiting is freed before
// the destructor returns.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

class LiberacionAparte
{
public:
    LiberacionAparte() = default;
    ~LiberacionAparte();
    LiberacionAparte(const LiberacionAparte &) = delete;
    LiberacionAparte &operator=(const LiberacionAparte &) = delete;

    template <typename T>
    void Libera(T &&objeto)
    {
        Pon(std::make_shared<std::decay_t<T>>(std::forward<T>(objeto)));
    }

private:
    void Pon(std::shared_ptr<void> objeto);
    void Trabaja();

    std::mutex m_candado;
    std::condition_variable m_hayAlgo;
    std::deque<std::shared_ptr<void>> m_pendientes;
    bool m_termina = false;
    std::thread m_hilo;   // started with the first object
};
