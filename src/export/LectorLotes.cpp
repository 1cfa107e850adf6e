/*
 * Reads one batch of sales and formats it as a block of bytes to be appended to the file. Lee()
 * loads first the headers and then the detail lines into two flat stores of text, and only then
 * writes sale by sale out of them. m_leidas joins both: the header query enters each sale it finds
 * with the position of its first value, and the detail query adds where its lines start and how
 * many there are. A sale without an entry is passed over by the detail query and by the writing
 * alike.
 */
#include "LectorLotes.h"

#include "EscritorTransferencia.h"
#include "EsquemaTabla.h"
#include "MarcasTransferencia.h"

#include <QBuffer>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// What the list of changes shows of a long value.
constexpr qsizetype kValorMostrado = 200;

// A text of 250 characters shows its first 200 and an ellipsis; one of exactly 200 is shown whole,
// without it.
QString ValorMostrado(const QString &texto)
{
    QString mostrado = texto.left(kValorMostrado);
    if (texto.size() > kValorMostrado)
        mostrado += QChar(0x2026);
    return mostrado;
}

// The link value of a row as the server writes it; 0 when it is no whole number.
qint32 Enlace(const char *valor, qsizetype largo)
{
    qint32 numero = 0;
    if (!valor)
        return 0;
    // The conversion stops at the first character that is no digit, hence the check that it
    // reached the end: "12.5" stops after 12 and gives 0, as does a number too large for 32 bits.
    const auto [fin, error] = std::from_chars(valor, valor + largo, numero);
    return error == std::errc() && fin == valor + largo ? numero : 0;
}

// Position of a column among the names written, -1 when the list lacks it.
int Posicion(const ListaColumnas &lista, const QString &nombre)
{
    for (int i = 0; i < int(lista.nombres.size()); ++i) {
        if (lista.nombres.at(i).compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A single column of form Tal sends the whole table by Qt's route, since a selection is read by
// one route only.
bool LeeTextosServidor(const ListaColumnas &lista)
{
    return std::all_of(lista.formas.cbegin(), lista.formas.cend(), ColumnasExportacion::LeeTextoServidor);
}

} // namespace

void LectorLotes::Textos::Limpia()
{
    m_bytes.resize(0);   // the room stays for the next batch
    m_finales.resize(0);
    m_motivos.clear();
}

// Closes the value whose bytes were appended to the store. Only end positions are kept: "12", ""
// and "abc" leave 2, 2 and 5, so value 1 is empty and value 2 runs from 2 to 5.
void LectorLotes::Textos::Guarda()
{
    m_finales << m_bytes.size();
}

void LectorLotes::Textos::GuardaCambiado(const QString &motivo)
{
    // Before Guarda() the count of ends is still the index of the value being closed; the other
    // way round the reason would go to the next value.
    m_motivos.insert(m_finales.size(), motivo);
    Guarda();
}

// The view points into the store, so it is good only until more text is appended or the store is
// cleared.
QByteArrayView LectorLotes::Textos::Texto(qsizetype i) const
{
    const qsizetype desde = i == 0 ? 0 : m_finales.at(i - 1);
    return QByteArrayView(m_bytes.constData() + desde, m_finales.at(i) - desde);
}

LectorLotes::LectorLotes(const QSqlDatabase &cnn, const QList<ListaColumnas> &listas, const QLocale &region)
    : m_cnn(cnn)
    , m_listas(listas)
    , m_region(region)
    , m_directa(cnn)
{
}

// `tabla` must be one of the lists given to the constructor: running past the loop is undefined
// behaviour, not an error that is reported.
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
    QStringList claves;
    ids.reserve(lote.fin - lote.inicio);
    claves.reserve(lote.fin - lote.inicio);
    for (qsizetype k = lote.inicio; k < lote.fin; ++k) {
        // The keys are kept twice: as values to bind for Qt's route, and as digits to put into the
        // SQL of the direct one, which binds nothing.
        ids << ventas.at(k).id;
        claves << QString::number(ventas.at(k).id);
    }
    const QString lista = claves.join(QLatin1Char(','));
    m_leidas.clear();
    m_leidas.reserve(ids.size());
    m_textosEncabezados.Limpia();
    m_textosPartidas.Limpia();
    // Headers go first because the detail lines are matched against the sales they enter in
    // m_leidas.
    if (!LeeEncabezados(lote.tipo, ids, lista, &escrito.error) || !LeeDetalles(lote.tipo, ids, lista, &escrito.error))
        return escrito;

    QBuffer buffer(&escrito.bytes);
    buffer.open(QIODevice::WriteOnly);
    EscritorTransferencia escritor(&buffer);
    if (!Escribe(lote, ventas, escritor, &escrito) || !escritor.Termina())
        escrito.error = escritor.Error();
    buffer.close();
    if (!escrito.error.isEmpty()) {
        // A batch is handed over whole or not at all. `avisadas` is left as it is, so the caller
        // can still tell how far the writing came.
        escrito.bytes.clear();
        escrito.cambios.clear();
    }
    return escrito;
}

// Runs the selection by one of two routes, both leaving the same layout in `textos`. alLeer gets
// the link value before the row's values are stored, and false from it leaves the row out. The
// stored rows are thus contiguous, each of lista.nombres.size() values, which the index arithmetic
// in Escribe() depends on.
template<typename AlLeer>
bool LectorLotes::LeeFilas(const Lectura &lectura, const QVariantList &ids, ConjuntoDatos &rs, Textos &textos,
                           AlLeer alLeer, QString *error)
{
    const ListaColumnas &lista = lectura.lista;
    const QString seleccion = ColumnasExportacion::Seleccion(lista.enlace, lista.nombres, lista.formas);
    const auto falla = [&](const QString &causa) {
        *error = QStringLiteral("No se pudieron leer las %1 de «%2».\r\n%3").arg(lectura.que, lista.tabla, causa);
        return false;
    };
    const auto interrumpe = [&](const QString &causa) {
        *error = QStringLiteral("Se interrumpió la lectura de las %1 de «%2».\r\n%3").arg(lectura.que, lista.tabla, causa);
        return false;
    };
    if (m_directa.Disponible() && LeeTextosServidor(lista)) {
        if (!m_directa.Ejecuta(QStringLiteral("SELECT %1 FROM %2").arg(seleccion, lectura.fuenteFija)))
            return falla(QStringLiteral("No se puede consultar %1: %2").arg(lista.tabla, m_directa.Error()));
        while (m_directa.Siguiente()) {
            if (!alLeer(Enlace(m_directa.Valor(0), m_directa.Largo(0))))
                continue;
            // Column 0 is the link and is not stored, so column i has the form i - 1. The text is
            // appended straight to the store, and Guarda() or GuardaCambiado() must close it
            // before the next one.
            for (int i = 1; i < m_directa.Columnas(); ++i) {
                if (ColumnasExportacion::TextoDeServidor(m_directa.Valor(i), m_directa.Largo(i), lista.formas.at(i - 1),
                                                         &textos.Bloque(), &m_motivo, m_region))
                    textos.Guarda();
                else
                    textos.GuardaCambiado(m_motivo);
            }
        }
        // Siguiente() also ends the loop when the reading breaks off; without this check a cut
        // selection would pass for a complete one.
        return m_directa.Error().isEmpty() || interrumpe(m_directa.Error());
    }

    m_bases.AbrirTabla(rs, m_cnn, lectura.fuente, ids, seleccion);
    if (!rs.Abierto())
        return falla(m_bases.Error());
    QString texto;
    for (; !rs.FinDeFilas(); rs.Siguiente()) {
        if (!alLeer(rs.Valor(0).toInt()))
            continue;
        for (int i = 1; i < rs.CuentaColumnas(); ++i) {
            const bool tal = ColumnasExportacion::Texto(rs.Valor(i), rs.TipoColumna(i), lista.formas.at(i - 1), &texto,
                                                        &m_motivo, m_region.region);
            textos.Bloque() += texto.toUtf8();
            if (tal)
                textos.Guarda();
            else
                textos.GuardaCambiado(m_motivo);
        }
    }
    return rs.Error().isEmpty() || interrumpe(rs.Error());
}

bool LectorLotes::LeeEncabezados(TipoVenta tipo, const QVariantList &ids, const QString &claves, QString *error)
{
    const ListaColumnas &lista = Lista(TablaDeVenta(tipo));
    // %3 stays open here and is filled twice: with placeholders for Qt's route and with the ids
    // themselves for the direct one.
    const QString donde = QStringLiteral("%1 where %2 in (%3)").arg(lista.tabla, EsquemaTabla::Cita(lista.enlace));
    const Lectura lectura{lista, donde.arg(EsquemaTabla::Marcas(ids.size())), donde.arg(claves), QStringLiteral("ventas")};
    return LeeFilas(
        lectura, ids, m_encabezados, m_textosEncabezados,
        [this](qint32 id) {
            EncabezadoLeido venta;
            // Taken before the row's values are stored, so it is the index of the first of them:
            // with 20 names, the third header read starts at 40.
            venta.encabezado = m_textosEncabezados.Cuenta();
            m_leidas.insert(id, venta);
            return true;
        },
        error);
}

bool LectorLotes::LeeDetalles(TipoVenta tipo, const QVariantList &ids, const QString &claves, QString *error)
{
    const ListaColumnas &lista = Lista(Transferencia::TablaDetalle(TablaDeVenta(tipo)));
    const QString enlace = EsquemaTabla::Cita(lista.enlace);
    // Where the batch's keys lie close together, the lines are read as one range of
    // the index and those of other sales passed over: a list of a thousand keys is
    // weighed by the server as a thousand look-ups, and on some tables it reads every
    // line and sorts them instead.
    qint64 menor = std::numeric_limits<qint64>::max();
    qint64 mayor = std::numeric_limits<qint64>::min();
    for (const QVariant &id : ids) {
        menor = std::min(menor, id.toLongLong());
        mayor = std::max(mayor, id.toLongLong());
    }
    // Keys 10, 11 and 13 span 3, less than 6, so the range 10 to 13 is read and the lines of sale
    // 12 are passed over. Keys 10 and 500 span 490, not less than 4, and are asked for as a list.
    const bool seguidas = !ids.isEmpty() && mayor - menor < 2 * qint64(ids.size());
    // The link has to come first in the order: a sale keeps just a start and a count, which can
    // describe its lines only if they are consecutive.
    const QString orden = QStringLiteral(" order by %1,%2").arg(enlace, EsquemaTabla::Cita(QStringLiteral("Partida")));
    const QString donde = lista.tabla + QStringLiteral(" where ") + enlace;
    const QString rango = QStringLiteral(" between %1 and %2").arg(menor).arg(mayor);
    const QString conMarcas = seguidas ? rango : QStringLiteral(" in (%1)").arg(EsquemaTabla::Marcas(ids.size()));
    const QString conClaves = seguidas ? rango : QStringLiteral(" in (%1)").arg(claves);
    const Lectura lectura{lista, donde + conMarcas + orden, donde + conClaves + orden, QStringLiteral("partidas")};
    qsizetype guardadas = 0;   // rows
    // The range carries its limits in the SQL and has no placeholders, so no values are bound with
    // it.
    return LeeFilas(
        lectura, seguidas ? QVariantList() : ids, m_detalles, m_textosPartidas,
        [this, &guardadas](qint32 id) {
            // The lines come by sale: a sale's lines are one run of rows. Those of a
            // sale deleted meanwhile are not written.
            const auto venta = m_leidas.find(id);
            if (venta == m_leidas.end())
                return false;
            // The start counts the rows kept, not those read, since rows passed over take no place
            // in the store.
            if (venta->partidas == 0)
                venta->primeraPartida = guardadas;
            ++venta->partidas;
            ++guardadas;
            return true;
        },
        error);
}

// Each value that the file carries otherwise than stored goes into *cambios, in
// the order written. False only when the writer failed.
bool LectorLotes::EscribeRegistro(EscritorTransferencia &escritor, const QString &etiqueta, const Registro &registro,
                                  QList<CambioExportacion> *cambios)
{
    const qsizetype cuenta = registro.lista.nombres.size();
    // Whatever comes last in a record goes out as final. With no columns that is the label itself.
    if (!(cuenta == 0 ? escritor.EscribeTextoFinal(etiqueta) : escritor.EscribeTexto(etiqueta)))
        return false;
    for (qsizetype i = 0; i < cuenta; ++i) {
        const QByteArrayView texto = registro.textos.Texto(registro.desde + i);
        if (!escritor.EscribeValorUtf8(texto, i + 1 == cuenta))
            return false;
        QString motivo = registro.textos.Motivo(registro.desde + i);
        // The writer is asked right after each value, because it may replace characters even in a
        // value that was read as stored.
        if (motivo.isEmpty() && escritor.Sustituidos().isEmpty())
            continue;
        QString valor = QString::fromUtf8(texto);
        if (!escritor.Sustituidos().isEmpty()) {
            for (const QString &caracter : escritor.Sustituidos())
                valor.replace(caracter, QStringLiteral("?"));
            // This reason takes the place of one found while reading, so a value gives one entry
            // at most.
            motivo = EscritorTransferencia::MotivoSustitucion(escritor.Sustituidos());
        }
        CambioExportacion cambio = registro.cambio;
        cambio.columna = registro.lista.nombres.at(i);
        cambio.valor = ValorMostrado(valor);
        cambio.motivo = motivo;
        *cambios << cambio;
    }
    return true;
}

// The header's value in column `columna` of its list, as the list of changes names the sale.
QString LectorLotes::TextoEncabezado(const EncabezadoLeido &venta, int columna) const
{
    // Posicion() gives -1 for a column the list lacks, and that part of the sale's name is then
    // left empty.
    if (columna < 0)
        return QString();
    return QString::fromUtf8(m_textosEncabezados.Texto(venta.encabezado + columna)).left(kValorMostrado);
}

bool LectorLotes::Escribe(const LoteVentas &lote, const QList<ClaveVenta> &ventas, EscritorTransferencia &escritor,
                          LoteEscrito *escrito)
{
    const QString tabla = TablaDeVenta(lote.tipo);
    const ListaColumnas &listaEncabezado = Lista(tabla);
    const ListaColumnas &listaDetalle = Lista(Transferencia::TablaDetalle(tabla));
    // Values per detail line, needed to turn a row number into an index of the store.
    const qsizetype anchoPartida = listaDetalle.nombres.size();
    const int serie = Posicion(listaEncabezado, QStringLiteral("Serie"));
    const int numero = Posicion(listaEncabezado, QStringLiteral("Factura"));
    if (lote.seccion && !escritor.EscribeSeccion(tabla))
        return false;
    escrito->escritas.reserve(lote.fin - lote.inicio);
    for (qsizetype k = lote.inicio; k < lote.fin; ++k) {
        // Set before the sale is looked up, so deleted sales count in the progress too.
        escrito->avisadas = k - lote.inicio + 1;
        const ClaveVenta &clave = ventas.at(k);
        // Deleted since the search: skipped, not counted.
        const auto venta = m_leidas.constFind(clave.id);
        if (venta == m_leidas.cend())
            continue;
        CambioExportacion cambio;
        // Counted from 1 within the batch and only over sales written; EscribeVentas() shifts it
        // to the place in the file.
        cambio.renglon = escrito->escritas.size() + 1;
        cambio.venta = clave;
        cambio.serie = TextoEncabezado(*venta, serie);
        cambio.numero = TextoEncabezado(*venta, numero);
        cambio.tabla = tabla;
        if (!EscribeRegistro(escritor, Transferencia::EtiquetaEncabezado(),
                             Registro{listaEncabezado, m_textosEncabezados, venta->encabezado, cambio}, &escrito->cambios))
            return false;
        cambio.tabla = listaDetalle.tabla;
        for (qsizetype p = 0; p < venta->partidas; ++p) {
            // With 10 names and a first line at row 4, the sale's third line (p = 2) starts at
            // value (4 + 2) * 10 = 60.
            const Registro partida{listaDetalle, m_textosPartidas, (venta->primeraPartida + p) * anchoPartida, cambio};
            if (!EscribeRegistro(escritor, Transferencia::EtiquetaDetalle(), partida, &escrito->cambios))
                return false;
        }
        escrito->escritas << clave;
    }
    return true;
}
