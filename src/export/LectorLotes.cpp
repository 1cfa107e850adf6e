#include "LectorLotes.h"

#include "EscritorTransferencia.h"
#include "EsquemaTabla.h"
#include "MarcasTransferencia.h"

#include <QBuffer>

namespace {

// What the list of changes shows of a long value.
constexpr qsizetype kValorMostrado = 200;

// A copy: the texts of a batch point into its block, which the next batch reuses.
QString Copia(const QString &texto, qsizetype largo)
{
    return QString(texto.constData(), qMin(texto.size(), largo));
}

QString ValorMostrado(const QString &texto)
{
    QString mostrado = Copia(texto, kValorMostrado);
    if (texto.size() > kValorMostrado)
        mostrado += QChar(0x2026);
    return mostrado;
}

} // namespace

void LectorLotes::Textos::Limpia()
{
    m_caracteres.resize(0);   // the room stays for the next batch
    m_finales.resize(0);
    m_motivos.clear();
}

void LectorLotes::Textos::Guarda()
{
    m_caracteres += m_nuevo;
    m_finales << m_caracteres.size();
}

void LectorLotes::Textos::GuardaCambiado(const QString &motivo)
{
    m_motivos.insert(m_finales.size(), motivo);
    Guarda();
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
    if (!Escribe(lote, ventas, escritor, &escrito) || !escritor.Termina())
        escrito.error = escritor.Error();
    buffer.close();
    if (!escrito.error.isEmpty()) {
        escrito.bytes.clear();
        escrito.cambios.clear();
    }
    return escrito;
}

void LectorLotes::LeeValores(const ConjuntoDatos &rs, const ListaColumnas &lista, Textos &textos) const
{
    QString motivo;
    for (int i = 1; i < rs.CuentaColumnas(); ++i) {
        if (ColumnasExportacion::Texto(rs.Valor(i), rs.TipoColumna(i), lista.formas.at(i - 1), &textos.Nuevo(), &motivo,
                                       m_region))
            textos.Guarda();
        else
            textos.GuardaCambiado(motivo);
    }
}

bool LectorLotes::LeeEncabezados(TipoVenta tipo, const QVariantList &ids, QString *error)
{
    const ListaColumnas &lista = Lista(TablaDeVenta(tipo));
    ConjuntoDatos &rs = m_encabezados;
    const QString fuente = QStringLiteral("%1 where %2 in (%3)").arg(lista.tabla, EsquemaTabla::Cita(lista.enlace), EsquemaTabla::Marcas(ids.size()));
    m_bases.AbrirTabla(rs, m_cnn, fuente, ids, ColumnasExportacion::Seleccion(lista.enlace, lista.nombres, lista.formas));
    if (!rs.Abierto()) {
        *error = QStringLiteral("No se pudieron leer las ventas de «%1».\r\n%2").arg(lista.tabla, m_bases.Error());
        return false;
    }
    const int serie = rs.IndiceColumna(QStringLiteral("Serie"));
    const int numero = rs.IndiceColumna(QStringLiteral("Factura"));
    for (; !rs.FinDeFilas(); rs.Siguiente()) {
        EncabezadoLeido venta;
        venta.encabezado = m_textosEncabezados.Cuenta();
        LeeValores(rs, lista, m_textosEncabezados);
        if (serie >= 0)
            venta.serie = Copia(m_textosEncabezados.Texto(venta.encabezado + serie - 1), kValorMostrado);
        if (numero >= 0)
            venta.numero = Copia(m_textosEncabezados.Texto(venta.encabezado + numero - 1), kValorMostrado);
        m_leidas.insert(rs.Valor(0).toInt(), venta);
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
    m_bases.AbrirTabla(rs, m_cnn, fuente, ids, ColumnasExportacion::Seleccion(lista.enlace, lista.nombres, lista.formas));
    if (!rs.Abierto()) {
        *error = QStringLiteral("No se pudieron leer las partidas de «%1».\r\n%2").arg(lista.tabla, m_bases.Error());
        return false;
    }
    qsizetype guardadas = 0;   // rows
    for (; !rs.FinDeFilas(); rs.Siguiente()) {
        // The lines come by sale: a sale's lines are one run of rows. Those of a
        // sale deleted meanwhile are not written.
        const auto venta = m_leidas.find(rs.Valor(0).toInt());
        if (venta == m_leidas.end())
            continue;
        if (venta->partidas == 0)
            venta->primeraPartida = guardadas;
        ++venta->partidas;
        ++guardadas;
        LeeValores(rs, lista, m_textosPartidas);
    }
    if (!rs.Error().isEmpty()) {
        *error = QStringLiteral("Se interrumpió la lectura de las partidas de «%1».\r\n%2").arg(lista.tabla, rs.Error());
        return false;
    }
    return true;
}

// Each value that the file carries otherwise than stored goes into *cambios, in
// the order written. False only when the writer failed.
bool LectorLotes::EscribeRegistro(EscritorTransferencia &escritor, const QString &etiqueta, const Registro &registro,
                                  QList<CambioExportacion> *cambios)
{
    const qsizetype cuenta = registro.lista.nombres.size();
    if (!(cuenta == 0 ? escritor.EscribeTextoFinal(etiqueta) : escritor.EscribeTexto(etiqueta)))
        return false;
    for (qsizetype i = 0; i < cuenta; ++i) {
        const QString texto = registro.textos.Texto(registro.desde + i);
        if (!escritor.EscribeValor(texto, i + 1 == cuenta))
            return false;
        QString motivo = registro.textos.Motivo(registro.desde + i);
        QString valor = texto;
        if (!escritor.Sustituidos().isEmpty()) {
            for (const QString &caracter : escritor.Sustituidos())
                valor.replace(caracter, QStringLiteral("?"));
            motivo = EscritorTransferencia::MotivoSustitucion(escritor.Sustituidos());
        }
        if (motivo.isEmpty())
            continue;
        CambioExportacion cambio = registro.cambio;
        cambio.columna = registro.lista.nombres.at(i);
        cambio.valor = ValorMostrado(valor);
        cambio.motivo = motivo;
        *cambios << cambio;
    }
    return true;
}

bool LectorLotes::Escribe(const LoteVentas &lote, const QList<ClaveVenta> &ventas, EscritorTransferencia &escritor,
                          LoteEscrito *escrito)
{
    const QString tabla = TablaDeVenta(lote.tipo);
    const ListaColumnas &listaEncabezado = Lista(tabla);
    const ListaColumnas &listaDetalle = Lista(Transferencia::TablaDetalle(tabla));
    const qsizetype anchoPartida = listaDetalle.nombres.size();
    if (lote.seccion && !escritor.EscribeSeccion(tabla))
        return false;
    escrito->escritas.reserve(lote.fin - lote.inicio);
    for (qsizetype k = lote.inicio; k < lote.fin; ++k) {
        escrito->avisadas = k - lote.inicio + 1;
        const ClaveVenta &clave = ventas.at(k);
        // Deleted since the search: skipped, not counted.
        const auto venta = m_leidas.constFind(clave.id);
        if (venta == m_leidas.cend())
            continue;
        CambioExportacion cambio;
        cambio.renglon = escrito->escritas.size() + 1;
        cambio.venta = clave;
        cambio.serie = venta->serie;
        cambio.numero = venta->numero;
        cambio.tabla = tabla;
        if (!EscribeRegistro(escritor, Transferencia::EtiquetaEncabezado(),
                             Registro{listaEncabezado, m_textosEncabezados, venta->encabezado, cambio}, &escrito->cambios))
            return false;
        cambio.tabla = listaDetalle.tabla;
        for (qsizetype p = 0; p < venta->partidas; ++p) {
            const Registro partida{listaDetalle, m_textosPartidas, (venta->primeraPartida + p) * anchoPartida, cambio};
            if (!EscribeRegistro(escritor, Transferencia::EtiquetaDetalle(), partida, &escrito->cambios))
                return false;
        }
        escrito->escritas << clave;
    }
    return true;
}
