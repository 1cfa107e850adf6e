// The record loop on the real server: which sales are stored and which refused,
// where their lines go, how the file's column names meet the destination's
// columns, and what is left out and reported.
#include "ArchivoVentas.h"
#include "CargaPrueba.h"
#include "SoportePruebas.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using Valores = ArchivoVentas::Valores;

// Builds sales files in memory, runs the import on a scratch MySQL database and compares both the
// returned result and the table contents with what was expected. Qt Test calls initTestCase once,
// then init before each test function and each of its data rows, so a case starts from freshly
// loaded tables. The file builder, the import and the checking queries share the connection behind
// m_base, so session settings and counters seen by a case are those of the import. Most cases go
// through Carga, which hands back the result, the notices and the error text together.
class PruebaGuardadoVentas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row
    // added there. Renaming one of the two breaks the pair.
    void Duplicados_data();
    void Duplicados();
    void SerieSeGuardaComoSeLeyo();
    void AcentosEnPartidasYEncabezados();
    void PartidasQueSeSaltan_data();
    void PartidasQueSeSaltan();
    void SeccionPasaARemisionesParaSiempre();
    void EstadosDelRegistro();
    void ColumnasDelArchivoYDelDestino_data();
    void ColumnasDelArchivoYDelDestino();
    void ValorDeTipoEquivocado();
    void OmisionesListadasConTope();
    void MuchasVentasConNumerosRepetidosEntreSeries();
    void VentaConMasPartidasQueUnLote();
    void PartidaRechazadaQuitaSuVenta_data();
    void PartidaRechazadaQuitaSuVenta();
    void SentenciasPreparadasUnaVez_data();
    void SentenciasPreparadasUnaVez();
    void OtraImportacionTieneLaVenta();

private:
    // The builder starts from the column lists of the tables as they are at this moment, so a case
    // that alters a table has to choose whether to call this before or after the change.
    ArchivoVentas Archivo() const { return ArchivoVentas(m_base->Conexion()); }
    CargaPrueba Carga(const ArchivoVentas &archivo) const
    {
        return CargaPrueba::Ejecuta(m_base->Conexion(), archivo.Bytes());
    }
    // Refused sales stay in the list with Id 0, so that position i here is still the sale at
    // position i of the file.
    static QList<qint32> Ids(const CargaPrueba &carga)
    {
        QList<qint32> ids;
        for (const VentaLeida &venta : carga.resultado.ventas)
            ids << venta.nuevoId;
        return ids;
    }

    // Exists from initTestCase to cleanupTestCase; the helpers above dereference it without a
    // check and can be called only in between.
    std::unique_ptr<BaseDePrueba> m_base;
};

void PruebaGuardadoVentas::initTestCase()
{
    SoportePruebas::FijaRegion();
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_guardado_ventas"));
}

// Cases compare whole-table counts, such as one row in facturas, so rows left by an earlier case
// or data row would break them. Dropping a table also drops its triggers in MySQL, which is how
// the trigger made in PartidaRechazadaQuitaSuVenta disappears.
void PruebaGuardadoVentas::init()
{
    // Earlier cases may have changed a table's layout.
    for (const char *tabla : {"facturas", "facturasdetalle", "remisiones", "remisionesdetalle"})
        m_base->Ejecuta(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(QLatin1String(tabla)));
    QString error;
    QSqlDatabase db = m_base->Conexion();
    QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS clientes, edoctacli, cxc, anexopagosctes, saldoscli, contadores"));
    // A failure here makes Qt Test skip the test body, so a case does not run on a half-loaded
    // schema.
    QVERIFY2(SoportePruebas::CargaScript(db, QStringLiteral(EXPIMP_SQL_DIR "/esquema.sql"), &error), qPrintable(error));
}

void PruebaGuardadoVentas::cleanupTestCase()
{
    m_base.reset();
}

void PruebaGuardadoVentas::Duplicados_data()
{
    QTest::addColumn<QStringList>("previas");   // statements that leave sales in the destination
    QTest::addColumn<QStringList>("ventas");   // kind|series|number of the file's headers
    // One flag per entry of ventas, in the same order: true when the sale must be stored, false
    // when it must be refused.
    QTest::addColumn<QList<bool>>("guardadas");

    QTest::newRow("misma serie y número dos veces en el archivo")
        << QStringList() << QStringList{"F|A|1", "F|A|1"} << QList<bool>{true, false};
    // Blanks around the series are ignored for the comparison, so "  A " meets the stored 'A'.
    // They are still kept when a sale is stored, as SerieSeGuardaComoSeLeyo checks.
    QTest::newRow("serie con blancos alrededor") << QStringList{"INSERT INTO facturas (Serie, Factura) VALUES ('A', 5)"}
                                                 << QStringList{"F|  A |5"} << QList<bool>{false};
    // The number is compared by value: 00123 is the stored 123.
    QTest::newRow("número con ceros a la izquierda")
        << QStringList{"INSERT INTO facturas (Serie, Factura) VALUES ('A', 123)"} << QStringList{"F|A|00123"}
        << QList<bool>{false};
    QTest::newRow("otra serie, mismo número") << QStringList{"INSERT INTO facturas (Serie, Factura) VALUES ('A', 5)"}
                                              << QStringList{"F|B|5"} << QList<bool>{true};
    // The stored 'b' 5 refuses B 5 and nothing else. A 5 and C 5 share its number but not its
    // series, and C 6 and A 6 share the series of sales in the file but not their number, so a
    // check on either part alone would fail this row.
    QTest::newRow("el mismo número en varias series del archivo")
        << QStringList{"INSERT INTO facturas (Serie, Factura) VALUES ('b', 5)"}
        << QStringList{"F|A|5", "F|B|5", "F|C|5", "F|C|6", "F|A|6"} << QList<bool>{true, false, true, true, true};
    // Nothing is stored beforehand, so these sales collide among themselves. A, a and Á count as
    // one series, as do B and "b ", and the first of each group in file order is the one stored. A
    // plain text comparison on the client would let the others through.
    QTest::newRow("series que el servidor toma por la misma")
        << QStringList() << QStringList{"F|A|5", "F|a|5", "F|\u00C1|5", "F|B|5", "F|b |5"}
        << QList<bool>{true, false, false, true, false};
    QTest::newRow("una remisión no choca con una factura")
        << QStringList{"INSERT INTO facturas (Serie, Factura) VALUES ('A', 5)"} << QStringList{"R|A|5"}
        << QList<bool>{true};
    // The doubled quote in the SQL text stands for a single one, so the stored series is x';-- and
    // equals that of the first sale. The second, x', is a different series and is stored. Both
    // must reach the server as data, not as part of a statement.
    QTest::newRow("serie con comillas y punto y coma")
        << QStringList{"INSERT INTO facturas (Serie, Factura) VALUES ('x'';--', 7)"} << QStringList{"F|x';--|7", "F|x'|7"}
        << QList<bool>{false, true};
    // Numbers close together are looked up as one range; the stored ones between and
    // beyond them must neither be missed nor refuse a sale of the file.
    QTest::newRow("números seguidos, otros ya guardados entre ellos")
        << QStringList{"INSERT INTO facturas (Serie, Factura) VALUES ('A', 11), ('A', 13), ('A', 15), ('B', 12)"}
        << QStringList{"F|A|10", "F|A|11", "F|A|12", "F|A|14", "F|A|13"} << QList<bool>{true, false, true, true, false};
    // The stored 50 lies between the 1 and the 100 of the file but matches neither; only 100 is
    // refused.
    QTest::newRow("números salteados")
        << QStringList{"INSERT INTO facturas (Serie, Factura) VALUES ('A', 100), ('A', 50)"}
        << QStringList{"F|A|1", "F|A|100", "F|A|1000"} << QList<bool>{true, false, true};
    // As text, '9' sorts after '10': no range there, each number is looked up.
    QTest::newRow("número guardado como texto")
        << QStringList{"ALTER TABLE facturas MODIFY Factura VARCHAR(10)",
                       "INSERT INTO facturas (Serie, Factura) VALUES ('A', '9'), ('A', '11')"}
        << QStringList{"F|A|8", "F|A|9", "F|A|10", "F|A|11"} << QList<bool>{true, false, true, false};
}

// Writes the listed sales with two lines each, imports them and checks per sale and in total that
// exactly the flagged ones arrived.
void PruebaGuardadoVentas::Duplicados()
{
    QFETCH(QStringList, previas);
    QFETCH(QStringList, ventas);
    QFETCH(QList<bool>, guardadas);
    for (const QString &previa : std::as_const(previas))
        QVERIFY(m_base->Ejecuta(previa));
    // Counted after the preparing statements, because those rows stay in the tables and belong to
    // the total compared at the end.
    const qlonglong antes = m_base->Cuenta(QStringLiteral("facturas")) + m_base->Cuenta(QStringLiteral("remisiones"));

    ArchivoVentas archivo = Archivo();
    bool enRemisiones = false;
    for (qsizetype i = 0; i < ventas.size(); ++i) {
        const QStringList partes = ventas.at(i).split(QLatin1Char('|'));
        // The section record is written once, at the first R entry. Rows must list their F entries
        // before any R: the import does not go back to facturas after remisiones, so a later F
        // would be read as a remisión too.
        if (partes.at(0) == QLatin1String("R") && !enRemisiones) {
            archivo.Seccion(QStringLiteral("remisiones"));
            enRemisiones = true;
        } else if (i == 0) {
            archivo.Seccion(QStringLiteral("facturas"));
        }
        archivo.Venta(ArchivoVentas::VentaContado(partes.at(1), partes.at(2)))
            .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
            .Detalle(ArchivoVentas::Partida(QStringLiteral("2")));
    }
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));

    QCOMPARE(carga.resultado.ventas.size(), ventas.size());
    qlonglong nuevas = 0;
    for (qsizetype i = 0; i < ventas.size(); ++i) {
        const VentaLeida &venta = carga.resultado.ventas.at(i);
        QCOMPARE(venta.nuevoId != 0, guardadas.at(i));
        // The sale's place in the file starts at 1 and counts refused sales as well.
        QCOMPARE(venta.renglon, i + 1);
        if (venta.nuevoId == 0)
            continue;
        ++nuevas;
        // The detail table is named after the sale's own table plus "detalle", so the same check
        // serves both kinds.
        const QString detalle = venta.Tabla() + QStringLiteral("detalle");
        QCOMPARE(m_base->Cuenta(detalle, QStringLiteral("ID = %1").arg(venta.nuevoId)), 2);
    }
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")) + m_base->Cuenta(QStringLiteral("remisiones")), antes + nuevas);
    // Lines of a refused sale go nowhere; a refusal for being there already is no omission.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")) + m_base->Cuenta(QStringLiteral("remisionesdetalle")),
             2 * nuevas);
    QCOMPARE(carga.resultado.rechazadas, ventas.size() - nuevas);
    QVERIFY(carga.resultado.omitidos.isEmpty());
    // A notice arrives for each sale read, whether it was stored or refused.
    QCOMPARE(carga.avisos.leidas.size(), ventas.size());
}

// The result keeps series and number as the file had them, while the table shows what the column
// makes of them: the blanks of " B " survive and 0042 becomes 42. The brackets in the query make
// lost blanks visible.
void PruebaGuardadoVentas::SerieSeGuardaComoSeLeyo()
{
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas")).Venta(ArchivoVentas::VentaContado(QStringLiteral(" B "), QStringLiteral("0042")));
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    QCOMPARE(m_base->Valor(QStringLiteral("SELECT CONCAT('[', Serie, ']', Factura) FROM facturas")).toString(),
             QStringLiteral("[ B ]42"));
    QCOMPARE(carga.resultado.ventas.at(0).serie, QStringLiteral(" B "));
    QCOMPARE(carga.resultado.ventas.at(0).numero, QStringLiteral("0042"));
}

// The same text goes into a header and a line, and only the line is changed on the way: each acute
// accent standing alone becomes a double quote, so two of them give two quotes. The header's
// Observaciones must come back untouched.
void PruebaGuardadoVentas::AcentosEnPartidasYEncabezados()
{
    const QString conAcentos = QStringLiteral("Tubo de 1\u00B4\u00B4 x 6 m");
    Valores venta = ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1"));
    venta[QStringLiteral("Observaciones")] = conAcentos;
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas")).Venta(venta).Detalle(ArchivoVentas::Partida(QStringLiteral("1"), conAcentos));
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    QCOMPARE(m_base->Valor(QStringLiteral("SELECT Observaciones FROM facturas")).toString(), conAcentos);
    QCOMPARE(m_base->Valor(QStringLiteral("SELECT Descripcion FROM facturasdetalle")).toString(),
             QStringLiteral("Tubo de 1\"\" x 6 m"));
}

void PruebaGuardadoVentas::PartidasQueSeSaltan_data()
{
    QTest::addColumn<QByteArray>("archivo");
    QTest::addColumn<QList<int>>("partidasPorVenta");   // lines stored for each header, in file order

    const QSqlDatabase db = QSqlDatabase::database(m_base->NombreConexion());
    const Valores a1 = ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1"));
    const Valores a2 = ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("2"));
    const Valores p1 = ArchivoVentas::Partida(QStringLiteral("1"));
    const Valores p2 = ArchivoVentas::Partida(QStringLiteral("2"));

    // The line p1 has no header to belong to and is dropped; p2 follows A 1 and is the one stored.
    QTest::newRow("partida antes de cualquier venta")
        << ArchivoVentas(db).Seccion(QStringLiteral("facturas")).Detalle(p1).Venta(a1).Detalle(p2).Bytes() << QList<int>{1};
    // Three lines are written but two stored, since the second p1 repeats a line number already
    // seen in this sale.
    QTest::newRow("partida repetida en la misma venta")
        << ArchivoVentas(db).Seccion(QStringLiteral("facturas")).Venta(a1).Detalle(p1).Detalle(p1).Detalle(p2).Bytes()
        << QList<int>{2};
    // Repeated line numbers are judged within one sale; the next header starts afresh.
    QTest::newRow("la misma partida en dos ventas")
        << ArchivoVentas(db).Seccion(QStringLiteral("facturas")).Venta(a1).Detalle(p1).Venta(a2).Detalle(p1).Bytes()
        << QList<int>{1, 1};
    // The second A 1 is refused and takes its lines with it. They must not fall back to the first
    // A 1, not even p2, which that sale does not have.
    QTest::newRow("partidas de una venta rechazada")
        << ArchivoVentas(db).Seccion(QStringLiteral("facturas")).Venta(a1).Detalle(p1).Venta(a1).Detalle(p1).Detalle(p2).Bytes()
        << QList<int>{1, 0};
    // The second argument of Detalle is the record's tag. Only a capital M starts a sale, so a
    // lowercase m is a line like X, and both end up under A 1.
    QTest::newRow("una etiqueta que no es M es una partida")
        << ArchivoVentas(db)
               .Seccion(QStringLiteral("facturas"))
               .Venta(a1)
               .Detalle(p1, QStringLiteral("X"))
               .Detalle(p2, QStringLiteral("m"))
               .Bytes()
        << QList<int>{2};
}

void PruebaGuardadoVentas::PartidasQueSeSaltan()
{
    QFETCH(QByteArray, archivo);
    QFETCH(QList<int>, partidasPorVenta);
    const CargaPrueba carga = CargaPrueba::Ejecuta(m_base->Conexion(), archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    QCOMPARE(carga.resultado.ventas.size(), partidasPorVenta.size());
    qlonglong total = 0;
    for (qsizetype i = 0; i < partidasPorVenta.size(); ++i) {
        const qint32 id = carga.resultado.ventas.at(i).nuevoId;
        // A refused sale has no Id to look for and counts as 0 lines. Lines stored under an Id
        // that no sale of the result has would escape this check, and are caught by the total
        // after the loop.
        QCOMPARE(id != 0 ? m_base->Cuenta(QStringLiteral("facturasdetalle"), QStringLiteral("ID = %1").arg(id)) : 0,
                 partidasPorVenta.at(i));
        total += partidasPorVenta.at(i);
    }
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), total);
}

// The switch from facturas to remisiones works in one direction. The third sale follows a second
// facturas section and is still stored as a remisión, header and line alike.
void PruebaGuardadoVentas::SeccionPasaARemisionesParaSiempre()
{
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("F"), QStringLiteral("1")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Seccion(QStringLiteral("remisiones"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("R"), QStringLiteral("1")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("F"), QStringLiteral("2")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    const QList<TipoVenta> tipos{carga.resultado.ventas.at(0).tipo, carga.resultado.ventas.at(1).tipo,
                                 carga.resultado.ventas.at(2).tipo};
    QCOMPARE(tipos, (QList<TipoVenta>{TipoVenta::Factura, TipoVenta::Remision, TipoVenta::Remision}));
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("remisiones")), 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("remisionesdetalle")), 2);
    // Looks for the sale by its own series and number, so that two remisiones of some other origin
    // cannot satisfy the count above.
    QCOMPARE(m_base->Cuenta(QStringLiteral("remisiones"), QStringLiteral("Serie = 'F' AND Factura = 2")), 1);
}

// The status text is empty at the start and at the end. Both sales fit in one batch, hence a
// single notice between the two, and it counts sales across sections: the first remisión is sale
// 2.
void PruebaGuardadoVentas::EstadosDelRegistro()
{
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Seccion(QStringLiteral("remisiones"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    const QByteArray bytes = archivo.Bytes();
    const CargaPrueba carga = CargaPrueba::Ejecuta(m_base->Conexion(), bytes);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    // One notice per batch stored, naming the last record it reached.
    QCOMPARE(carga.avisos.estados,
             (QStringList{QString(), QStringLiteral("Detalle de la venta 2, remisión."), QString()}));
    QCOMPARE(carga.avisos.totalAvance, bytes.size());
    // The last progress value is not required to reach the total, just to lie above 0 and not
    // beyond the file's size.
    QVERIFY(carga.avisos.ultimoAvance > 0 && carga.avisos.ultimoAvance <= bytes.size());
}

void PruebaGuardadoVentas::ColumnasDelArchivoYDelDestino_data()
{
    QTest::addColumn<QString>("cambio");        // to the destination before the import
    QTest::addColumn<QString>("columnaArchivo");   // replaces "Observaciones" in the file's header list
    QTest::addColumn<QString>("omitida");       // the name reported once as left out, or empty
    QTest::addColumn<QString>("comprobacion");  // must give 1 on the stored sale
    // These columns surround the one being replaced or dropped. If leaving a column out shifted
    // the values after it, one of them would no longer match. Modificado also shows the date
    // conversion: 08/10/2013 is read day first and stored as 2013-10-08.
    const QString base = QStringLiteral("Factura = 1 AND Serie = 'A' AND Subtotal = 100 AND "
                                        "Modificado = '2013-10-08 10:30:00'");

    QTest::newRow("columna que la tabla no tiene") << QString() << QStringLiteral("NoExiste") << QStringLiteral("NoExiste")
                                                   << base + QStringLiteral(" AND Observaciones IS NULL");
    // Column names are matched without regard to case, so the value arrives and nothing is
    // reported.
    QTest::newRow("nombre en otras mayúsculas") << QString() << QStringLiteral("OBSERVACIONES") << QString()
                                                << base + QStringLiteral(" AND Observaciones = 'nota'");
    // The backtick would end a quoted identifier if the name were pasted into a statement. The
    // name matches no column, so it must be left out and reported letter for letter.
    QTest::newRow("nombre con acento grave") << QString() << QStringLiteral("Observaciones` = 1; --")
                                             << QStringLiteral("Observaciones` = 1; --")
                                             << base + QStringLiteral(" AND Observaciones IS NULL");
    QTest::newRow("nombre con SQL") << QString() << QStringLiteral("Subtotal) VALUES (1); DROP TABLE facturas; --")
                                    << QStringLiteral("Subtotal) VALUES (1); DROP TABLE facturas; --") << base;
    // Id does exist in the table, yet it is left out like an unknown name: the key comes from the
    // destination, and the lines are tied to that new one.
    QTest::newRow("nombre de la columna clave") << QString() << QStringLiteral("Id") << QStringLiteral("Id") << base;
    // The file knows nothing of Extra, so the column has to take its default; nothing is reported,
    // because no value of the file was lost.
    QTest::newRow("destino con una columna más")
        << QStringLiteral("ALTER TABLE facturas ADD COLUMN Extra VARCHAR(10) NOT NULL DEFAULT 'fija'")
        << QStringLiteral("Observaciones") << QString() << base + QStringLiteral(" AND Extra = 'fija'");
    // Here the file has a column the table lost. Its value must be skipped in each record without
    // moving the later ones, which Observaciones = 'nota' proves.
    QTest::newRow("destino sin una columna temprana") << QStringLiteral("ALTER TABLE facturas DROP COLUMN Hora")
                                                      << QStringLiteral("Observaciones") << QStringLiteral("Hora")
                                                      << base + QStringLiteral(" AND Observaciones = 'nota'");
}

void PruebaGuardadoVentas::ColumnasDelArchivoYDelDestino()
{
    QFETCH(QString, cambio);
    QFETCH(QString, columnaArchivo);
    QFETCH(QString, omitida);
    QFETCH(QString, comprobacion);
    // The file carries the lists of the exporting side, before the change.
    ArchivoVentas archivo = Archivo();
    if (!cambio.isEmpty())
        QVERIFY(m_base->Ejecuta(cambio));

    // Campos returns a reference into the builder, so the assignment below changes the header list
    // the file will carry. The position in the list stays the same; only the name differs.
    QStringList &campos = archivo.Campos(0);
    campos[campos.indexOf(QStringLiteral("Observaciones"))] = columnaArchivo;
    archivo.Seccion(QStringLiteral("facturas"));
    // Two sales, so that a column reported once per sale instead of once per file would show up as
    // two entries.
    for (int i = 0; i < 2; ++i) {
        Valores venta = ArchivoVentas::VentaContado(QStringLiteral("A"), QString::number(i + 1));
        // Values are keyed by column name, so the note is filed under the replaced name.
        venta[columnaArchivo] = QStringLiteral("nota");
        venta[QStringLiteral("Modificado")] = QStringLiteral("08/10/2013 10:30:00");
        archivo.Venta(venta).Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    }
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));

    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), 2);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), comprobacion), 1);
    QStringList reportadas;
    for (const OmisionImportacion &omision : carga.resultado.omitidos) {
        // Row 0 marks an omission that concerns the column throughout the file. One that belongs
        // to a single sale carries that sale's row, as in ValorDeTipoEquivocado.
        QCOMPARE(omision.renglon, 0);
        QCOMPARE(omision.tabla, QStringLiteral("facturas"));
        reportadas << omision.columna;
    }
    QCOMPARE(reportadas, omitida.isEmpty() ? QStringList() : QStringList{omitida});
}

// A value that does not fit its column is left out and reported, and the sale and the line are
// stored with the rest of their values. Desc1 then reads 0 in the header, while Cantidad reads
// NULL in the line.
void PruebaGuardadoVentas::ValorDeTipoEquivocado()
{
    Valores venta = ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1"));
    venta[QStringLiteral("Desc1")] = QStringLiteral("cien");
    venta[QStringLiteral("Vence")] = QStringLiteral("31/02/2013");   // a cash sale has no use for it
    Valores partida = ArchivoVentas::Partida(QStringLiteral("1"));
    partida[QStringLiteral("Cantidad")] = QStringLiteral("dos");
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas")).Venta(venta).Detalle(partida);
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));

    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("Desc1 = 0 AND Vence IS NULL AND IVA = 16")), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle"), QStringLiteral("Cantidad IS NULL AND Precio = 50")), 1);
    QCOMPARE(carga.resultado.omitidos.size(), 3);
    // Omissions do not follow the order in which this case set the values: Vence was set after
    // Desc1 and comes first. The line's omission comes after those of its header.
    QCOMPARE(carga.resultado.omitidos.at(0).columna, QStringLiteral("Vence"));
    // Holds the omission of Desc1, despite the variable's name.
    const OmisionImportacion &subtotal = carga.resultado.omitidos.at(1);
    QCOMPARE(subtotal.renglon, 1);
    QCOMPARE(subtotal.venta, QStringLiteral("factura A 1"));
    QCOMPARE(subtotal.tabla, QStringLiteral("facturas"));
    QCOMPARE(subtotal.columna, QStringLiteral("Desc1"));
    QCOMPARE(subtotal.valor, QStringLiteral("cien"));
    QVERIFY(!subtotal.motivo.isEmpty());
    const OmisionImportacion &cantidad = carga.resultado.omitidos.at(2);
    // For a line, the sale's description is extended with the line number.
    QCOMPARE(cantidad.venta, QStringLiteral("factura A 1, partida 1"));
    QCOMPARE(cantidad.tabla, QStringLiteral("facturasdetalle"));
    QCOMPARE(cantidad.columna, QStringLiteral("Cantidad"));
    QCOMPARE(cantidad.valor, QStringLiteral("dos"));
}

void PruebaGuardadoVentas::OmisionesListadasConTope()
{
    // Five values left out in every sale: past the cap they are only counted.
    const QStringList malas{QStringLiteral("Modificado"), QStringLiteral("Vence"), QStringLiteral("Pagos"),
                            QStringLiteral("Desc1"), QStringLiteral("Saldo")};
    // Division drops the remainder, and the four extra sales make up for it. With a cap of 100,
    // for example, this gives 24 sales and 120 omissions, of which 100 are listed and 20 only
    // counted. Whatever the cap, at least 16 go beyond it.
    const int ventas = int(ResultadoImportacion::kMaximoOmisiones / malas.size()) + 4;
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas"));
    for (int n = 1; n <= ventas; ++n) {
        Valores venta = ArchivoVentas::VentaContado(QStringLiteral("A"), QString::number(n));
        for (const QString &columna : malas)
            venta[columna] = QStringLiteral("ayer");
        archivo.Venta(venta);
    }
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    // The cap limits the list, not the import: sales past it are stored like the others.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), ventas);
    QCOMPARE(carga.resultado.omitidos.size(), ResultadoImportacion::kMaximoOmisiones);
    QCOMPARE(carga.resultado.omitidosSinListar, qint64(ventas) * malas.size() - ResultadoImportacion::kMaximoOmisiones);
    QCOMPARE(carga.resultado.omitidos.first().columna, QStringLiteral("Vence"));
    QCOMPARE(carga.resultado.omitidos.first().valor, QStringLiteral("ayer"));
}

// The closing A 7 is sale 801, while the first A 7 is sale 13. At 256 sales a batch they are three
// batches apart, so the duplicate has to be found among sales this same import stored earlier.
void PruebaGuardadoVentas::MuchasVentasConNumerosRepetidosEntreSeries()
{
    // A1 B1 A2 B2 ... across several batches, then A7 once more at the end.
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas"));
    const int porSerie = 400;
    for (int n = 1; n <= porSerie; ++n) {
        for (const QString &serie : {QStringLiteral("A"), QStringLiteral("B")}) {
            // The description repeats series and number, such as A7, which lets the join below
            // tell whether a line sits under its own header.
            archivo.Venta(ArchivoVentas::VentaContado(serie, QString::number(n)))
                .Detalle(ArchivoVentas::Partida(QStringLiteral("1"), serie + QString::number(n)));
        }
    }
    archivo.Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("7")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));

    QCOMPARE(carga.resultado.ventas.size(), 2 * porSerie + 1);
    QCOMPARE(carga.resultado.ventas.last().nuevoId, 0);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 2 * porSerie);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), 2 * porSerie);
    // Every line went to its own header, and every Id given back is that header's.
    QCOMPARE(m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM facturas f JOIN facturasdetalle d ON d.ID = f.Id "
                                          "WHERE d.Descripcion = CONCAT(f.Serie, f.Factura)"))
                 .toInt(),
             2 * porSerie);
    for (const VentaLeida &venta : std::as_const(carga.resultado.ventas)) {
        if (venta.nuevoId == 0)
            continue;
        // Reads the header back through the Id given in the result. The texts can be compared
        // directly because these numbers have no leading zeros to lose.
        QCOMPARE(m_base->Valor(QStringLiteral("SELECT CONCAT(Serie, '|', Factura) FROM facturas WHERE Id = ?"),
                               {venta.nuevoId})
                     .toString(),
                 venta.serie + QLatin1Char('|') + venta.numero);
    }
    QCOMPARE(carga.avisos.leidas.size(), carga.resultado.ventas.size());
}

void PruebaGuardadoVentas::VentaConMasPartidasQueUnLote()
{
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas")).Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")));
    // Must stay above the number of lines the import puts in one batch; otherwise this case no
    // longer covers a sale split over several.
    const int partidas = 6000;
    for (int p = 1; p <= partidas; ++p)
        archivo.Detalle(ArchivoVentas::Partida(QString::number(p)));
    // A refused sale right after the long one, then a good one. The import must neither add the
    // refused line to the 6000 nor lose track of which header the last line belongs to.
    archivo.Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("2")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    const QList<qint32> ids = Ids(carga);
    QCOMPARE(ids.size(), 3);
    QVERIFY(ids.at(0) != 0 && ids.at(1) == 0 && ids.at(2) != 0);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle"), QStringLiteral("ID = %1").arg(ids.at(0))), partidas);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle"), QStringLiteral("ID = %1").arg(ids.at(2))), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), partidas + 1);
}

// A sale is stored whole or not at all: a line the server refuses takes its header
// and its other lines out, also when they went to the table with an earlier batch.
void PruebaGuardadoVentas::PartidaRechazadaQuitaSuVenta_data()
{
    // partidas is the number of lines of the middle sale, and mala the number of the line the
    // server refuses.
    QTest::addColumn<int>("partidas");
    QTest::addColumn<int>("mala");
    QTest::newRow("en el mismo lote") << 3 << 2;
    QTest::newRow("en un lote posterior") << 6000 << 5000;
}

void PruebaGuardadoVentas::PartidaRechazadaQuitaSuVenta()
{
    QFETCH(int, partidas);
    QFETCH(int, mala);
    // The trigger makes the server itself refuse a line described as MALA, with a message the case
    // can look for later. It needs no cleanup: init drops facturasdetalle and the trigger with it,
    // so the next row can create it again.
    QVERIFY(m_base->Ejecuta(QStringLiteral("CREATE TRIGGER partida_cerrada BEFORE INSERT ON facturasdetalle FOR EACH ROW "
                                           "BEGIN IF NEW.Descripcion = 'MALA' THEN SIGNAL SQLSTATE '45000' SET "
                                           "MESSAGE_TEXT = 'partida cerrada'; END IF; END")));
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas"))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
        .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("2")));
    for (int p = 1; p <= partidas; ++p)
        archivo.Detalle(ArchivoVentas::Partida(QString::number(p), p == mala ? QStringLiteral("MALA") : QStringLiteral("Artículo")));
    // A good sale after the failing one, to show that the import goes on.
    archivo.Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("3")))
        .Detalle(ArchivoVentas::Partida(QStringLiteral("1")));
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    QList<EstadoVenta> estados;
    for (const VentaLeida &leida : carga.resultado.ventas)
        estados << leida.estado;
    QCOMPARE(estados, (QList<EstadoVenta>{EstadoVenta::Importada, EstadoVenta::Rechazada, EstadoVenta::Importada}));
    const VentaLeida &venta = carga.resultado.ventas.at(1);
    QCOMPARE(venta.nuevoId, 0);
    // The reason given has to name the refused line and carry the server's message, the two things
    // needed to find the line in the file.
    QVERIFY2(venta.motivo.contains(QStringLiteral("partida %1").arg(mala)), qPrintable(venta.motivo));
    QVERIFY2(venta.motivo.contains(QStringLiteral("partida cerrada")), qPrintable(venta.motivo));
    QCOMPARE(carga.resultado.conError, 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("Factura = 2")), 0);
    // One line each from sales 1 and 3; anything more would be a leftover of sale 2.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), 2);
}

void PruebaGuardadoVentas::SentenciasPreparadasUnaVez_data()
{
    QTest::addColumn<int>("ventas");
    QTest::addColumn<bool>("dosSeries");
    // At 256 sales a batch, 1000 sales make four batches and the 3000 of the next row make twelve.
    QTest::newRow("una serie") << 1000 << false;
    // Each batch of 256 sales has another share of series B: the duplicate check of
    // every batch asks for other numbers of each series.
    QTest::newRow("dos series, otra proporción en cada lote") << 3000 << true;
}

void PruebaGuardadoVentas::SentenciasPreparadasUnaVez()
{
    QFETCH(int, ventas);
    QFETCH(bool, dosSeries);
    // Reads the server's count of statements prepared in this session; the second column of the
    // row holds the value. It works because the import runs on the same connection.
    auto preparadas = [this] {
        return m_base->Filas(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'")).value(0).value(1).toLongLong();
    };
    ArchivoVentas archivo = Archivo();
    archivo.Seccion(QStringLiteral("facturas"));
    for (int n = 1; n <= ventas; ++n) {
        const int lote = (n - 1) / 256;
        // The first 10 sales of batch 0 are of series B, the first 20 of batch 1, and so on up to
        // 120 in batch 11. For example, n = 257 opens batch 1 with remainder 0, below 20, so it is
        // B. Numbers run on across both series, so no sale is a duplicate. The 256 here has to
        // match the import's batch size, or the shares no longer differ from batch to batch as
        // intended.
        const bool serieB = dosSeries && (n - 1) % 256 < 10 * (lote + 1);
        archivo.Venta(ArchivoVentas::VentaContado(serieB ? QStringLiteral("B") : QStringLiteral("A"), QString::number(n)))
            .Detalle(ArchivoVentas::Partida(QStringLiteral("1")))
            .Detalle(ArchivoVentas::Partida(QStringLiteral("2")));
    }
    // Taken once the file is built, so that statements run while building it stay out of the
    // difference.
    const qlonglong antes = preparadas();
    const CargaPrueba carga = Carga(archivo);
    QVERIFY2(carga.ok, qPrintable(carga.error));
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturasdetalle")), 2 * ventas);
    // A handful for the whole file, however many sales it has: short statements of
    // headers for the first batches, long ones after.
    QVERIFY2(preparadas() - antes <= 16, qPrintable(QString::number(preparadas() - antes)));
}

void PruebaGuardadoVentas::OtraImportacionTieneLaVenta()
{
    // Another session has stored A 1 and not committed yet: this import must
    // neither store the sale a second time nor wait for ever.
    const QString otra = QStringLiteral("otra_sesion");
    {
        // A second connection with the same settings but its own session and transaction. The
        // surrounding block makes db and q go out of scope before removeDatabase, which Qt
        // requires to be called with no handle or query left on the connection.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_base->NombreConexion(), otra);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("START TRANSACTION")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO facturas (Serie, Factura) VALUES ('A', 1)")));

        // Set on the import's connection, so that it gives up after one second on the row lock
        // held by the other session. With the server's usual setting the case would hang far
        // longer.
        QSqlQuery(m_base->Conexion()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        ArchivoVentas archivo = Archivo();
        archivo.Seccion(QStringLiteral("facturas"))
            .Venta(ArchivoVentas::VentaContado(QStringLiteral("Z"), QStringLiteral("9")))
            .Venta(ArchivoVentas::VentaContado(QStringLiteral("A"), QStringLiteral("1")));
        const CargaPrueba carga = Carga(archivo);
        // Put back before the first check: a failing QVERIFY leaves the function at once, and
        // later cases use this same connection.
        QSqlQuery(m_base->Conexion()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
        // Unlike a duplicate or a refused line, a lock that is not released in time ends the whole
        // import with an error.
        QVERIFY(!carga.ok);
        QVERIFY2(carga.error.contains(QStringLiteral("otra importación")), qPrintable(carga.error));
        // Both sales went in the same batch, and the message names the whole range rather than the
        // one sale that collided.
        QVERIFY2(carga.error.contains(QStringLiteral("ventas 1 a 2")), qPrintable(carga.error));
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
        db.close();
    }
    QSqlDatabase::removeDatabase(otra);
    // The remaining row is the A 1 that the other session committed after the import had failed. Z
    // 9 collided with nothing but must be gone as well, since a failed import leaves none of its
    // sales behind.
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas")), 1);
    QCOMPARE(m_base->Cuenta(QStringLiteral("facturas"), QStringLiteral("Serie = 'Z'")), 0);
}

// Creates a QCoreApplication without any GUI and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(PruebaGuardadoVentas)
#include "PruebaGuardadoVentas.moc"
