#include "LectorLotes.h"

#include "EscritorTransferencia.h"
#include "EsquemaTabla.h"
#include "MarcasTransferencia.h"
#include "ValorTexto.h"

#include <QBuffer>

namespace {

QString ColumnaVaciada() { return QStringLiteral("CBB"); }

// What EscribeRegistro gives back when the record went in whole.
constexpr qsizetype kRegistroEscrito = -1;
// ... and when the writer failed without a character to blame.
constexpr qsizetype kFallaEscritor = -2;

QString BinarioEnEncabezado(const QString &venta, const QString &columna, const QString &tabla)
{
    return QStringLiteral("La %1 no se puede exportar.\r\nLa columna «%2» de «%3» guarda datos binarios, "
                          "que el archivo de ventas no puede llevar.")
        .arg(venta, columna, tabla);
}

QString BinarioEnPartida(const QString &venta, const QString &columna, const QString &partida, const QString &tabla)
{
    return QStringLiteral("La %1 no se puede exportar.\r\nLa columna «%2» de la partida %3 en «%4» guarda "
                          "datos binarios, que el archivo de ventas no puede llevar.")
        .arg(venta, columna, partida, tabla);
}

} // namespace

void LectorLotes::Textos::Limpia()
{
    m_caracteres.resize(0);   // the room stays for the next batch
    m_finales.resize(0);
}

void LectorLotes::Textos::Guarda()
{
    m_caracteres += m_nuevo;
    m_finales << m_caracteres.size();
}

QString LectorLotes::Textos::Texto(qsizetype i) const
{
    const qsizetype desde = i == 0 ? 0 : m_finales.at(i - 1);
    return QString::fromRawData(m_caracteres.constData() + desde, m_finales.at(i) - desde);
}

LectorLotes::LectorLotes(const QSqlDatabase &cnn, const QList<ListaColumnas> &listas, const QLocale &region)
    : m_cnn(cnn)
    , m_listas(listas)
    , m_region(region)
{
}

const ListaColumnas &LectorLotes::Lista(const QString &tabla) const
{
    for (const ListaColumnas &lista : m_listas) {
        if (lista.tabla == tabla)
            return lista;
    }
    Q_UNREACHABLE();
}

// "factura A 1523 (Id 57)"; worked out only for a message.
QString LectorLotes::NombreVenta(TipoVenta tipo, qint32 id, const EncabezadoLeido &venta)
{
    const QString documento = QStringLiteral("%1 %2").arg(venta.serie.toString(), venta.numero.toString()).trimmed();
    return QStringLiteral("%1 %2 (Id %3)").arg(NombreDeVenta(tipo), documento).arg(id).simplified();
}

LoteEscrito LectorLotes::Lee(const LoteVentas &lote, const QList<ClaveVenta> &ventas)
{
    LoteEscrito escrito;
    QVariantList ids;
    ids.reserve(lote.fin - lote.inicio);
    for (qsizetype k = lote.inicio; k < lote.fin; ++k)
        ids << ventas.at(k).id;
    m_leidas.clear();
    m_leidas.reserve(ids.size());
    m_textosEncabezados.Limpia();
    m_textosPartidas.Limpia();
    if (!LeeEncabezados(lote.tipo, ids, &escrito.error) || !LeeDetalles(lote.tipo, ids, &escrito.error))
        return escrito;

    QBuffer buffer(&escrito.bytes);
    buffer.open(QIODevice::WriteOnly);
    EscritorTransferencia escritor(&buffer);
    if (Escribe(lote, ventas, escritor, &escrito) && !escritor.Termina())
        escrito.error = escritor.Error();
    buffer.close();
    if (!escrito.error.isEmpty())
        escrito.bytes.clear();
    return escrito;
}

bool LectorLotes::LeeEncabezados(TipoVenta tipo, const QVariantList &ids, QString *error)
{
    const ListaColumnas &lista = Lista(TablaDeVenta(tipo));
    // "CBB" is never carried: not even read (it holds pictures).
    QStringList columnas{EsquemaTabla::Cita(lista.enlace)};
    for (const QString &nombre : lista.nombres)
        columnas << (nombre == ColumnaVaciada() ? QStringLiteral("NULL AS ") + EsquemaTabla::Cita(nombre) : EsquemaTabla::Cita(nombre));
    ConjuntoDatos &rs = m_encabezados;
    const QString fuente = QStringLiteral("%1 where %2 in (%3)").arg(lista.tabla, EsquemaTabla::Cita(lista.enlace), EsquemaTabla::Marcas(ids.size()));
    m_bases.AbrirTabla(rs, m_cnn, fuente, ids, columnas.join(QLatin1Char(',')));
    if (!rs.Abierto()) {
        *error = QStringLiteral("No se pudieron leer las ventas de «%1».\r\n%2").arg(lista.tabla, m_bases.Error());
        return false;
    }
    const int serie = rs.IndiceColumna(QStringLiteral("Serie"));
    const int numero = rs.IndiceColumna(QStringLiteral("Factura"));
    const int columnasFila = rs.CuentaColumnas();
    for (; !rs.FinDeFilas(); rs.Siguiente()) {
        const qint32 id = rs.Valor(0).toInt();
        EncabezadoLeido venta;
        if (serie >= 0)
            venta.serie = rs.Valor(serie);
        if (numero >= 0)
            venta.numero = rs.Valor(numero);
        venta.encabezado = m_textosEncabezados.Cuenta();
        for (int i = 1; i < columnasFila; ++i) {
            if (!TextoDeValor(rs.Valor(i), rs.TipoColumna(i), &m_textosEncabezados.Nuevo(), m_region)) {
                *error = BinarioEnEncabezado(NombreVenta(tipo, id, venta), lista.nombres.at(i - 1), lista.tabla);
                return false;
            }
            m_textosEncabezados.Guarda();
        }
        m_leidas.insert(id, venta);
    }
    if (!rs.Error().isEmpty()) {
        *error = QStringLiteral("Se interrumpió la lectura de las ventas de «%1».\r\n%2").arg(lista.tabla, rs.Error());
        return false;
    }
    return true;
}

bool LectorLotes::LeeDetalles(TipoVenta tipo, const QVariantList &ids, QString *error)
{
    const ListaColumnas &lista = Lista(Transferencia::TablaDetalle(TablaDeVenta(tipo)));
    const QString enlace = EsquemaTabla::Cita(lista.enlace);
    ConjuntoDatos &rs = m_detalles;
    const QString fuente = QStringLiteral("%1 where %2 in (%3) order by %2,%4")
                               .arg(lista.tabla, enlace, EsquemaTabla::Marcas(ids.size()), EsquemaTabla::Cita(QStringLiteral("Partida")));
    m_bases.AbrirTabla(rs, m_cnn, fuente, ids);
    if (!rs.Abierto()) {
        *error = QStringLiteral("No se pudieron leer las partidas de «%1».\r\n%2").arg(lista.tabla, m_bases.Error());
        return false;
    }
    const int partida = rs.IndiceColumna(QStringLiteral("Partida"));
    const int columnasFila = rs.CuentaColumnas();
    QString sinVenta;   // the texts of a line whose sale is gone are checked, not kept
    qsizetype guardadas = 0;   // rows
    for (; !rs.FinDeFilas(); rs.Siguiente()) {
        const qint32 id = rs.Valor(0).toInt();
        // The lines come by sale: a sale's lines are one run of rows.
        const auto venta = m_leidas.find(id);
        if (venta != m_leidas.end()) {
            if (venta->partidas == 0)
                venta->primeraPartida = guardadas;
            ++venta->partidas;
            ++guardadas;
        }
        for (int i = 1; i < columnasFila; ++i) {
            QString &texto = venta != m_leidas.end() ? m_textosPartidas.Nuevo() : sinVenta;
            if (!TextoDeValor(rs.Valor(i), rs.TipoColumna(i), &texto, m_region)) {
                const QString nombre = venta != m_leidas.end() ? NombreVenta(tipo, id, *venta)
                                                               : QStringLiteral("%1 (Id %2)").arg(NombreDeVenta(tipo)).arg(id);
                *error = BinarioEnPartida(nombre, lista.nombres.at(i - 1), rs.Valor(partida).toString(), lista.tabla);
                return false;
            }
            if (venta != m_leidas.end())
                m_textosPartidas.Guarda();
        }
    }
    if (!rs.Error().isEmpty()) {
        *error = QStringLiteral("Se interrumpió la lectura de las partidas de «%1».\r\n%2").arg(lista.tabla, rs.Error());
        return false;
    }
    return true;
}

// kRegistroEscrito, kFallaEscritor, or the position of the value the file cannot carry.
qsizetype LectorLotes::EscribeRegistro(EscritorTransferencia &escritor, const QString &etiqueta, const Textos &textos,
                                       qsizetype desde, qsizetype cuenta)
{
    if (!(cuenta == 0 ? escritor.EscribeTextoFinal(etiqueta) : escritor.EscribeTexto(etiqueta)))
        return kFallaEscritor;
    for (qsizetype i = 0; i < cuenta; ++i) {
        const QString texto = textos.Texto(desde + i);
        if (i + 1 == cuenta ? escritor.EscribeTextoFinal(texto) : escritor.EscribeTexto(texto))
            continue;
        return escritor.CaracterInvalido().isEmpty() ? kFallaEscritor : i;
    }
    return kRegistroEscrito;
}

bool LectorLotes::Escribe(const LoteVentas &lote, const QList<ClaveVenta> &ventas, EscritorTransferencia &escritor,
                          LoteEscrito *escrito)
{
    const QString tabla = TablaDeVenta(lote.tipo);
    const ListaColumnas &listaEncabezado = Lista(tabla);
    const ListaColumnas &listaDetalle = Lista(Transferencia::TablaDetalle(tabla));
    const qsizetype anchoEncabezado = listaEncabezado.nombres.size();
    const qsizetype anchoPartida = m_detalles.CuentaColumnas() - 1;
    // The writer holds the reason; the sale, the column and where it is are told here.
    const auto rechazo = [&](qint32 id, const EncabezadoLeido &venta, const QString &columna, const QString &donde) {
        QString motivo = escritor.Error();
        motivo[0] = motivo.at(0).toLower();
        escrito->error = QStringLiteral("La %1 no se puede exportar.\r\nLa columna «%2» %3: %4")
                             .arg(NombreVenta(lote.tipo, id, venta), columna, donde, motivo);
        return false;
    };
    if (lote.seccion && !escritor.EscribeSeccion(tabla)) {
        escrito->error = escritor.Error();
        return false;
    }
    escrito->escritas.reserve(lote.fin - lote.inicio);
    for (qsizetype k = lote.inicio; k < lote.fin; ++k) {
        escrito->avisadas = k - lote.inicio + 1;
        const qint32 id = ventas.at(k).id;
        // Deleted since the search: skipped, not counted.
        const auto venta = m_leidas.constFind(id);
        if (venta == m_leidas.cend())
            continue;
        qsizetype falla = EscribeRegistro(escritor, Transferencia::EtiquetaEncabezado(), m_textosEncabezados,
                                          venta->encabezado, anchoEncabezado);
        if (falla >= 0)
            return rechazo(id, *venta, listaEncabezado.nombres.at(falla), QStringLiteral("de «%1»").arg(tabla));
        for (qsizetype p = 0; falla == kRegistroEscrito && p < venta->partidas; ++p) {
            const qsizetype desde = (venta->primeraPartida + p) * anchoPartida;
            falla = EscribeRegistro(escritor, Transferencia::EtiquetaDetalle(), m_textosPartidas, desde, anchoPartida);
            if (falla >= 0)
                return rechazo(id, *venta, listaDetalle.nombres.at(falla),
                               QStringLiteral("de la partida %1 en «%2»")
                                   .arg(m_textosPartidas.Texto(desde), listaDetalle.tabla));
        }
        if (falla == kFallaEscritor) {
            escrito->error = escritor.Error();
            return false;
        }
        escrito->escritas << ventas.at(k);
    }
    return true;
}
