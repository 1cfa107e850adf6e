#include "EscritorVentas.h"

#include "BasesDD.h"
#include "EscritorTransferencia.h"
#include "EsquemaTabla.h"
#include "MarcasTransferencia.h"
#include "ValorTexto.h"

#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace {

// Sales read per query: few round trips, bounded memory.
constexpr qsizetype kLote = 1000;

QString ColumnaVaciada() { return QStringLiteral("CBB"); }

// What a column list tells: the link column (position 0) and the names written.
struct ListaColumnas
{
    QString tabla;
    QString enlace;
    QStringList nombres;
};

// One row as the file carries it: the texts of the listed columns.
using Valores = QStringList;

struct Encabezado
{
    QString venta;   // "factura A 1523 (Id 57)", for messages
    Valores valores;
};

class Exportacion
{
public:
    Exportacion(const QSqlDatabase &cnn, EscritorTransferencia &escritor, const QLocale &region)
        : m_cnn(cnn)
        , m_escritor(escritor)
        , m_region(region)
    {
    }

    bool EscribeListas();
    bool EscribeVentas(const QList<ClaveVenta> &ventas, AvisosExportacion *avisos, ResultadoExportacion *resultado);
    const QString &Error() const { return m_error; }

private:
    const ListaColumnas &Lista(const QString &tabla) const;
    bool LeeEncabezados(TipoVenta tipo, const QVariantList &ids, QHash<qint32, Encabezado> *encabezados);
    bool LeeDetalles(TipoVenta tipo, const QVariantList &ids, const QHash<qint32, Encabezado> &encabezados,
                     QHash<qint32, QList<Valores>> *detalles);
    bool EscribeRegistro(const QString &etiqueta, const Valores &valores, const ListaColumnas &lista,
                         const QString &venta, const QString &donde);
    bool EscribeItem(const QString &texto, bool ultimo);
    static QString Marcas(qsizetype cuenta);

    QSqlDatabase m_cnn;
    EscritorTransferencia &m_escritor;
    QLocale m_region;
    BasesDD m_bases;
    QList<ListaColumnas> m_listas;
    QString m_error;
};

const ListaColumnas &Exportacion::Lista(const QString &tabla) const
{
    for (const ListaColumnas &lista : m_listas) {
        if (lista.tabla == tabla)
            return lista;
    }
    Q_UNREACHABLE();
}

bool Exportacion::EscribeItem(const QString &texto, bool ultimo)
{
    return ultimo ? m_escritor.EscribeTextoFinal(texto) : m_escritor.EscribeTexto(texto);
}

bool Exportacion::EscribeListas()
{
    ConjuntoDatos rs;
    for (const QString &tabla : Transferencia::TablasDeListas()) {
        m_bases.AbrirTabla(rs, m_cnn, tabla + QStringLiteral(" limit 0"));
        if (!rs.Abierto()) {
            m_error = QStringLiteral("No se pudieron leer las columnas de «%1».\r\n%2").arg(tabla, m_bases.Error());
            return false;
        }
        ListaColumnas lista{tabla, rs.NombreColumna(0), {}};
        for (int i = 1; i < rs.CuentaColumnas(); ++i)
            lista.nombres << rs.NombreColumna(i);
        BasesDD::CierraTabla(rs);
        if (!m_escritor.EscribeEncabezadoLista(tabla, int(lista.nombres.size())))
            return false;
        for (qsizetype i = 0; i < lista.nombres.size(); ++i) {
            if (!EscribeItem(lista.nombres.at(i), i + 1 == lista.nombres.size()))
                return false;
        }
        m_listas << lista;
    }
    return true;
}

QString Exportacion::Marcas(qsizetype cuenta)
{
    QString marcas;
    marcas.reserve(cuenta * 2);
    for (qsizetype i = 0; i < cuenta; ++i)
        marcas += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marcas;
}

bool Exportacion::LeeEncabezados(TipoVenta tipo, const QVariantList &ids, QHash<qint32, Encabezado> *encabezados)
{
    const ListaColumnas &lista = Lista(TablaDeVenta(tipo));
    // "CBB" is never carried: not even read (it holds pictures).
    QStringList columnas{EsquemaTabla::Cita(lista.enlace)};
    for (const QString &nombre : lista.nombres)
        columnas << (nombre == ColumnaVaciada() ? QStringLiteral("NULL AS ") + EsquemaTabla::Cita(nombre) : EsquemaTabla::Cita(nombre));
    ConjuntoDatos rs;
    const QString fuente = QStringLiteral("%1 where %2 in (%3)").arg(lista.tabla, EsquemaTabla::Cita(lista.enlace), Marcas(ids.size()));
    m_bases.AbrirTabla(rs, m_cnn, fuente, ids, columnas.join(QLatin1Char(',')));
    if (!rs.Abierto()) {
        m_error = QStringLiteral("No se pudieron leer las ventas de «%1».\r\n%2").arg(lista.tabla, m_bases.Error());
        return false;
    }
    const int serie = rs.IndiceColumna(QStringLiteral("Serie"));
    const int numero = rs.IndiceColumna(QStringLiteral("Factura"));
    for (; !rs.FinDeFilas(); rs.Siguiente()) {
        const qint32 id = rs.Valor(0).toInt();
        Encabezado encabezado;
        const QString documento = QStringLiteral("%1 %2")
                                      .arg(serie < 0 ? QString() : rs.Valor(serie).toString(),
                                           numero < 0 ? QString() : rs.Valor(numero).toString())
                                      .trimmed();
        encabezado.venta = QStringLiteral("%1 %2 (Id %3)").arg(NombreDeVenta(tipo), documento).arg(id).simplified();
        encabezado.valores.reserve(lista.nombres.size());
        for (int i = 1; i < rs.CuentaColumnas(); ++i) {
            QString texto;
            if (!TextoDeValor(rs.Valor(i), rs.TipoColumna(i), &texto, m_region)) {
                m_error = QStringLiteral("La %1 no se puede exportar.\r\nLa columna «%2» de «%3» guarda datos binarios, "
                                         "que el archivo de ventas no puede llevar.")
                              .arg(encabezado.venta, lista.nombres.at(i - 1), lista.tabla);
                return false;
            }
            encabezado.valores << texto;
        }
        encabezados->insert(id, encabezado);
    }
    if (!rs.Error().isEmpty()) {
        m_error = QStringLiteral("Se interrumpió la lectura de las ventas de «%1».\r\n%2").arg(lista.tabla, rs.Error());
        return false;
    }
    return true;
}

bool Exportacion::LeeDetalles(TipoVenta tipo, const QVariantList &ids, const QHash<qint32, Encabezado> &encabezados,
                              QHash<qint32, QList<Valores>> *detalles)
{
    const ListaColumnas &lista = Lista(Transferencia::TablaDetalle(TablaDeVenta(tipo)));
    const QString enlace = EsquemaTabla::Cita(lista.enlace);
    ConjuntoDatos rs;
    const QString fuente = QStringLiteral("%1 where %2 in (%3) order by %2,%4")
                               .arg(lista.tabla, enlace, Marcas(ids.size()), EsquemaTabla::Cita(QStringLiteral("Partida")));
    m_bases.AbrirTabla(rs, m_cnn, fuente, ids);
    if (!rs.Abierto()) {
        m_error = QStringLiteral("No se pudieron leer las partidas de «%1».\r\n%2").arg(lista.tabla, m_bases.Error());
        return false;
    }
    const int partida = rs.IndiceColumna(QStringLiteral("Partida"));
    for (; !rs.FinDeFilas(); rs.Siguiente()) {
        const qint32 id = rs.Valor(0).toInt();
        Valores valores;
        valores.reserve(lista.nombres.size());
        for (int i = 1; i < rs.CuentaColumnas(); ++i) {
            QString texto;
            if (!TextoDeValor(rs.Valor(i), rs.TipoColumna(i), &texto, m_region)) {
                const auto encabezado = encabezados.constFind(id);
                const QString venta = encabezado != encabezados.cend()
                                          ? encabezado->venta
                                          : QStringLiteral("%1 (Id %2)").arg(NombreDeVenta(tipo)).arg(id);
                m_error = QStringLiteral("La %1 no se puede exportar.\r\nLa columna «%2» de la partida %3 en «%4» guarda "
                                         "datos binarios, que el archivo de ventas no puede llevar.")
                              .arg(venta, lista.nombres.at(i - 1), rs.Valor(partida).toString(), lista.tabla);
                return false;
            }
            valores << texto;
        }
        (*detalles)[id] << valores;
    }
    if (!rs.Error().isEmpty()) {
        m_error = QStringLiteral("Se interrumpió la lectura de las partidas de «%1».\r\n%2").arg(lista.tabla, rs.Error());
        return false;
    }
    return true;
}

bool Exportacion::EscribeRegistro(const QString &etiqueta, const Valores &valores, const ListaColumnas &lista,
                                  const QString &venta, const QString &donde)
{
    if (!EscribeItem(etiqueta, valores.isEmpty()))
        return false;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (EscribeItem(valores.at(i), i + 1 == valores.size()))
            continue;
        // Otherwise the writer holds the reason and the caller names the file.
        if (m_escritor.CaracterInvalido().isEmpty())
            return false;
        QString motivo = m_escritor.Error();
        motivo[0] = motivo.at(0).toLower();
        m_error = QStringLiteral("La %1 no se puede exportar.\r\nLa columna «%2» %3: %4")
                      .arg(venta, lista.nombres.at(i), donde, motivo);
        return false;
    }
    return true;
}

bool Exportacion::EscribeVentas(const QList<ClaveVenta> &ventas, AvisosExportacion *avisos, ResultadoExportacion *resultado)
{
    const qint64 n = ventas.size();
    std::optional<TipoVenta> tipoAnterior;
    qsizetype inicio = 0;
    while (inicio < ventas.size()) {
        // A batch: consecutive sales of one kind.
        const TipoVenta tipo = ventas.at(inicio).tipo;
        qsizetype fin = inicio;
        QVariantList ids;
        while (fin < ventas.size() && ventas.at(fin).tipo == tipo && ids.size() < kLote) {
            ids << ventas.at(fin).id;
            ++fin;
        }
        QHash<qint32, Encabezado> encabezados;
        QHash<qint32, QList<Valores>> detalles;
        if (!LeeEncabezados(tipo, ids, &encabezados) || !LeeDetalles(tipo, ids, encabezados, &detalles))
            return false;

        const QString tabla = TablaDeVenta(tipo);
        const ListaColumnas &listaEncabezado = Lista(tabla);
        const ListaColumnas &listaDetalle = Lista(Transferencia::TablaDetalle(tabla));
        // A batch holds one kind: the section line comes only where the kind changes.
        if (tipo != tipoAnterior) {
            if (!m_escritor.EscribeSeccion(tabla))
                return false;
            tipoAnterior = tipo;
        }
        for (qsizetype k = inicio; k < fin; ++k) {
            const qint32 id = ventas.at(k).id;
            if (avisos)
                avisos->Avance(k + 1, n, tabla, id);
            // Deleted since the search: skipped, not counted.
            const auto encabezado = encabezados.constFind(id);
            if (encabezado == encabezados.cend())
                continue;
            if (!EscribeRegistro(Transferencia::EtiquetaEncabezado(), encabezado->valores, listaEncabezado,
                                 encabezado->venta, QStringLiteral("de «%1»").arg(tabla)))
                return false;
            for (const Valores &detalle : detalles.value(id)) {
                if (!EscribeRegistro(Transferencia::EtiquetaDetalle(), detalle, listaDetalle, encabezado->venta,
                                     QStringLiteral("de la partida %1 en «%2»").arg(detalle.value(0), listaDetalle.tabla)))
                    return false;
            }
            resultado->ventas << ventas.at(k);
            ++resultado->escritas;
        }
        inicio = fin;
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
    Exportacion exportacion(cnn, escritor, region);
    ResultadoExportacion escrito;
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
