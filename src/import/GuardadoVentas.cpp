/*
 * Stores sales batch by batch: it marks those that already exist, inserts the headers, inserts the
 * lines with the new ids and adds each sale to the result. Prepara sets up a table once, and the
 * rows then work with column positions. During Guarda, m_lote points to the batch and the steps
 * share it. A sale's fate lies in rechazo, duplicada and nuevoId, where an id of 0 means no usable
 * stored header. m_idAnterior carries the last header's id into the next batch, which may begin
 * with more of its lines. A refused sale is only recorded, while false from Guarda means the run
 * must stop.
 */
#include "GuardadoVentas.h"

#include "ContabilizacionVenta.h"
#include "FallasServidor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <optional>

namespace {
constexpr qsizetype kConsultasGuardadas = 16;

// The marks of a series' IN list: a power of two, the last number repeated to fill
// it, so that a few statement shapes serve every batch (preparing one costs more
// than running it).
qsizetype MarcasDeLaSerie(qsizetype numeros)
{
    // 5 numbers give 8 marks, and 8 stay at 8.
    qsizetype marcas = 1;
    while (marcas < numeros)
        marcas *= 2;
    return marcas;
}

// The columns of a row without those it leaves out.
QList<const ColumnaTabla *> ColumnasSin(QList<const ColumnaTabla *> columnas, const QList<int> &omitidas)
{
    // Removed from the highest position down so that one removal does not shift the next; omitidas
    // must be in ascending order. Leaving 1 and 3 out of A B C D E removes D, then B, and gives A
    // C E.
    for (qsizetype i = omitidas.size() - 1; i >= 0; --i)
        columnas.removeAt(omitidas.at(i));
    return columnas;
}

} // namespace

// avisos and reserva may be null and are tested before use. resultado is used without a test, so
// it must be valid and outlive this object.
GuardadoVentas::GuardadoVentas(const QSqlDatabase &cnn, const LimitesServidor &limites, AvisosImportacion *avisos,
                               ResultadoImportacion *resultado, ReservaFolios *reserva)
    : m_cnn(cnn)
    , m_limites(limites)
    , m_avisos(avisos)
    , m_resultado(resultado)
    , m_reserva(reserva)
{
    // Each import learns the destination's columns afresh, once.
    EsquemaTabla::Olvida(cnn);
}

GuardadoVentas::~GuardadoVentas() = default;

// A table that cannot be prepared is registered too, with its error and one omission but without
// an insercion, which is what Anticipa tests.
void GuardadoVentas::Prepara(const QString &tabla, const QStringList &campos)
{
    auto destino = std::make_shared<DestinoVentas>();
    destino->tabla = std::make_unique<TablaDestino>(m_cnn, tabla, campos);
    if (destino->tabla->Prepara(&destino->omitidas)) {
        destino->insercion = std::make_unique<InsercionFilas>(m_cnn, tabla, m_limites);
        destino->serie = destino->tabla->Busca(QStringLiteral("Serie"));
        destino->factura = destino->tabla->Busca(QStringLiteral("Factura"));
        // A table without a Factura column is searched for Remision, so the duplicate check works
        // with one pointer for both kinds of sale.
        if (!destino->factura)
            destino->factura = destino->tabla->Busca(QStringLiteral("Remision"));
        destino->posiciones = PosicionesVenta::De(campos);
        const QList<const ColumnaTabla *> &columnas = destino->tabla->Columnas();
        const QStringList previstas{QStringLiteral("Cliente"),  QStringLiteral("Fecha"),      QStringLiteral("Subtotal"),
                                    QStringLiteral("IVA"),      QStringLiteral("ImpuestoAd"), QStringLiteral("FormaPago")};
        // The order of these names is the order in which Preve hands the values to the forecast. A
        // column the table lacks gets -1, which Preve takes as missing data.
        for (qsizetype i = 0; i < previstas.size(); ++i)
            destino->columnasPrevision[i] = int(columnas.indexOf(destino->tabla->Busca(previstas.at(i))));
        for (const QString &nombre : VentaEnProceso::Columnas()) {
            const ColumnaTabla *columna = destino->tabla->Busca(nombre);
            // One entry per name even when the column is absent, because TomaFolios indexes this
            // list by CampoVenta. Skipping a name would shift the ones after it.
            destino->columnasVenta << (columna ? int(columnas.indexOf(columna)) : DestinoVentas::kSinColumna);
        }
    } else {
        destino->error = destino->tabla->Error();
        destino->omitidas << OmisionImportacion{0, QString(), tabla, QString(), QString(), destino->error};
    }
    m_destinos.insert(tabla, destino);
}

void GuardadoVentas::Anticipa(const QString &tabla, bool detalle)
{
    const std::shared_ptr<DestinoVentas> destino = m_destinos.value(tabla);
    if (!destino || !destino->insercion)
        return;
    // The same column list the inserts build for a row with nothing omitted; for lines the key
    // goes first, as in InsertaDetalles.
    QList<const ColumnaTabla *> columnas = destino->tabla->Columnas();
    if (detalle)
        columnas.prepend(&destino->tabla->ColumnaClave());
    destino->insercion->Anticipa(columnas, !detalle);
}

void GuardadoVentas::AbreContadores()
{
    if (m_reserva && m_reserva->Activa())
        m_reserva->Contadores().AbreContadores(m_cnn);
}

bool GuardadoVentas::Guarda(LoteImportacion &lote)
{
    m_lote = &lote;
    for (const OmisionPendiente &pendiente : std::as_const(lote.omisiones)) {
        // A value left out of a line of the previous sale counts only if that sale was stored.
        // m_idAnterior is 0 when it was refused or already existed.
        if (!pendiente.deLaVentaAnterior || m_idAnterior != 0)
            m_resultado->Omite(pendiente.omision);
    }
    // Grouped by destination because each duplicate query reads one table. Sales already refused
    // are not looked up.
    QHash<DestinoVentas *, QList<qsizetype>> porTabla;
    for (qsizetype i = 0; i < lote.ventas.size(); ++i) {
        if (lote.ventas.at(i).rechazo.isEmpty())
            porTabla[lote.ventas.at(i).destino] << i;
    }
    for (auto it = porTabla.cbegin(); it != porTabla.cend(); ++it) {
        if (!BuscaDuplicadas(it.key(), it.value()))
            return false;
    }
    if (!InsertaVentas() || !InsertaDetalles())
        return false;
    // Reported only after the lines, because a refused line can still withdraw a header inserted
    // above.
    Reporta();
    // A batch of lines alone keeps the earlier id, so a sale whose lines span several batches
    // stays linked to its header.
    if (!lote.ventas.isEmpty())
        m_idAnterior = lote.ventas.last().venta.nuevoId;
    m_lote = nullptr;
    return true;
}

// One locking read for the whole batch: the index range of every series and
// number is locked until the end of the transaction, so a second import running
// at the same time waits here instead of storing the same sale. The number found
// and the series it matches tell which header it was.
bool GuardadoVentas::BuscaDuplicadas(DestinoVentas *destino, const QList<qsizetype> &indices)
{
    // A fatal failure stops the run. With any other, the sales of this table in the batch are
    // refused, since storing them unchecked could duplicate them, and the run goes on.
    auto rechazaTodas = [&](const QSqlError &falla) {
        if (EsFallaFatal(falla, m_cnn)) {
            m_error = QStringLiteral("%1: %2").arg(Donde(), MotivoFalla(falla));
            return false;
        }
        for (qsizetype i : indices)
            m_lote->ventas[i].rechazo = QStringLiteral("no se pudo comprobar si ya existe: %1").arg(MotivoFalla(falla));
        return true;
    };
    // One IN list per series: the server reads it in a fraction of the time it takes
    // over as many (series AND number) pairs.
    QList<QList<qsizetype>> porSerie;
    // Gives each series its position in porSerie. Groups follow first appearance, and that order
    // also fixes the order of the marks in the statement.
    QHash<QString, qsizetype> grupoDe;
    for (qsizetype i : indices) {
        const auto grupo = grupoDe.constFind(m_lote->ventas.at(i).serie);
        if (grupo == grupoDe.cend()) {
            grupoDe.insert(m_lote->ventas.at(i).serie, porSerie.size());
            porSerie.append(QList<qsizetype>{i});
        } else {
            porSerie[*grupo].append(i);
        }
    }
    // A series whose numbers lie close together is read as one range of the index:
    // the server walks a few rows instead of looking each number up. Only where
    // the column orders its numbers as numbers.
    const bool numerosEnteros = destino->factura->clase == ClaseColumna::Entero;
    QList<std::optional<std::pair<qint32, qint32>>> tramos;   // lowest and highest number, or an IN list
    QString forma;
    for (const QList<qsizetype> &grupo : std::as_const(porSerie)) {
        const auto [menor, mayor] = std::minmax_element(grupo.cbegin(), grupo.cend(), [this](qsizetype a, qsizetype b) {
            return m_lote->ventas.at(a).numero < m_lote->ventas.at(b).numero;
        });
        const qint32 desde = m_lote->ventas.at(*menor).numero;
        const qint32 hasta = m_lote->ventas.at(*mayor).numero;
        // The range is used when the span is under twice the count. Numbers 100, 101 and 105 span
        // 5, under 6, so they become a range; with 106 as the last one the span is 6 and they
        // become an IN list. The widening to 64 bits keeps the subtraction from overflowing.
        if (numerosEnteros && qint64(hasta) - desde < 2 * qint64(grupo.size())) {
            tramos.append(std::pair{desde, hasta});
            forma += QStringLiteral("-,");
        } else {
            tramos.append(std::nullopt);
            // A range followed by a list of 3 numbers gives the key "-,4,". Equal keys mean equal
            // statement text, since series and numbers are bound values.
            forma += QString::number(MarcasDeLaSerie(grupo.size())) + QLatin1Char(',');
        }
    }
    // A statement per shape of the batch, a few kept.
    if (!destino->duplicadas.contains(forma) && destino->duplicadas.size() >= kConsultasGuardadas)
        destino->duplicadas.clear();
    std::shared_ptr<QSqlQuery> &consulta = destino->duplicadas[forma];
    const QString serie = EsquemaTabla::Cita(destino->serie->nombre);
    if (!consulta) {
        // Beside each number found, which series it matches: two series of the batch
        // may have the same number.
        QStringList condiciones;
        QStringList deSerie;
        const QString numero = EsquemaTabla::Cita(destino->factura->nombre);
        for (qsizetype g = 0; g < porSerie.size(); ++g) {
            if (tramos.at(g))
                condiciones << QStringLiteral("(%1 = ? AND %2 BETWEEN ? AND ?)").arg(serie, numero);
            else
                condiciones << QStringLiteral("(%1 = ? AND %2 IN (%3))")
                                   .arg(serie, numero, EsquemaTabla::Marcas(MarcasDeLaSerie(porSerie.at(g).size())));
            deSerie << QStringLiteral("%1 = ?").arg(serie);
        }
        consulta = std::make_shared<QSqlQuery>(m_cnn);
        consulta->setForwardOnly(true);
        // For a range in one series and a list of 3 in another, the text is: SELECT Factura, Serie
        // = ?, Serie = ? FROM facturas WHERE (Serie = ? AND Factura BETWEEN ? AND ?) OR (Serie = ?
        // AND Factura IN (?, ?, ?, ?)) FOR UPDATE.
        if (!consulta->prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 FOR UPDATE")
                                   .arg(EsquemaTabla::Cita(destino->factura->nombre), deSerie.join(QStringLiteral(", ")),
                                        EsquemaTabla::Cita(destino->tabla->Nombre()),
                                        condiciones.join(QStringLiteral(" OR "))))) {
            const QSqlError falla = consulta->lastError();
            // Empties the cached slot, so a later batch of this shape prepares the statement again
            // instead of running one that failed.
            consulta.reset();
            return rechazaTodas(falla);
        }
    }
    QHash<std::pair<qsizetype, qint32>, qsizetype> porSerieYNumero;
    // Marks are bound by position: first one series per group for the SELECT columns, then for
    // each group its series and its range or numbers. A change to the statement text must be
    // matched here.
    int marca = 0;
    for (const QList<qsizetype> &grupo : std::as_const(porSerie))
        consulta->bindValue(marca++, m_lote->ventas.at(grupo.first()).serie);
    for (qsizetype g = 0; g < porSerie.size(); ++g) {
        consulta->bindValue(marca++, m_lote->ventas.at(porSerie.at(g).first()).serie);
        for (qsizetype i : porSerie.at(g))
            porSerieYNumero.insert({g, m_lote->ventas.at(i).numero}, i);
        if (const auto &tramo = tramos.at(g)) {
            consulta->bindValue(marca++, tramo->first);
            consulta->bindValue(marca++, tramo->second);
            continue;
        }
        for (qsizetype i : porSerie.at(g))
            consulta->bindValue(marca++, m_lote->ventas.at(i).numero);
        // Fills the marks left over: 7, 20 and 90 bind as 7, 20, 90, 90. The repeated number does
        // not change what the IN list matches.
        for (qsizetype k = porSerie.at(g).size(); k < MarcasDeLaSerie(porSerie.at(g).size()); ++k)
            consulta->bindValue(marca++, m_lote->ventas.at(porSerie.at(g).last()).numero);
    }
    if (!consulta->exec())
        return rechazaTodas(consulta->lastError());
    while (consulta->next()) {
        const qint32 numero = consulta->value(0).toInt();
        // All groups are tried for each row, because under a case-insensitive collation one stored
        // series can match two groups that differ only in case.
        for (qsizetype g = 0; g < porSerie.size(); ++g) {
            if (consulta->value(int(g) + 1).toInt() == 0)
                continue;
            const auto encontrada = porSerieYNumero.constFind({g, numero});
            // A range also returns numbers that are not in the batch: 100 to 105 may bring a
            // stored 103 nobody asked about, and it is ignored.
            if (encontrada != porSerieYNumero.constEnd())
                m_lote->ventas[*encontrada].duplicada = true;
        }
    }
    // Releases the result set so the kept statement can run again; the row locks last until the
    // transaction ends.
    consulta->finish();
    return true;
}

// Puts folio and balance into the rows before they are inserted, for the leading sales whose
// balance is known. Refused and duplicated sales are passed over, but the first other sale without
// a balance ends the reservation. If sale 2 is a duplicate and sale 4 has no balance, sales 1 and
// 3 get folios and sale 5 does not.
void GuardadoVentas::TomaFolios()
{
    if (!m_reserva || !m_reserva->Activa())
        return;
    QList<qsizetype> reservadas, indices;
    bool hastaAqui = false;
    for (qsizetype i = 0; i < m_lote->ventas.size(); ++i) {
        const VentaPendiente &pendiente = m_lote->ventas.at(i);
        if (!pendiente.rechazo.isEmpty() || pendiente.duplicada)
            continue;
        hastaAqui = !pendiente.saldo;
        if (hastaAqui)
            break;
        reservadas << i;
        // Reporta appends every sale of the batch, refused ones included, so position 3 after 200
        // reported sales will be index 203 of the result.
        indices << m_resultado->ventas.size() + i;   // the batch is reported after the ones before
    }
    // Taken before Detiene, so the sales ahead of the one that stops the reservation still get
    // their folios.
    const auto folios = m_reserva->Toma(m_cnn, indices);
    if (hastaAqui)
        m_reserva->Detiene();
    if (!folios)
        return;
    for (qsizetype r = 0; r < reservadas.size(); ++r) {
        VentaPendiente &pendiente = m_lote->ventas[reservadas.at(r)];
        const int folio = pendiente.destino->columnasVenta.at(qsizetype(CampoVenta::FolioPago));
        const ValorConvertido convertido =
            pendiente.destino->tabla->ConvierteValor(QVariant(qlonglong(folios->at(r))), folio);
        // A folio the column cannot hold is set by the posting, which says why.
        if (!convertido.valido)
            continue;
        // Folio and balance are set together; a row whose folio does not convert gets neither.
        pendiente.fila.Fija(folio, convertido.valor);
        pendiente.fila.Fija(pendiente.destino->columnasVenta.at(qsizetype(CampoVenta::Saldo)), *pendiente.saldo);
    }
}

bool GuardadoVentas::InsertaVentas()
{
    TomaFolios();
    qsizetype desde = 0;
    while (desde < m_lote->ventas.size()) {
        const VentaPendiente &primera = m_lote->ventas.at(desde);
        if (!primera.rechazo.isEmpty() || primera.duplicada) {
            ++desde;
            continue;
        }
        // A run of headers of one table that store the same columns.
        QList<qsizetype> tramo;
        QList<const QVariantList *> filas;
        QList<const FilaEnlazable *> enlazables;
        QList<QVariantList> recortadas;
        // Room for the whole batch up front: growing the list later would move its elements and
        // leave the pointers in filas dangling.
        recortadas.reserve(m_lote->ventas.size());   // filas points into it
        qsizetype hasta = desde;
        for (; hasta < m_lote->ventas.size(); ++hasta) {
            const VentaPendiente &venta = m_lote->ventas.at(hasta);
            if (!venta.rechazo.isEmpty() || venta.duplicada)
                continue;
            // One insert has one column list, so a change of table or of omitted columns closes
            // the run. If only sale 3 of 4 omits a column, there are three inserts: 1 and 2, then
            // 3, then 4. File order is kept.
            if (venta.destino != primera.destino || venta.fila.omitidas != primera.fila.omitidas)
                break;
            tramo << hasta;
            enlazables << &venta.fila.enlazable;
            if (venta.fila.omitidas.isEmpty()) {
                filas << &venta.fila.valores;
            } else {
                recortadas << venta.fila.Guardados();
                filas << &recortadas.last();
            }
        }
        // These three lists run parallel to tramo: position t in each belongs to sale tramo[t].
        QList<qint64> ids;
        QStringList rechazos;
        QList<QList<ValorRechazado>> sinValor;
        const QList<const ColumnaTabla *> columnas = ColumnasSin(primera.destino->tabla->Columnas(), primera.fila.omitidas);
        if (!primera.destino->insercion->Inserta(columnas, filas, enlazables, &ids, &rechazos, &sinValor)) {
            m_error = QStringLiteral("%1: %2").arg(Donde(), primera.destino->insercion->Error());
            return false;
        }
        for (qsizetype t = 0; t < tramo.size(); ++t) {
            VentaPendiente &venta = m_lote->ventas[tramo.at(t)];
            if (!rechazos.at(t).isEmpty()) {
                venta.rechazo = rechazos.at(t);
                continue;
            }
            QList<OmisionImportacion> omitidas;
            FilaDestino guardada;
            for (const ValorRechazado &rechazado : sinValor.at(t)) {
                omitidas << OmisionImportacion{venta.venta.renglon, venta.venta.Descripcion(), venta.venta.Tabla(),
                                               columnas.at(rechazado.columna)->nombre,
                                               filas.at(t)->at(rechazado.columna).toString(), rechazado.motivo};
                // The insert counts positions in the shortened column list, while
                // RechazoPorValores is given positions in the table's full list, hence the lookup.
                guardada.omitidas << int(primera.destino->tabla->Columnas().indexOf(columnas.at(rechazado.columna)));
            }
            if (const QString rechazo = venta.destino->RechazoPorValores(guardada, omitidas, venta.venta.contado); !rechazo.isEmpty()) {
                // Stored, but not as the file has it: taken out again.
                if (ids.at(t) > 0 && ids.at(t) <= std::numeric_limits<qint32>::max())
                    m_retiradas << VentaRetirada{venta.venta.Tabla(), qint32(ids.at(t))};
                // nuevoId stays 0, so InsertaDetalles skips the lines of this sale and Reporta
                // lists it as refused.
                venta.rechazo = rechazo;
                continue;
            }
            // Recorded only once the sale has passed the check, so a sale refused for its values
            // adds no omissions from this step.
            for (const OmisionImportacion &omision : omitidas)
                m_resultado->Omite(omision);
            // A stored row without its key could not be posted nor linked to its lines.
            if (ids.at(t) <= 0 || ids.at(t) > std::numeric_limits<qint32>::max()) {
                // Ids are kept in 32 bits, so one above 2147483647 stops the whole run, as does a
                // zero or negative one.
                m_error = QStringLiteral("%1: la tabla %2 no dio a la %3 un Id que el programa pueda usar (%4).")
                              .arg(Donde(), venta.venta.Tabla(), venta.venta.Descripcion())
                              .arg(ids.at(t));
                return false;
            }
            venta.venta.nuevoId = qint32(ids.at(t));
        }
        desde = hasta;
    }
    return true;
}

bool GuardadoVentas::InsertaDetalles()
{
    // Copied because RechazaPorPartida may set m_idAnterior to 0 midway. Later lines of that sale
    // are still inserted under its id, and the removal comes after the last insert.
    const qint32 idAnterior = m_idAnterior;
    qsizetype desde = 0;
    while (desde < m_lote->detalles.size()) {
        const DetallePendiente &primero = m_lote->detalles.at(desde);
        QList<qsizetype> tramo;
        QList<const QVariantList *> filas;
        QList<const FilaEnlazable *> enlazables;
        qsizetype hasta = desde;
        for (; hasta < m_lote->detalles.size(); ++hasta) {
            DetallePendiente &detalle = m_lote->detalles[hasta];
            if (detalle.destino != primero.destino || detalle.fila.omitidas != primero.fila.omitidas)
                break;
            // pendiente is the header's position in this batch; a negative one means the last sale
            // of an earlier batch.
            const qint32 id = detalle.pendiente >= 0 ? m_lote->ventas.at(detalle.pendiente).venta.nuevoId : idAnterior;
            // Lines of a sale without a stored header are dropped without closing the run.
            if (id == 0)
                continue;
            // Position 0 of conClave is the place of the header's id, matching the key column put
            // first in columnas below.
            detalle.conClave[0] = id;
            filas << &detalle.conClave;
            enlazables << &detalle.fila.enlazable;
            tramo << hasta;
        }
        if (!tramo.isEmpty()) {
            QList<const ColumnaTabla *> columnas = ColumnasSin(primero.destino->tabla->Columnas(), primero.fila.omitidas);
            columnas.prepend(&primero.destino->tabla->ColumnaClave());
            QStringList rechazos;
            QList<QList<ValorRechazado>> sinValor;
            if (!primero.destino->insercion->Inserta(columnas, filas, enlazables, nullptr, &rechazos, &sinValor)) {
                m_error = QStringLiteral("%1: %2").arg(Donde(), primero.destino->insercion->Error());
                return false;
            }
            for (qsizetype t = 0; t < tramo.size(); ++t) {
                const DetallePendiente &detalle = m_lote->detalles.at(tramo.at(t));
                if (!rechazos.at(t).isEmpty()) {
                    RechazaPorPartida(detalle, rechazos.at(t));
                    continue;
                }
                for (const ValorRechazado &rechazado : sinValor.at(t))
                    m_resultado->Omite(OmisionImportacion{detalle.renglon, detalle.Descripcion(), detalle.destino->tabla->Nombre(),
                                                          columnas.at(rechazado.columna)->nombre,
                                                          filas.at(t)->at(rechazado.columna).toString(), rechazado.motivo});
            }
        }
        desde = hasta;
    }
    // Also needed for a batch without lines, because InsertaVentas may have queued headers to take
    // out.
    return RetiraRechazadas();
}

// A sale is stored whole or not at all: a line the server refuses takes its sale out.
void GuardadoVentas::RechazaPorPartida(const DetallePendiente &detalle, const QString &motivo)
{
    const QString rechazo = QStringLiteral("la partida %1 no se guardó: %2").arg(detalle.partida).arg(motivo);
    if (detalle.pendiente >= 0) {
        VentaPendiente &venta = m_lote->ventas[detalle.pendiente];
        // A second refused line of the same sale finds the id already 0 and stops here, so the
        // sale is queued once and keeps its first reason.
        if (venta.venta.nuevoId == 0)
            return;
        m_retiradas << VentaRetirada{venta.venta.Tabla(), venta.venta.nuevoId};
        venta.venta.nuevoId = 0;
        venta.rechazo = rechazo;
        return;
    }
    // Its header was reported with an earlier batch.
    const qsizetype indice = detalle.renglon - 1;
    const qint32 id = m_resultado->ventas.NuevoId(indice);
    if (id == 0)
        return;
    m_retiradas << VentaRetirada{TablaDeVenta(m_resultado->ventas.Tipo(indice)), id};
    const VentaLeida venta = m_resultado->Rechaza(indice, rechazo);
    // The sale was already announced by Reporta as read, so its change to refused needs a notice
    // of its own.
    if (m_avisos)
        m_avisos->Rechazada(venta);
    // Lines of this sale that arrive in later batches are now skipped, and so are their omissions.
    m_idAnterior = 0;
}

bool GuardadoVentas::RetiraRechazadas()
{
    QString error;
    const bool retiradas = RetiraVentas(m_cnn, m_retiradas, &error);
    // Emptied whatever the outcome, so no withdrawal is repeated with the next batch.
    m_retiradas.clear();
    if (!retiradas)
        m_error = QStringLiteral("%1: %2").arg(Donde(), error);
    return retiradas;
}

void GuardadoVentas::Reporta()
{
    for (VentaPendiente &pendiente : m_lote->ventas) {
        VentaLeida &venta = pendiente.venta;
        ++m_resultado->leidas;
        // The id decides first, and a duplicate comes next; whatever remains carries its reason in
        // rechazo.
        if (venta.nuevoId != 0) {
            venta.estado = EstadoVenta::Importada;
        } else if (pendiente.duplicada) {
            venta.estado = EstadoVenta::Existente;
            venta.motivo = MotivoExistente();
            ++m_resultado->rechazadas;
        } else {
            m_resultado->Rechaza(venta, pendiente.rechazo);
        }
        m_resultado->ventas << venta;
        // Exactly one forecast entry follows each sale added, which keeps both lists on the same
        // index.
        Preve(pendiente);
        if (m_avisos)
            m_avisos->Leida(venta);
    }
}

void GuardadoVentas::Preve(const VentaPendiente &pendiente)
{
    // An entry without data is still added for a sale that was not stored; skipping it would shift
    // the entries of all later sales. The null test comes first because the destination is read
    // below.
    if (!pendiente.destino || pendiente.venta.nuevoId == 0)
        return m_prevision.AgregaSinDatos();
    const std::array<int, 6> &columnas = pendiente.destino->columnasPrevision;
    const bool conDatos = std::none_of(columnas.cbegin(), columnas.cend(), [&](int c) {
        // Data counts as complete only if the table has all six columns and the row omitted none
        // of them.
        return c < 0 || pendiente.fila.omitidas.contains(c);
    });
    if (!conDatos)
        return m_prevision.AgregaSinDatos();
    const QVariantList &valores = pendiente.fila.valores;
    m_prevision.Agrega(valores.at(columnas[0]), valores.at(columnas[1]), valores.at(columnas[2]), valores.at(columnas[3]),
                       valores.at(columnas[4]), valores.at(columnas[5]));
}

// Reads m_lote, so it may only be called while Guarda is working on a batch. A batch with no
// headers is described by the sale whose lines it holds.
QString GuardadoVentas::Donde() const
{
    if (m_lote->ventas.isEmpty())
        return QStringLiteral("Al guardar las partidas de la venta %1 (%2)").arg(m_lote->renglonActual).arg(m_lote->descripcionActual);
    return QStringLiteral("Al guardar las ventas %1 a %2 del archivo")
        .arg(m_lote->ventas.first().venta.renglon)
        .arg(m_lote->ventas.last().venta.renglon);
}
