#pragma once
// A batch of sales on its way from the file to the destination. The reading
// thread reads and converts the records into batches; the thread that owns the
// connection stores them, one batch while the next one is being read. Nothing
// here touches the connection.
#include "InsercionFilas.h"
#include "TablaDestino.h"
#include "VentaLeida.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <array>
#include <memory>
#include <optional>

// Where the header values the import reads itself stand in the file's list: by
// their names, or at the usual positions when the list lacks the name.
struct PosicionesVenta
{
    int numero = 0, serie = 1, cliente = 2, fecha = 3, subtotal = 15, iva = 16, impuestoAd = 17;
    int formaPago = -1;

    static PosicionesVenta De(const QStringList &campos);
};

// A destination table of the sales, learned before the first record is read. The
// reading thread only reads it; the storing thread alone uses insercion and duplicadas.
struct DestinoVentas
{
    std::unique_ptr<TablaDestino> tabla;
    QList<OmisionImportacion> omitidas;   // of the table as a whole, listed at its first use
    QString error;   // why the table cannot take rows; empty when it can
    const ColumnaTabla *serie = nullptr;
    const ColumnaTabla *factura = nullptr;   // "Factura", or "Remision" where the table has no "Factura"
    PosicionesVenta posiciones;
    // Where Cliente, Fecha, Subtotal, IVA, ImpuestoAd and FormaPago stand among the
    // table's columns the file fills; -1 for one it leaves to its default.
    std::array<int, 6> columnasPrevision{-1, -1, -1, -1, -1, -1};
    // The same for each header column the posting reads (VentaEnProceso::Columnas()),
    // and kSinColumna for one the table lacks (the posting reads it as null).
    static constexpr int kSinColumna = -2;
    QList<int> columnasVenta;
    std::unique_ptr<InsercionFilas> insercion;
    QHash<QString, std::shared_ptr<QSqlQuery>> duplicadas;   // by the sales checked per series

    // Why a header converted into fila cannot be stored as the file has it (its key,
    // or a value the posting needs, left out); empty when it can.
    QString RechazoPorValores(const FilaDestino &fila, const QList<OmisionImportacion> &omitidas, bool contado) const;
    // The "Saldo" the posting gives a header converted into fila, as its column stores
    // it; empty when the values stored do not tell. Reads nothing but the row.
    std::optional<QVariant> SaldoAlContabilizar(const FilaDestino &fila) const;
};

struct VentaPendiente
{
    VentaLeida venta;
    DestinoVentas *destino = nullptr;
    FilaDestino fila;
    qint32 numero = 0;
    QString serie;
    QString rechazo;   // why it cannot be stored; empty while it can
    bool duplicada = false;
    // DestinoVentas::SaldoAlContabilizar of fila, worked out while reading: the storing
    // side only sets it beside the folio it takes.
    std::optional<QVariant> saldo;
};

struct DetallePendiente
{
    qsizetype pendiente = -1;   // the header in the batch, or -1: the last header of the batch before
    DestinoVentas *destino = nullptr;
    FilaDestino fila;
    // The values stored, the header's key first (set when the header has one).
    QVariantList conClave;
    qint64 renglon = 0;
    QString venta;
    qint16 partida = 0;

    QString Descripcion() const { return QStringLiteral("%1, partida %2").arg(venta).arg(partida); }
};

// A value left out while converting, listed when its batch is stored. Those of
// lines of the batch before's last header are listed only if that header was stored.
struct OmisionPendiente
{
    OmisionImportacion omision;
    bool deLaVentaAnterior = false;
};

struct LoteImportacion
{
    QList<VentaPendiente> ventas;
    QList<DetallePendiente> detalles;
    QList<OmisionPendiente> omisiones;   // in the order of the records
    // The header the lines after the batch go to, and how its record is named.
    qint64 renglonActual = 0;
    QString descripcionActual;
    // The last record of the batch, for the progress notices.
    bool ultimoEsDetalle = false;
    qint32 ultimaVenta = 0;   // its header's number in the file
    TipoVenta ultimoTipo = TipoVenta::Factura;
    qint64 bytesLeidos = 0;

    bool Vacio() const { return ventas.isEmpty() && detalles.isEmpty(); }
};
