#pragma once
// The reading side of storing the sales: every header and detail record is
// checked and converted for its table and put in a batch; a full batch is handed
// on to be stored. No connection is used here.
//
// Converting a record needs that record alone, so several threads convert at once;
// putting it in its batch needs the records before it, so that runs for one record
// at a time, in the order of the file.
//
// Within a batch no two headers of one table share their number unless their series
// are plainly different, so a batch never has to compare its own sales with each
// other; each line still belongs to the header read last before it.
#include "LoteImportacion.h"

#include <QHash>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

struct TandaRegistros;

// A header record converted, before its place in a batch is known.
struct VentaConvertida
{
    VentaPendiente pendiente;
    QString descripcion;   // VentaLeida::Descripcion()
    QList<OmisionImportacion> omitidas;   // listed once the header is sure to be stored
    QString numeroEnLote;   // its table and number
    std::optional<QString> sencilla;   // its series, when it is a plain one (SerieSencilla)
};

// A detail record converted, before it is known whether its header takes it.
struct DetalleConvertido
{
    DetallePendiente detalle;
    QList<OmisionImportacion> omitidas;
};

using RegistroConvertido = std::variant<VentaConvertida, DetalleConvertido>;

class PreparacionVentas
{
public:
    // destinos: the four tables by name, prepared already and kept while this lives.
    // entrega takes each full batch and gives false when the storing side stopped.
    PreparacionVentas(const QHash<QString, std::shared_ptr<DestinoVentas>> &destinos,
                      std::function<bool(LoteImportacion &&)> entrega);

    // Every record of the batch of records, on any thread, several at once.
    QList<RegistroConvertido> Convierte(const TandaRegistros &tanda) const;
    // The records converted from tanda, in their batch of sales: one thread at a time,
    // the batches of records in the order of the file.
    bool Guarda(const TandaRegistros &tanda, QList<RegistroConvertido> &&convertidos);
    // Hands on whatever still waits; call it after the last record.
    bool Termina();

private:
    // A header of kind tipo: its values and its number in the file (1 for the first).
    VentaConvertida ConvierteVenta(TipoVenta tipo, const QStringList &datos, qint64 renglon) const;
    DetalleConvertido ConvierteDetalle(TipoVenta tipo, const QStringList &datos) const;
    bool GuardaVenta(VentaConvertida &&convertida);
    // A detail line for the last header. Skipped when no header came yet, when
    // that header is refused and when its line number ("Partida") came already.
    bool GuardaDetalle(DetalleConvertido &&convertido);
    // The record just put in the batch, for the progress notices: a header or a line
    // of header number venta, and how far the file is read.
    void Anota(bool detalle, qint32 venta, TipoVenta tipo, qint64 bytesLeidos);

    static std::size_t IndiceDestino(TipoVenta tipo, bool detalle);
    void Usa(const DestinoVentas *destino);
    bool Entrega();
    bool EnElLote(const QString &numeroEnLote, const std::optional<QString> &sencilla) const;
    void Omite(const QList<OmisionImportacion> &omitidas, qint64 renglon, const QString &venta, bool deLaVentaAnterior);

    std::array<DestinoVentas *, 4> m_destinos{};   // by IndiceDestino; the storing side keeps them
    QSet<const DestinoVentas *> m_usados;   // their own omissions are listed already
    std::function<bool(LoteImportacion &&)> m_entrega;
    LoteImportacion m_lote;
    // The series of the headers waiting, by table and number. Two headers share a
    // batch only when the server cannot take one for the other.
    struct SeriesDelNumero
    {
        QStringList sencillas;   // letters and digits alone, in lower case; seldom more than one
        bool otra = false;         // one of any other kind
    };
    QHash<QString, SeriesDelNumero> m_numerosEnLote;

    // The header the lines go to: in the batch, or the last one of the batch before.
    bool m_hayVenta = false;
    qsizetype m_ventaActual = -1;
    bool m_ventaActualRechazada = false;
    QSet<qint16> m_partidas;
};
