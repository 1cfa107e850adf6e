#pragma once
// Storing the sales of the record loop. Each header is checked against the
// destination (a sale with the same series and number is refused) and stored
// with its detail lines; every header read is reported once its fate is known.
//
// Headers and lines wait in a batch and are stored together: one duplicate check
// and a few multi-row inserts for many sales instead of several round trips for
// each. Within a batch no two headers of one table share their number, so a
// batch never has to compare its own sales with each other; each line still
// belongs to the header read last before it.
#include "AvisosImportacion.h"
#include "InsercionFilas.h"
#include "ResultadoImportacion.h"
#include "RetiroVentas.h"
#include "TablaDestino.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

class GuardadoVentas
{
public:
    GuardadoVentas(const QSqlDatabase &cnn, const LimitesServidor &limites, AvisosImportacion *avisos,
                   ResultadoImportacion *resultado);
    ~GuardadoVentas();
    GuardadoVentas(const GuardadoVentas &) = delete;
    GuardadoVentas &operator=(const GuardadoVentas &) = delete;

    // A header record of kind tipo (1 invoice, 2 delivery note): its values, the
    // file's column list for them and its number in the file (1 for the first).
    bool GuardaVenta(TipoVenta tipo, const QStringList &datos, const QStringList &campos, qint64 renglon);
    // A detail record for the last header. Skipped when no header came yet, when
    // that header is refused and when its line number ("Partida") came already.
    bool GuardaDetalle(TipoVenta tipo, const QStringList &datos, const QStringList &campos);
    // Stores whatever still waits; call it after the last record.
    bool Termina();

    // The above give false only for failures that end the run.
    QString Error() const { return m_error; }

private:
    struct Destino;
    struct VentaPendiente;
    struct DetallePendiente;

    Destino *DestinoDe(const QString &tabla, const QStringList &campos);
    bool Vacia();
    bool BuscaDuplicadas(Destino *destino, const QList<qsizetype> &indices);
    bool InsertaVentas();
    bool InsertaDetalles();
    // Why a header converted into fila cannot be stored as the file has it (its key,
    // or a value the posting needs, left out); empty when it can.
    static QString RechazoPorValores(const Destino &destino, const FilaDestino &fila,
                                     const QList<OmisionImportacion> &omitidas, bool contado);
    void RechazaPorPartida(const DetallePendiente &detalle, const QString &motivo);
    bool RetiraRechazadas();
    void Reporta();
    // Values of one record left out, under the sale they belong to.
    void Omite(const QList<OmisionImportacion> &omitidas, qint64 renglon, const QString &venta);
    QString Donde() const;

    QSqlDatabase m_cnn;
    LimitesServidor m_limites;
    AvisosImportacion *m_avisos;
    ResultadoImportacion *m_resultado;
    QHash<QString, std::shared_ptr<Destino>> m_destinos;
    QList<VentaPendiente> m_ventas;
    QList<DetallePendiente> m_detalles;
    QSet<QString> m_numerosEnLote;   // table + number of the headers waiting
    QList<VentaRetirada> m_retiradas;   // stored, then refused for a line

    // The header the lines go to: waiting in the batch, or already stored.
    bool m_hayVenta = false;
    qsizetype m_ventaActual = -1;
    qint32 m_idActual = 0;
    qint64 m_renglonActual = 0;
    QString m_descripcionActual;
    QSet<qint16> m_partidas;

    QString m_error;
};
