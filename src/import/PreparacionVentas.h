#pragma once
// The reading side of storing the sales: every header and detail record is
// checked and converted for its table and put in a batch; a full batch is handed
// on to be stored. No connection is used here, so this runs on the reading thread.
//
// Within a batch no two headers of one table share their number unless their series
// are plainly different, so a batch never has to compare its own sales with each
// other; each line still belongs to the header read last before it.
#include "LoteImportacion.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class PreparacionVentas
{
public:
    // destinos: the four tables by name, prepared already. entrega takes each full
    // batch and gives false when the storing side stopped.
    PreparacionVentas(const QHash<QString, std::shared_ptr<DestinoVentas>> &destinos,
                      std::function<bool(LoteImportacion &&)> entrega);

    // A header record of kind tipo: its values and its number in the file (1 for the first).
    bool GuardaVenta(TipoVenta tipo, const QStringList &datos, qint64 renglon);
    // A detail record for the last header. Skipped when no header came yet, when
    // that header is refused and when its line number ("Partida") came already.
    bool GuardaDetalle(TipoVenta tipo, const QStringList &datos);
    // Hands on whatever still waits; call it after the last record.
    bool Termina();

    // The record just read, for the progress notices: a header or a line of header
    // number venta, and how far the file is read.
    void Anota(bool detalle, qint32 venta, TipoVenta tipo, qint64 bytesLeidos);

private:
    DestinoVentas *DestinoDe(const QString &tabla);
    bool Entrega();
    bool EnElLote(const QString &numeroEnLote, const std::optional<QString> &sencilla) const;
    void Omite(const QList<OmisionImportacion> &omitidas, qint64 renglon, const QString &venta, bool deLaVentaAnterior);

    QHash<QString, std::shared_ptr<DestinoVentas>> m_destinos;
    QSet<const DestinoVentas *> m_usados;   // their own omissions are listed already
    std::function<bool(LoteImportacion &&)> m_entrega;
    LoteImportacion m_lote;
    // The series of the headers waiting, by table and number. Two headers share a
    // batch only when the server cannot take one for the other.
    struct SeriesDelNumero
    {
        QSet<QString> sencillas;   // letters and digits alone, in lower case
        bool otra = false;         // one of any other kind
    };
    QHash<QString, SeriesDelNumero> m_numerosEnLote;

    // The header the lines go to: in the batch, or the last one of the batch before.
    bool m_hayVenta = false;
    qsizetype m_ventaActual = -1;
    bool m_ventaActualRechazada = false;
    QSet<qint16> m_partidas;
};
