// Tables as older installations have them, exported and imported back against the
// real server: text with binary collations, JSON, BIT, YEAR, zero dates, a date
// and time in the hour the clocks skip, a value longer than an item may be,
// characters outside Windows-1252 and a picture in a detail table. What the file
// carries, what arrives, and what the export lists as written otherwise.
#include "CorridaImportacion.h"
#include "EscritorVentas.h"
#include "MarcasTransferencia.h"
#include "SoportePruebas.h"
#include "VentasDePrueba.h"
#include "VentasExportacion.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace VentasExportacion;

namespace {

const QString kFacturas = QStringLiteral("facturas");
const QString kPartidas = QStringLiteral("facturasdetalle");

// The columns an older installation adds to the host's tables, on both sides.
const QStringList kColumnasAgregadas{
    "ALTER TABLE facturas ADD COLUMN Clave VARCHAR(20) COLLATE utf8mb4_bin NULL, "
    "ADD COLUMN Sello CHAR(10) CHARACTER SET latin1 COLLATE latin1_bin NULL, ADD COLUMN Activa BIT(1) NULL, "
    "ADD COLUMN Ejercicio YEAR NULL, ADD COLUMN Entrega DATE NULL, ADD COLUMN Capturada DATETIME NULL, "
    "ADD COLUMN Sellada DATETIME(6) NULL, ADD COLUMN Nota LONGTEXT NULL",
    "ALTER TABLE facturasdetalle ADD COLUMN Datos JSON NULL, ADD COLUMN Foto BLOB NULL",
};

// An item may hold this many characters; the reader refuses a longer one.
const qsizetype kLargo = Transferencia::kLargoMaximoItem;

struct Caso
{
    QString tabla;
    QString columna;
    QString guardado;   // SQL of the stored value
    QString enArchivo;  // the item written
    QString leido;      // SQL that reads what arrived
    QString llega;      // its text; "NULL" for null
    QString motivo;     // part of the reason it is listed; empty when it is not
};

const QList<Caso> &Casos()
{
    static const QList<Caso> casos{
        {kFacturas, "Clave", "'Peña-Ab'", "Peña-Ab", "Clave", "Peña-Ab", ""},
        {kFacturas, "Sello", "'Ñandú'", "Ñandú", "Sello", "Ñandú", ""},
        {kFacturas, "Activa", "b'1'", "1", "Activa + 0", "1", ""},
        {kFacturas, "Ejercicio", "2013", "2013", "Ejercicio", "2013", ""},
        {kFacturas, "Entrega", "'0000-00-00'", "", "Entrega", "NULL", "fecha cero"},
        {kFacturas, "Hora", "'09:05:07'", "09:05:07", "Hora", "09:05:07", ""},
        {kFacturas, "Capturada", "'2013-04-07 02:30:00'", "07/04/2013 02:30:00", "CAST(Capturada AS CHAR)",
         "2013-04-07 02:30:00", ""},
        {kFacturas, "Sellada", "'2013-04-08 14:05:09.250000'", "08/04/2013 14:05:09", "CAST(Sellada AS CHAR)",
         "2013-04-08 14:05:09.000000", "«.250000»"},
        {kFacturas, "Nota", QStringLiteral("REPEAT('x', %1)").arg(kLargo + 1), "", "Nota", "", QString::number(kLargo)},
        {kFacturas, "Nombre", "'Medida ≥ 5'", "Medida ? 5", "Nombre", "Medida ? 5", "«≥» (U+2265)"},
        {kFacturas, "Observaciones", "'Gracias 😀'", "Gracias ?", "Observaciones", "Gracias ?", "(U+1F600)"},
        {kPartidas, "Descripcion", "'Tubo ≥ 1/2'", "Tubo ? 1/2", "Descripcion", "Tubo ? 1/2", "«≥» (U+2265)"},
        {kPartidas, "Datos", "'{\"a\": [1, 2]}'", "{´a´: [1, 2]}", "Datos", "{\"a\": [1, 2]}", ""},
        {kPartidas, "Foto", "x'89504E470D0A'", "", "Foto", "NULL", "6 bytes"},
        // The longest item that the reader still takes goes as it is.
        {kPartidas, "Notas", QStringLiteral("REPEAT('y', %1)").arg(kLargo), QString(kLargo, QLatin1Char('y')),
         "LENGTH(Notas)", QString::number(kLargo), ""},
    };
    return casos;
}

} // namespace

class PruebaColumnasDeInstalaciones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void Valores_data();
    void Valores();
    void CambiosEnOrdenDelArchivo();
    void SinCambiosNadaSeLista();

private:
    static void AgregaColumnas(const BaseDePrueba &base);

    QTemporaryDir m_dir;
    qlonglong m_paqueteAnterior = 0;
    std::unique_ptr<BaseDePrueba> m_origen;
    std::unique_ptr<BaseDePrueba> m_destino;
    ResultadoExportacion m_exportacion;
    ResultadoImportacion m_importacion;
    QStringList m_encabezado;
    QStringList m_partida;
};

void PruebaColumnasDeInstalaciones::AgregaColumnas(const BaseDePrueba &base)
{
    for (const QString &sql : kColumnasAgregadas)
        QVERIFY(base.Ejecuta(sql));
    QVERIFY(base.Ejecuta(QStringLiteral("ALTER TABLE facturasdetalle ADD COLUMN Notas LONGTEXT NULL")));
}

void PruebaColumnasDeInstalaciones::initTestCase()
{
    SoportePruebas::FijaRegion();
    QVERIFY(m_dir.isValid());
#ifndef Q_OS_WIN
    // The test runs under a zone with daylight saving time, where this hour does not
    // exist (the C library of Windows does not take zone names from TZ).
    const QDateTime saltada(QDate(2013, 4, 7), QTime(2, 30));
    QVERIFY2(!saltada.isValid() || saltada.time() != QTime(2, 30), "TZ=America/Mexico_City");
#endif

    // A value over the item limit must pass between server and program: packets
    // bigger than the server's default, for the connections opened from now on.
    {
        BaseDePrueba servidor(QStringLiteral("prueba_columnas_servidor"), false);
        m_paqueteAnterior = servidor.Valor(QStringLiteral("SELECT @@GLOBAL.max_allowed_packet")).toLongLong();
        QVERIFY(servidor.Ejecuta(QStringLiteral("SET GLOBAL max_allowed_packet = GREATEST(@@GLOBAL.max_allowed_packet, %1)")
                                     .arg(4 * kLargo)));
    }
    m_origen = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_columnas_origen"));
    m_destino = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_columnas_destino"));
    AgregaColumnas(*m_origen);
    AgregaColumnas(*m_destino);

    // A cash sale: the import posts it without instalments.
    const qint32 id = VentasDePrueba::Inserta(*m_origen, kFacturas, {{QStringLiteral("FormaPago"), QStringLiteral("E")}});
    VentasDePrueba::InsertaPartida(*m_origen, kPartidas, id, 1);
    // Older servers took zero dates: so do the rows written here.
    QVERIFY(m_origen->Ejecuta(QStringLiteral("SET SESSION sql_mode = ''")));
    for (const Caso &caso : Casos())
        QVERIFY(m_origen->Ejecuta(QStringLiteral("UPDATE `%1` SET `%2` = %3").arg(caso.tabla, caso.columna, caso.guardado)));

    const QString ruta = QDir(m_dir.path()).filePath(QStringLiteral("ventas.qrx"));
    EscritorVentas escritor;
    QVERIFY2(escritor.Escribe(ruta, m_origen->Conexion(), {{TipoVenta::Factura, id}}, nullptr, &m_exportacion),
             qPrintable(escritor.Error()));
    const QStringList lineas = Lineas(ruta);
    QCOMPARE(lineas.size(), 13);
    m_encabezado = Items(lineas.at(10));
    m_partida = Items(lineas.at(11));

    CorridaImportacion corrida;
    QVERIFY2(corrida.Ejecuta(ruta, QDir(m_dir.path()).filePath(CorridaImportacion::NombreCopia()), m_destino->Conexion(),
                             nullptr, false, &m_importacion),
             qPrintable(corrida.Error()));
}

void PruebaColumnasDeInstalaciones::cleanupTestCase()
{
    m_origen.reset();
    m_destino.reset();
    if (m_paqueteAnterior > 0) {
        BaseDePrueba servidor(QStringLiteral("prueba_columnas_servidor"), false);
        servidor.Ejecuta(QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(m_paqueteAnterior));
    }
}

void PruebaColumnasDeInstalaciones::Valores_data()
{
    QTest::addColumn<int>("caso");
    for (int i = 0; i < Casos().size(); ++i)
        QTest::newRow(qPrintable(Casos().at(i).tabla + QLatin1Char('.') + Casos().at(i).columna)) << i;
}

void PruebaColumnasDeInstalaciones::Valores()
{
    QFETCH(int, caso);
    const Caso &c = Casos().at(caso);
    const bool encabezado = c.tabla == kFacturas;
    const QStringList columnas = Columnas(*m_origen, c.tabla);
    const QStringList &items = encabezado ? m_encabezado : m_partida;
    QCOMPARE(items.size(), columnas.size());
    const QString escrito = items.value(int(columnas.indexOf(c.columna)));
    if (escrito.size() > 100)
        QCOMPARE(escrito.size(), c.enArchivo.size());
    QVERIFY(escrito == c.enArchivo);

    const QVariant llega = m_destino->Valor(QStringLiteral("SELECT %1 FROM `%2`").arg(c.leido, c.tabla));
    QCOMPARE(llega.isNull() ? QStringLiteral("NULL") : llega.toString(), c.llega);

    const auto listado = std::find_if(m_exportacion.cambios.cbegin(), m_exportacion.cambios.cend(),
                                      [&](const CambioExportacion &cambio) { return cambio.columna == c.columna; });
    QCOMPARE(listado != m_exportacion.cambios.cend(), !c.motivo.isEmpty());
    if (c.motivo.isEmpty())
        return;
    QCOMPARE(listado->tabla, c.tabla);
    QCOMPARE(listado->valor, c.enArchivo);
    QVERIFY2(listado->motivo.contains(c.motivo), qPrintable(listado->motivo));
    QCOMPARE(listado->renglon, 1);
    QCOMPARE(listado->Venta(), QStringLiteral("factura A 1"));
}

// Header values in table order, then the line's; nothing the import had to leave out.
void PruebaColumnasDeInstalaciones::CambiosEnOrdenDelArchivo()
{
    QStringList esperados;
    for (const QString &tabla : {kFacturas, kPartidas}) {
        for (const QString &columna : Columnas(*m_origen, tabla)) {
            for (const Caso &caso : Casos())
                if (caso.tabla == tabla && caso.columna == columna && !caso.motivo.isEmpty())
                    esperados << tabla + QLatin1Char('.') + columna;
        }
    }
    QStringList listados;
    for (const CambioExportacion &cambio : m_exportacion.cambios)
        listados << cambio.tabla + QLatin1Char('.') + cambio.columna;
    QCOMPARE(listados, esperados);
    QCOMPARE(m_exportacion.Cambiados(), esperados.size());
    QCOMPARE(m_importacion.importadas, 1);
    QVERIFY(m_importacion.omitidos.isEmpty());
}

void PruebaColumnasDeInstalaciones::SinCambiosNadaSeLista()
{
    BaseDePrueba base(QStringLiteral("prueba_columnas_sin_cambios"));
    AgregaColumnas(base);
    const qint32 id = VentasDePrueba::Inserta(base, kFacturas, {{QStringLiteral("Clave"), QStringLiteral("abc")}});
    VentasDePrueba::InsertaPartida(base, kPartidas, id, 1, {{QStringLiteral("Datos"), QStringLiteral("[1]")}});
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(QDir(m_dir.path()).filePath(QStringLiteral("sin-cambios.qrx")), base.Conexion(),
                              {{TipoVenta::Factura, id}}, nullptr, &resultado),
             qPrintable(escritor.Error()));
    QCOMPARE(resultado.escritas, 1);
    QCOMPARE(resultado.Cambiados(), 0);
}

QTEST_GUILESS_MAIN(PruebaColumnasDeInstalaciones)
#include "PruebaColumnasDeInstalaciones.moc"
