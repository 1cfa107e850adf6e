/*
 * Builds the transfer file in a single pass over a QSaveFile. Exportacion writes the column lists
 * through the text writer, then appends the sales as finished blocks of bytes that LecturaParalela
 * hands over batch by batch. EscribeListas() has to run before EscribeVentas(), because the lists
 * it gathers tell the batches which columns to select and in which form. The first step that
 * returns false ends the chain, and the target is not replaced.
 */
#include "EscritorVentas.h"

#include "BasesDD.h"
#include "EscritorTransferencia.h"
#include "EsquemaTabla.h"
#include "LecturaParalela.h"
#include "ListaColumnas.h"
#include "LoteVentas.h"
#include "MarcasTransferencia.h"

#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

// Sales read per query: few round trips, bounded memory. Fewer than a thousand:
// MariaDB makes a list of a thousand values or more a table joined to the rows,
// which then have to be sorted.
constexpr qsizetype kLote = 999;
// Threads reading batches while the file is written: the server works on a few
// batches at once and the values of one are formatted while others are read.
constexpr int kHilosLectura = 6;

// The state of one run. It keeps references to the file and the writer, so both must outlive it.
// m_error stays empty when it was the writer that failed, and Escribe() then takes the message
// from the writer.
class Exportacion
{
public:
    Exportacion(const QString &archivo, QSaveFile &salida, const QSqlDatabase &cnn, EscritorTransferencia &escritor,
                const QLocale &region)
        : m_archivo(archivo)
        , m_salida(salida)
        , m_cnn(cnn)
        , m_escritor(escritor)
        , m_region(region)
    {
    }

    bool EscribeListas();
    bool EscribeVentas(const QList<ClaveVenta> &ventas, AvisosExportacion *avisos, ResultadoExportacion *resultado);
    const QString &Error() const { return m_error; }

private:
    static QList<LoteVentas> Lotes(const QList<ClaveVenta> &ventas);

    const QString m_archivo;
    QSaveFile &m_salida;
    QSqlDatabase m_cnn;
    EscritorTransferencia &m_escritor;
    QLocale m_region;
    QList<ListaColumnas> m_listas;
    QString m_error;
};

bool Exportacion::EscribeListas()
{
    BasesDD bases;
    ConjuntoDatos rs;
    for (const QString &tabla : Transferencia::TablasDeListas()) {
        // The zero limit brings the names of the columns without reading a row.
        bases.AbrirTabla(rs, m_cnn, tabla + QStringLiteral(" limit 0"));
        if (!rs.Abierto()) {
            m_error = QStringLiteral("No se pudieron leer las columnas de «%1».\r\n%2").arg(tabla, bases.Error());
            return false;
        }
        // Column 0 is the link to the sale. It is kept apart from the names, so the file's list
        // and its count leave it out, while the batches still select it first.
        ListaColumnas lista{tabla, rs.NombreColumna(0), {}, {}};
        for (int i = 1; i < rs.CuentaColumnas(); ++i)
            lista.nombres << rs.NombreColumna(i);
        BasesDD::CierraTabla(rs);
        QString error;
        const auto esquema = EsquemaTabla::De(m_cnn, tabla, &error);
        if (!esquema) {
            m_error = QStringLiteral("No se pudieron leer las columnas de «%1».\r\n%2").arg(tabla, error);
            return false;
        }
        // "CBB" of the headers is never carried.
        const bool encabezado = tabla == Transferencia::TablaFacturas() || tabla == Transferencia::TablaRemisiones();
        // The forms run parallel to the names: formas.at(i) belongs to nombres.at(i), and the
        // readers count on it.
        lista.formas = ColumnasExportacion::Formas(*esquema, lista.nombres, encabezado ? QStringLiteral("CBB") : QString());
        if (!m_escritor.EscribeEncabezadoLista(tabla, int(lista.nombres.size())))
            return false;
        for (qsizetype i = 0; i < lista.nombres.size(); ++i) {
            const QString &nombre = lista.nombres.at(i);
            if (!(i + 1 == lista.nombres.size() ? m_escritor.EscribeTextoFinal(nombre) : m_escritor.EscribeTexto(nombre)))
                return false;
        }
        m_listas << lista;
    }
    return true;
}

// Consecutive sales of one kind, kLote at most; a section line wherever the kind changes.
QList<LoteVentas> Exportacion::Lotes(const QList<ClaveVenta> &ventas)
{
    QList<LoteVentas> lotes;
    std::optional<TipoVenta> tipoAnterior;
    qsizetype inicio = 0;
    while (inicio < ventas.size()) {
        // With 2500 invoices and then 10 delivery notes the batches are 0-999, 999-1998, 1998-2500
        // and 2500-2510, `fin` being exclusive. The first and the fourth carry a section line; the
        // first does because an empty optional differs from every kind.
        LoteVentas lote{ventas.at(inicio).tipo, inicio, inicio, ventas.at(inicio).tipo != tipoAnterior};
        while (lote.fin < ventas.size() && ventas.at(lote.fin).tipo == lote.tipo && lote.fin - inicio < kLote)
            ++lote.fin;
        tipoAnterior = lote.tipo;
        inicio = lote.fin;
        lotes << lote;
    }
    return lotes;
}

bool Exportacion::EscribeVentas(const QList<ClaveVenta> &ventas, AvisosExportacion *avisos, ResultadoExportacion *resultado)
{
    const QList<LoteVentas> lotes = Lotes(ventas);
    // With no sales no thread is started, and the file holds just the markers and the lists.
    if (lotes.isEmpty())
        return true;
    // What the column lists wrote goes first.
    if (!m_escritor.Termina())
        return false;

    LecturaParalela lectura(m_cnn, m_listas, ventas, lotes, m_region);
    // At least one thread, at most kHilosLectura, and no more than there are batches: 16 cores and
    // 3 batches give 3 threads.
    lectura.Inicia(int(std::min<qsizetype>(std::clamp(QThread::idealThreadCount(), 1, kHilosLectura), lotes.size())));
    const qint64 n = ventas.size();
    for (const LoteVentas &lote : lotes) {
        // Each result is paired with `lote`, so this relies on the batches coming back in the
        // order of `lotes`, whichever thread ends first.
        const LoteEscrito escrito = lectura.Siguiente();
        if (avisos) {
            const QString tabla = TablaDeVenta(lote.tipo);
            // Progress is told before the error is looked at, so the sales a failed batch did
            // reach are still announced. Positions count from 1 over the whole export.
            for (qsizetype k = lote.inicio; k < lote.inicio + escrito.avisadas; ++k)
                avisos->Avance(k + 1, n, tabla, ventas.at(k).id);
        }
        if (!escrito.error.isEmpty()) {
            m_error = escrito.error;
            return false;
        }
        if (m_salida.write(escrito.bytes) != escrito.bytes.size()) {
            m_error = QStringLiteral("No se pudo escribir el archivo «%1».\r\nNo se pudo escribir en el archivo: %2")
                          .arg(m_archivo, m_salida.errorString());
            return false;
        }
        for (CambioExportacion cambio : escrito.cambios) {
            // The batch numbers its sales from 1. Adding those written before gives the place in
            // the file: after 998 sales, number 3 becomes 1001. `escritas` must therefore grow
            // only after this loop.
            cambio.renglon += resultado->escritas;
            resultado->Cambia(cambio);
        }
        resultado->ventas << escrito.escritas;
        resultado->escritas += escrito.escritas.size();
    }
    return true;
}

} // namespace

bool EscritorVentas::Escribe(const QString &archivo, const QSqlDatabase &cnn, const QList<ClaveVenta> &ventas,
                             AvisosExportacion *avisos, ResultadoExportacion *resultado, const QLocale &region)
{
    m_error.clear();
    *resultado = ResultadoExportacion();
    // Written beside the target and put in place only when complete.
    QSaveFile salida(archivo);
    if (!salida.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("No se pudo crear el archivo «%1».\r\n%2").arg(archivo, salida.errorString());
        return false;
    }
    EscritorTransferencia escritor(&salida);
    Exportacion exportacion(archivo, salida, cnn, escritor, region);
    // Filled apart and copied out after the commit, so the caller's result stays empty on any
    // failure.
    ResultadoExportacion escrito;
    // The order of these calls is the layout of the file, and the last Termina() must come before
    // the commit.
    const bool completo = escritor.EscribeMarcaInicio() && exportacion.EscribeListas()
                          && exportacion.EscribeVentas(ventas, avisos, &escrito) && escritor.EscribeMarcaFin()
                          && escritor.Termina();
    if (!completo) {
        m_error = exportacion.Error().isEmpty()
                      ? QStringLiteral("No se pudo escribir el archivo «%1».\r\n%2").arg(archivo, escritor.Error())
                      : exportacion.Error();
        salida.cancelWriting();
        return false;
    }
    if (!salida.commit()) {
        m_error = QStringLiteral("No se pudo guardar el archivo «%1».\r\n%2").arg(archivo, salida.errorString());
        return false;
    }
    *resultado = escrito;
    return true;
}
