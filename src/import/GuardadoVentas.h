#pragma once
// The storing side of the import's record loop: each batch of headers is checked
// against the destination (a sale with the same series and number is refused) and
// stored with its detail lines; every header read is reported once its fate is known.
//
// Headers and lines of a batch are stored together: one duplicate check and a few
// multi-row inserts for many sales instead of several round trips for each.
#include "AvisosImportacion.h"
#include "InsercionFilas.h"
#include "LoteImportacion.h"
#include "PrevisionSaldos.h"
#include "ReservaFolios.h"
#include "ResultadoImportacion.h"
#include "RetiroVentas.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

class GuardadoVentas
{
public:
    // reserva (may be null): folios to take for the headers stored, in the order of the list.
    GuardadoVentas(const QSqlDatabase &cnn, const LimitesServidor &limites, AvisosImportacion *avisos,
                   ResultadoImportacion *resultado, ReservaFolios *reserva = nullptr);
    ~GuardadoVentas();
    GuardadoVentas(const GuardadoVentas &) = delete;
    GuardadoVentas &operator=(const GuardadoVentas &) = delete;

    // Learns a destination table and which of its columns the file's list stands
    // for, before any record of the file is read.
    void Prepara(const QString &tabla, const QStringList &campos);
    const QHash<QString, std::shared_ptr<DestinoVentas>> &Destinos() const { return m_destinos; }
    // Prepares the statement the first batch will take for a table learned (of headers
    // or of lines), while the connection waits for that batch.
    void Anticipa(const QString &tabla, bool detalle);
    // Opens the connection the folios are taken on, also while the connection waits for
    // the first batch. A failure is left for the first folios taken, which say why.
    void AbreContadores();

    // Stores a batch. False only for failures that end the run; Error() says why.
    bool Guarda(LoteImportacion &lote);
    QString Error() const { return m_error; }

    // What each sale reported will add to its customer's statement, in the order of the list.
    PrevisionSaldos &Prevision() { return m_prevision; }

private:
    bool BuscaDuplicadas(DestinoVentas *destino, const QList<qsizetype> &indices);
    // Headers of the batch that go in with the folio and balance their posting gives them.
    void TomaFolios();
    bool InsertaVentas();
    bool InsertaDetalles();
    void RechazaPorPartida(const DetallePendiente &detalle, const QString &motivo);
    bool RetiraRechazadas();
    void Reporta();
    void Preve(const VentaPendiente &pendiente);
    QString Donde() const;

    QSqlDatabase m_cnn;
    LimitesServidor m_limites;
    AvisosImportacion *m_avisos;
    ResultadoImportacion *m_resultado;
    ReservaFolios *m_reserva;
    QHash<QString, std::shared_ptr<DestinoVentas>> m_destinos;
    LoteImportacion *m_lote = nullptr;   // the batch being stored
    QList<VentaRetirada> m_retiradas;   // stored, then refused for a line
    PrevisionSaldos m_prevision;

    // The last header stored by the batches before: the first lines of a batch may be its.
    qint32 m_idAnterior = 0;
    QString m_error;
};
