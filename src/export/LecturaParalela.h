#pragma once
// The batches of an export read and put into lines by a few threads, each on a
// connection of its own cloned from the caller's, and handed over in file
// order. Only a few batches are ahead of the one being written.
//
// When no clone can be opened (a server that limits connections), the batches
// are read on the caller's connection, in the caller's thread.
#include "LectorLotes.h"
#include "ListaColumnas.h"
#include "LoteVentas.h"

#include <QList>
#include <QLocale>
#include <QSqlDatabase>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class LecturaParalela
{
public:
    LecturaParalela(const QSqlDatabase &cnn, const QList<ListaColumnas> &listas, const QList<ClaveVenta> &ventas,
                    const QList<LoteVentas> &lotes, const QLocale &region);
    // Stops the threads (a batch being read is finished first) and closes their connections.
    ~LecturaParalela();
    LecturaParalela(const LecturaParalela &) = delete;
    LecturaParalela &operator=(const LecturaParalela &) = delete;

    // Starts up to `hilos` threads and returns once their connections are open or refused.
    void Inicia(int hilos);
    // The next batch, in the order of the list; after a batch that failed, none.
    LoteEscrito Siguiente();

private:
    void Trabaja();
    bool AprendeTablas(const QSqlDatabase &cnn) const;
    void LeeLotes(const QSqlDatabase &cnn);

    const QSqlDatabase m_cnn;
    const QList<ListaColumnas> m_listas;
    const QList<ClaveVenta> m_ventas;
    const QList<LoteVentas> m_lotes;
    const QLocale m_region;

    std::unique_ptr<LectorLotes> m_propio;   // on the caller's connection, when no thread has one

    std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::vector<std::thread> m_hilos;
    qsizetype m_esperados = 0;       // threads started
    qsizetype m_conocidos = 0;       // threads whose connection is open or was refused
    qsizetype m_abiertos = 0;
    qsizetype m_repartidos = 0;      // batches handed to a thread
    qsizetype m_entregados = 0;      // batches handed to the caller
    qsizetype m_limite = 0;          // no batch past one that failed is read
    qsizetype m_adelanto = 0;        // batches read ahead of the caller at most
    bool m_alto = false;
    std::vector<std::optional<LoteEscrito>> m_listos;
};
