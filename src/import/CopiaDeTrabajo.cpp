/*
 * Copies the transfer file, repairs the copy's quotes, opens it and reads its lists on a second
 * thread. That thread publishes progress and its end under a mutex, while Espera passes the
 * progress on from the caller's thread and then joins.
 */
#include "CopiaDeTrabajo.h"

#include "DeArchivos.h"
#include "LecturaListas.h"
#include "ReparacionComillas.h"

CopiaDeTrabajo::CopiaDeTrabajo(const QString &archivo, const QString &ruta)
    : m_origen(archivo)
    , m_archivo(ruta)
{
}

CopiaDeTrabajo::~CopiaDeTrabajo()
{
    // Destroying a std::thread that is still joinable ends the program, and the work uses this
    // object's members. After Espera there is nothing left to join.
    if (m_hilo.joinable())
        m_hilo.join();
    Borra();
}

void CopiaDeTrabajo::Empieza(EstadoImportacion &estado)
{
    m_hilo = std::thread([this, &estado] {
        Prepara(estado);
        const std::lock_guard<std::mutex> candado(m_candado);
        m_terminada = true;
        m_cambio.notify_one();
    });
}

void CopiaDeTrabajo::Prepara(EstadoImportacion &estado)
{
    const QString ruta = m_archivo.fileName();
    DeArchivos archivos;
    if (!archivos.Copia(m_origen, ruta)) {
        m_error = QStringLiteral("No se pudo hacer la copia de trabajo %1 en la carpeta del programa: %2")
                      .arg(ruta, archivos.Error());
        return;
    }
    QString error;
    const auto avance = [this](qint64 hecho, qint64 total) {
        const std::lock_guard<std::mutex> candado(m_candado);
        m_hecho = hecho;
        m_total = total;
        m_cambio.notify_one();
    };
    if (!ReparaComillas(ruta, &error, avance)) {
        m_error = QStringLiteral("No se pudo revisar la copia de trabajo %1: %2").arg(ruta, error);
        return;
    }
    if (!m_archivo.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("No se pudo abrir la copia de trabajo %1: %2").arg(ruta, m_archivo.errorString());
        return;
    }
    m_lector.emplace(&m_archivo);
    if (!LeeListas(*m_lector, estado, &m_sinVentas, &error))
        m_error = QStringLiteral("El archivo %1 no se puede importar.\r\n%2").arg(m_origen, error);
}

bool CopiaDeTrabajo::Espera(AvisosImportacion &avisos)
{
    std::unique_lock<std::mutex> candado(m_candado);
    qint64 avisado = 0;
    for (;;) {
        // Pending progress is told before the end is accepted. Steps made during a notice are
        // merged: from 40 to 70 to 100, only 100 may be told.
        m_cambio.wait(candado, [&] { return m_terminada || m_hecho != avisado; });
        if (m_hecho == avisado)
            break;
        // Told without the lock: a window repaints meanwhile.
        avisado = m_hecho;
        const qint64 total = m_total;
        candado.unlock();
        avisos.Avance(avisado, total);
        candado.lock();
    }
    candado.unlock();
    // Once joined, the error and the results can be read without the lock.
    m_hilo.join();
    return m_error.isEmpty();
}

void CopiaDeTrabajo::Borra()
{
    // Closed first, because Windows does not normally remove an open file.
    m_archivo.close();
    if (QFile::exists(m_archivo.fileName()))
        QFile::remove(m_archivo.fileName());
}
