#pragma once
// The run's working copy of the transfer file: made, its quotes repaired and its
// column lists read on a thread of its own, while the connection gets the run ready
// (the two take about as long, and neither needs the other). Removed however the
// run ends.
#include "AvisosImportacion.h"
#include "EstadoImportacion.h"
#include "LectorTransferencia.h"

#include <QFile>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class CopiaDeTrabajo
{
public:
    // archivo: the user's file, only read. ruta: where the copy goes.
    CopiaDeTrabajo(const QString &archivo, const QString &ruta);
    ~CopiaDeTrabajo();
    CopiaDeTrabajo(const CopiaDeTrabajo &) = delete;
    CopiaDeTrabajo &operator=(const CopiaDeTrabajo &) = delete;

    // Starts the work; the lists go to estado, which is not to be touched until Espera().
    void Empieza(EstadoImportacion &estado);
    // Waits for it, passing the repair's progress to avisos from the calling thread
    // (a window's notices belong to its own). False with Error() set.
    bool Espera(AvisosImportacion &avisos);
    QString Error() const { return m_error; }

    // After Espera() came back true: the copy, open and read past its lists.
    QFile &Archivo() { return m_archivo; }
    LectorTransferencia &Lector() { return *m_lector; }
    bool SinVentas() const { return m_sinVentas; }

    void Borra();

private:
    void Prepara(EstadoImportacion &estado);

    QString m_origen;
    QFile m_archivo;
    std::optional<LectorTransferencia> m_lector;
    bool m_sinVentas = false;
    QString m_error;
    // The repair's progress and the end of the work, for the waiting thread.
    std::mutex m_candado;
    std::condition_variable m_cambio;
    qint64 m_hecho = 0;
    qint64 m_total = 0;
    bool m_terminada = false;
    std::thread m_hilo;
};
