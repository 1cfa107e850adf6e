#include "GuardadoVentas.h"

#include "FallasServidor.h"
#include "MarcasTransferencia.h"
#include "RetiroVentas.h"
#include "libRQCM.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace {
constexpr qsizetype kVentasPorLote = 250;
constexpr qsizetype kDetallesPorLote = 2500;
constexpr qsizetype kConsultasGuardadas = 16;

// A number of the file as the whole number rqVal gives; false when it does not fit.
template <typename Entero>
bool EnteroDe(const QString &texto, Entero *valor)
{
    const double numero = std::trunc(libRQCM::rqVal(texto));
    if (numero < double(std::numeric_limits<Entero>::min()) || numero > double(std::numeric_limits<Entero>::max()))
        return false;
    *valor = Entero(numero);
    return true;
}

// Blanks around the series do not make another sale (tabs and others do).
QString SinEspacios(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio) == QLatin1Char(' '))
        ++inicio;
    while (fin > inicio && texto.at(fin - 1) == QLatin1Char(' '))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

// Where the header values the import reads itself stand in the file's list: by
// their names, or at the usual positions when the list lacks the name.
struct PosicionesVenta
{
    int numero = 0, serie = 1, cliente = 2, fecha = 3, subtotal = 15, iva = 16, impuestoAd = 17;
    int formaPago = -1;
};

PosicionesVenta PosicionesDe(const QStringList &campos)
{
    const auto busca = [&](std::initializer_list<QLatin1String> nombres, int porOmision) {
        for (const QLatin1String nombre : nombres) {
            for (int i = 0; i < campos.size(); ++i) {
                if (campos.at(i).compare(nombre, Qt::CaseInsensitive) == 0)
                    return i;
            }
        }
        return porOmision;
    };
    PosicionesVenta p;
    p.numero = busca({QLatin1String("Factura"), QLatin1String("Remision")}, p.numero);
    p.serie = busca({QLatin1String("Serie")}, p.serie);
    p.cliente = busca({QLatin1String("Cliente")}, p.cliente);
    p.fecha = busca({QLatin1String("Fecha")}, p.fecha);
    p.subtotal = busca({QLatin1String("Subtotal")}, p.subtotal);
    p.iva = busca({QLatin1String("IVA")}, p.iva);
    p.impuestoAd = busca({QLatin1String("ImpuestoAd")}, p.impuestoAd);
    p.formaPago = busca({QLatin1String("FormaPago")}, p.formaPago);
    return p;
}

// Header columns the posting needs as the file has them: a value of these that the
// destination cannot take refuses the sale rather than post it with a default.
bool LaNecesitaLaContabilizacion(const QString &columna, bool contado)
{
    static const QStringList siempre{QStringLiteral("Cliente"), QStringLiteral("Fecha"),      QStringLiteral("Subtotal"),
                                     QStringLiteral("IVA"),     QStringLiteral("ImpuestoAd"), QStringLiteral("FormaPago")};
    static const QStringList aCredito{QStringLiteral("Vence"), QStringLiteral("Pagos")};
    return siempre.contains(columna, Qt::CaseInsensitive) || (!contado && aCredito.contains(columna, Qt::CaseInsensitive));
}

// The columns and values of a row without those it leaves out.
QList<const ColumnaTabla *> ColumnasSin(QList<const ColumnaTabla *> columnas, const QList<int> &omitidas)
{
    for (qsizetype i = omitidas.size() - 1; i >= 0; --i)
        columnas.removeAt(omitidas.at(i));
    return columnas;
}

QVariantList ValoresSin(QVariantList valores, const QList<int> &omitidas)
{
    for (qsizetype i = omitidas.size() - 1; i >= 0; --i)
        valores.removeAt(omitidas.at(i));
    return valores;
}
} // namespace

struct GuardadoVentas::Destino
{
    std::unique_ptr<TablaDestino> tabla;
    std::unique_ptr<InsercionFilas> insercion;
    QString error;   // why the table cannot take rows; empty when it can
    const ColumnaTabla *serie = nullptr;
    const ColumnaTabla *factura = nullptr;   // "Factura", or "Remision" where the table has no "Factura"
    PosicionesVenta posiciones;
    QHash<QString, std::shared_ptr<QSqlQuery>> duplicadas;   // by the sales checked per series
};

struct GuardadoVentas::VentaPendiente
{
    VentaLeida venta;
    Destino *destino = nullptr;
    FilaDestino fila;
    qint32 numero = 0;
    QString serie;
    QString rechazo;   // why it cannot be stored; empty while it can
    bool duplicada = false;
};

struct GuardadoVentas::DetallePendiente
{
    qsizetype pendiente = -1;   // the header waiting in the batch, or -1 when it is stored
    qint32 id = 0;              // the stored header's Id, when pendiente is -1
    Destino *destino = nullptr;
    FilaDestino fila;
    qint64 renglon = 0;
    QString venta;
    qint16 partida = 0;

    QString Descripcion() const { return QStringLiteral("%1, partida %2").arg(venta).arg(partida); }
};

GuardadoVentas::GuardadoVentas(const QSqlDatabase &cnn, const LimitesServidor &limites, AvisosImportacion *avisos,
                               ResultadoImportacion *resultado)
    : m_cnn(cnn)
    , m_limites(limites)
    , m_avisos(avisos)
    , m_resultado(resultado)
{
    // Each import learns the destination's columns afresh, once.
    EsquemaTabla::Olvida(cnn);
}

GuardadoVentas::~GuardadoVentas() = default;

GuardadoVentas::Destino *GuardadoVentas::DestinoDe(const QString &tabla, const QStringList &campos)
{
    if (auto conocido = m_destinos.value(tabla))
        return conocido.get();
    auto destino = std::make_shared<Destino>();
    destino->tabla = std::make_unique<TablaDestino>(m_cnn, tabla, campos);
    QList<OmisionImportacion> omitidas;
    if (destino->tabla->Prepara(&omitidas)) {
        destino->insercion = std::make_unique<InsercionFilas>(m_cnn, tabla, m_limites);
        destino->serie = destino->tabla->Busca(QStringLiteral("Serie"));
        destino->factura = destino->tabla->Busca(QStringLiteral("Factura"));
        if (!destino->factura)
            destino->factura = destino->tabla->Busca(QStringLiteral("Remision"));
        destino->posiciones = PosicionesDe(campos);
    } else {
        destino->error = destino->tabla->Error();
        omitidas << OmisionImportacion{0, QString(), tabla, QString(), QString(), destino->error};
    }
    for (const OmisionImportacion &omision : omitidas)
        m_resultado->Omite(omision);
    m_destinos.insert(tabla, destino);
    return destino.get();
}

bool GuardadoVentas::GuardaVenta(TipoVenta tipo, const QStringList &datos, const QStringList &campos, qint64 renglon)
{
    VentaPendiente pendiente;
    VentaLeida &venta = pendiente.venta;
    venta.renglon = renglon;
    venta.tipo = tipo;
    pendiente.destino = DestinoDe(TablaDeVenta(tipo), campos);
    const PosicionesVenta &en = pendiente.destino->posiciones;
    venta.numero = datos.value(en.numero);
    venta.serie = datos.value(en.serie);
    venta.cliente = datos.value(en.cliente);
    venta.fecha = datos.value(en.fecha);
    venta.subtotal = datos.value(en.subtotal);
    venta.iva = datos.value(en.iva);
    venta.impuestoAd = datos.value(en.impuestoAd);
    venta.contado = en.formaPago >= 0 && datos.value(en.formaPago) == QLatin1String("E");
    pendiente.serie = SinEspacios(venta.serie);

    if (!pendiente.destino->error.isEmpty())
        pendiente.rechazo = pendiente.destino->error;
    else if (!pendiente.destino->serie || !pendiente.destino->factura)
        pendiente.rechazo = QStringLiteral("la tabla %1 no tiene las columnas Serie y Factura").arg(venta.Tabla());
    else if (!EnteroDe(venta.numero, &pendiente.numero))
        pendiente.rechazo = QStringLiteral("el número \"%1\" no cabe en la columna Factura").arg(venta.numero);

    const QString numeroEnLote = venta.Tabla() + QLatin1Char('\n') + QString::number(pendiente.numero);
    if (m_ventas.size() >= kVentasPorLote || m_numerosEnLote.contains(numeroEnLote)) {
        if (!Vacia())
            return false;
    }
    if (pendiente.rechazo.isEmpty()) {
        QList<OmisionImportacion> omitidas;
        pendiente.fila = pendiente.destino->tabla->Convierte(datos, false, &omitidas);
        pendiente.rechazo = RechazoPorValores(*pendiente.destino, pendiente.fila, omitidas, venta.contado);
        if (pendiente.rechazo.isEmpty()) {
            Omite(omitidas, renglon, venta.Descripcion());
            m_numerosEnLote.insert(numeroEnLote);
        }
    }
    m_hayVenta = true;
    m_ventaActual = m_ventas.size();
    m_idActual = 0;
    m_renglonActual = renglon;
    m_descripcionActual = venta.Descripcion();
    m_partidas.clear();
    m_ventas << pendiente;
    return true;
}

QString GuardadoVentas::RechazoPorValores(const Destino &destino, const FilaDestino &fila,
                                          const QList<OmisionImportacion> &omitidas, bool contado)
{
    // Stored without its exact series and number, a sale could never be found as a
    // duplicate again: every later import would charge it once more.
    const QList<const ColumnaTabla *> &columnas = destino.tabla->Columnas();
    for (const ColumnaTabla *clave : {destino.serie, destino.factura}) {
        const int posicion = int(columnas.indexOf(clave));
        if (posicion >= 0 && fila.omitidas.contains(posicion)) {
            for (const OmisionImportacion &omision : omitidas) {
                if (omision.columna == clave->nombre)
                    return QStringLiteral("%1 \"%2\" no se puede guardar tal cual en la columna: %3")
                        .arg(clave->nombre, omision.valor, omision.motivo);
            }
            return QStringLiteral("la venta no tiene %1").arg(clave->nombre);
        }
    }
    for (const OmisionImportacion &omision : omitidas) {
        if (LaNecesitaLaContabilizacion(omision.columna, contado))
            return QStringLiteral("%1 \"%2\": %3").arg(omision.columna, omision.valor, omision.motivo);
    }
    return QString();
}

bool GuardadoVentas::GuardaDetalle(TipoVenta tipo, const QStringList &datos, const QStringList &campos)
{
    if (!m_hayVenta)
        return true;
    const bool sinVenta = m_ventaActual >= 0 ? !m_ventas.at(m_ventaActual).rechazo.isEmpty() : m_idActual == 0;
    if (sinVenta)
        return true;
    qint16 partida = 0;
    EnteroDe(datos.value(0), &partida);
    if (m_partidas.contains(partida))
        return true;
    m_partidas.insert(partida);

    const QString tabla = Transferencia::TablaDetalle(TablaDeVenta(tipo));
    Destino *destino = DestinoDe(tabla, campos);
    if (!destino->error.isEmpty())
        return true;
    if (m_detalles.size() >= kDetallesPorLote && !Vacia())
        return false;
    if (m_ventaActual < 0 && m_idActual == 0)
        return true;

    DetallePendiente detalle;
    detalle.pendiente = m_ventaActual;
    detalle.id = m_idActual;
    detalle.destino = destino;
    detalle.renglon = m_renglonActual;
    detalle.venta = m_descripcionActual;
    detalle.partida = partida;
    QList<OmisionImportacion> omitidas;
    detalle.fila = destino->tabla->Convierte(datos, true, &omitidas);
    if (!omitidas.isEmpty())
        Omite(omitidas, detalle.renglon, detalle.Descripcion());
    m_detalles << detalle;
    return true;
}

bool GuardadoVentas::Termina()
{
    return Vacia();
}

bool GuardadoVentas::Vacia()
{
    if (m_ventas.isEmpty() && m_detalles.isEmpty())
        return true;
    QHash<Destino *, QList<qsizetype>> porTabla;
    for (qsizetype i = 0; i < m_ventas.size(); ++i) {
        if (m_ventas.at(i).rechazo.isEmpty())
            porTabla[m_ventas.at(i).destino] << i;
    }
    for (auto it = porTabla.cbegin(); it != porTabla.cend(); ++it) {
        if (!BuscaDuplicadas(it.key(), it.value()))
            return false;
    }
    if (!InsertaVentas() || !InsertaDetalles())
        return false;
    Reporta();
    if (m_ventaActual >= 0) {
        m_idActual = m_ventas.at(m_ventaActual).venta.nuevoId;
        m_ventaActual = -1;
    }
    m_ventas.clear();
    m_detalles.clear();
    m_numerosEnLote.clear();
    return true;
}

// One locking read for the whole batch: the index range of every series and
// number is locked until the end of the transaction, so a second import running
// at the same time waits here instead of storing the same sale. No two headers
// of a batch share their number, so the number found tells which one it was.
bool GuardadoVentas::BuscaDuplicadas(Destino *destino, const QList<qsizetype> &indices)
{
    auto rechazaTodas = [&](const QSqlError &falla) {
        if (EsFallaFatal(falla, m_cnn)) {
            m_error = QStringLiteral("%1: %2").arg(Donde(), MotivoFalla(falla));
            return false;
        }
        for (qsizetype i : indices)
            m_ventas[i].rechazo = QStringLiteral("no se pudo comprobar si ya existe: %1").arg(MotivoFalla(falla));
        return true;
    };
    // One IN list per series: the server reads it in a fraction of the time it takes
    // over as many (series AND number) pairs.
    QList<QList<qsizetype>> porSerie;
    QHash<QString, qsizetype> grupoDe;
    for (qsizetype i : indices) {
        const auto grupo = grupoDe.constFind(m_ventas.at(i).serie);
        if (grupo == grupoDe.cend()) {
            grupoDe.insert(m_ventas.at(i).serie, porSerie.size());
            porSerie.append(QList<qsizetype>{i});
        } else {
            porSerie[*grupo].append(i);
        }
    }
    QString forma;
    for (const QList<qsizetype> &grupo : std::as_const(porSerie))
        forma += QString::number(grupo.size()) + QLatin1Char(',');
    // A statement per shape of the batch, a few kept.
    if (!destino->duplicadas.contains(forma) && destino->duplicadas.size() >= kConsultasGuardadas)
        destino->duplicadas.clear();
    std::shared_ptr<QSqlQuery> &consulta = destino->duplicadas[forma];
    if (!consulta) {
        QStringList condiciones;
        for (const QList<qsizetype> &grupo : std::as_const(porSerie))
            condiciones << QStringLiteral("(%1 = ? AND %2 IN (%3))")
                               .arg(EsquemaTabla::Cita(destino->serie->nombre), EsquemaTabla::Cita(destino->factura->nombre),
                                    EsquemaTabla::Marcas(grupo.size()));
        consulta = std::make_shared<QSqlQuery>(m_cnn);
        consulta->setForwardOnly(true);
        if (!consulta->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE")
                                   .arg(EsquemaTabla::Cita(destino->factura->nombre),
                                        EsquemaTabla::Cita(destino->tabla->Nombre()),
                                        condiciones.join(QStringLiteral(" OR "))))) {
            const QSqlError falla = consulta->lastError();
            consulta.reset();
            return rechazaTodas(falla);
        }
    }
    QHash<qint32, qsizetype> porNumero;
    int marca = 0;
    for (const QList<qsizetype> &grupo : std::as_const(porSerie)) {
        consulta->bindValue(marca++, m_ventas.at(grupo.first()).serie);
        for (qsizetype i : grupo) {
            consulta->bindValue(marca++, m_ventas.at(i).numero);
            porNumero.insert(m_ventas.at(i).numero, i);
        }
    }
    if (!consulta->exec())
        return rechazaTodas(consulta->lastError());
    while (consulta->next()) {
        const auto encontrada = porNumero.constFind(consulta->value(0).toInt());
        if (encontrada != porNumero.constEnd())
            m_ventas[*encontrada].duplicada = true;
    }
    consulta->finish();
    return true;
}

bool GuardadoVentas::InsertaVentas()
{
    qsizetype desde = 0;
    while (desde < m_ventas.size()) {
        const VentaPendiente &primera = m_ventas.at(desde);
        if (!primera.rechazo.isEmpty() || primera.duplicada) {
            ++desde;
            continue;
        }
        // A run of headers of one table that store the same columns.
        QList<qsizetype> tramo;
        QList<const QVariantList *> filas;
        QList<QVariantList> recortadas;
        recortadas.reserve(kVentasPorLote);
        qsizetype hasta = desde;
        for (; hasta < m_ventas.size(); ++hasta) {
            const VentaPendiente &venta = m_ventas.at(hasta);
            if (!venta.rechazo.isEmpty() || venta.duplicada)
                continue;
            if (venta.destino != primera.destino || venta.fila.omitidas != primera.fila.omitidas)
                break;
            tramo << hasta;
            if (venta.fila.omitidas.isEmpty()) {
                filas << &venta.fila.valores;
            } else {
                recortadas << ValoresSin(venta.fila.valores, venta.fila.omitidas);
                filas << &recortadas.last();
            }
        }
        QList<qint64> ids;
        QStringList rechazos;
        QList<QList<ValorRechazado>> sinValor;
        const QList<const ColumnaTabla *> columnas = ColumnasSin(primera.destino->tabla->Columnas(), primera.fila.omitidas);
        if (!primera.destino->insercion->Inserta(columnas, filas, &ids, &rechazos, &sinValor)) {
            m_error = QStringLiteral("%1: %2").arg(Donde(), primera.destino->insercion->Error());
            return false;
        }
        for (qsizetype t = 0; t < tramo.size(); ++t) {
            VentaPendiente &venta = m_ventas[tramo.at(t)];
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
                guardada.omitidas << int(primera.destino->tabla->Columnas().indexOf(columnas.at(rechazado.columna)));
            }
            if (const QString rechazo = RechazoPorValores(*venta.destino, guardada, omitidas, venta.venta.contado); !rechazo.isEmpty()) {
                // Stored, but not as the file has it: taken out again.
                if (ids.at(t) > 0 && ids.at(t) <= std::numeric_limits<qint32>::max())
                    m_retiradas << VentaRetirada{venta.venta.Tabla(), qint32(ids.at(t))};
                venta.rechazo = rechazo;
                continue;
            }
            for (const OmisionImportacion &omision : omitidas)
                m_resultado->Omite(omision);
            // A stored row without its key could not be posted nor linked to its lines.
            if (ids.at(t) <= 0 || ids.at(t) > std::numeric_limits<qint32>::max()) {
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
    qsizetype desde = 0;
    while (desde < m_detalles.size()) {
        const DetallePendiente &primero = m_detalles.at(desde);
        QList<qsizetype> tramo;
        QList<QVariantList> valores;
        valores.reserve(m_detalles.size() - desde);
        qsizetype hasta = desde;
        for (; hasta < m_detalles.size(); ++hasta) {
            const DetallePendiente &detalle = m_detalles.at(hasta);
            if (detalle.destino != primero.destino || detalle.fila.omitidas != primero.fila.omitidas)
                break;
            const qint32 id = detalle.pendiente >= 0 ? m_ventas.at(detalle.pendiente).venta.nuevoId : detalle.id;
            if (id == 0)
                continue;
            QVariantList fila = ValoresSin(detalle.fila.valores, detalle.fila.omitidas);
            fila.prepend(id);
            valores << fila;
            tramo << hasta;
        }
        if (!tramo.isEmpty()) {
            QList<const QVariantList *> filas;
            filas.reserve(valores.size());
            for (const QVariantList &fila : valores)
                filas << &fila;
            QList<const ColumnaTabla *> columnas = ColumnasSin(primero.destino->tabla->Columnas(), primero.fila.omitidas);
            columnas.prepend(&primero.destino->tabla->ColumnaClave());
            QStringList rechazos;
            QList<QList<ValorRechazado>> sinValor;
            if (!primero.destino->insercion->Inserta(columnas, filas, nullptr, &rechazos, &sinValor)) {
                m_error = QStringLiteral("%1: %2").arg(Donde(), primero.destino->insercion->Error());
                return false;
            }
            for (qsizetype t = 0; t < tramo.size(); ++t) {
                const DetallePendiente &detalle = m_detalles.at(tramo.at(t));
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
    return RetiraRechazadas();
}

// A sale is stored whole or not at all: a line the server refuses takes its sale out.
void GuardadoVentas::RechazaPorPartida(const DetallePendiente &detalle, const QString &motivo)
{
    const QString rechazo = QStringLiteral("la partida %1 no se guardó: %2").arg(detalle.partida).arg(motivo);
    if (detalle.pendiente >= 0) {
        VentaPendiente &venta = m_ventas[detalle.pendiente];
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
    if (m_avisos)
        m_avisos->Rechazada(venta);
    if (m_idActual == detalle.id)
        m_idActual = 0;
}

bool GuardadoVentas::RetiraRechazadas()
{
    QString error;
    const bool retiradas = RetiraVentas(m_cnn, m_retiradas, &error);
    m_retiradas.clear();
    if (!retiradas)
        m_error = QStringLiteral("%1: %2").arg(Donde(), error);
    return retiradas;
}

void GuardadoVentas::Reporta()
{
    for (VentaPendiente &pendiente : m_ventas) {
        VentaLeida &venta = pendiente.venta;
        ++m_resultado->leidas;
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
        if (m_avisos)
            m_avisos->Leida(venta);
    }
}

void GuardadoVentas::Omite(const QList<OmisionImportacion> &omitidas, qint64 renglon, const QString &venta)
{
    for (OmisionImportacion omision : omitidas) {
        omision.renglon = renglon;
        omision.venta = venta;
        m_resultado->Omite(omision);
    }
}

QString GuardadoVentas::Donde() const
{
    if (m_ventas.isEmpty())
        return QStringLiteral("Al guardar las partidas de la venta %1 (%2)").arg(m_renglonActual).arg(m_descripcionActual);
    return QStringLiteral("Al guardar las ventas %1 a %2 del archivo")
        .arg(m_ventas.first().venta.renglon)
        .arg(m_ventas.last().venta.renglon);
}
