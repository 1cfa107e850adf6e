// The writing of a transfer file from the real server: lines and items of the
// produced file, section lines, deleted sales, values written otherwise than
// stored, and failures that leave the target as it was.
#include "EscritorVentas.h"
#include "MarcasTransferencia.h"
#include "SoportePruebas.h"
#include "VentasDePrueba.h"
#include "VentasExportacion.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace VentasExportacion;

namespace {

// A key whose row is not in the table: the largest Id these tests put in "facturas" themselves is
// 3000. It plays the part of a sale that was chosen for export and then deleted.
const ClaveVenta kBorrada{TipoVenta::Factura, 999999};

// Keeps each progress call as one text, "k/n table id", so that a test can compare the whole
// sequence of calls at once, as AvisaCadaVenta does, or just count them.
struct Avisos : AvisosExportacion
{
    QStringList vistos;
    void Avance(qint64 k, qint64 n, const QString &tabla, qint32 id) override
    {
        vistos << QStringLiteral("%1/%2 %3 %4").arg(k).arg(n).arg(tabla).arg(id);
    }
};

// The lines after the column lists, one token each: "S:facturas" a section line,
// "M:1523" a header record by its "Factura", "D:2" a detail by its "Partida".
QStringList Tokens(const QStringList &lineas, int posicionFactura)
{
    QStringList tokens;
    // Nine lines come before the first section: the start mark and a pair of lines for each of
    // four tables. The end mark is the tenth line that is not data. With 13 lines this takes
    // indices 9, 10 and 11; with the 10 lines of an empty export it takes none.
    for (const QString &linea : lineas.mid(9, lineas.size() - 10)) {
        if (Transferencia::EsLineaMarca(linea)) {
            // Drops the first and last characters of the mark, so the token keeps just the table
            // name between them.
            tokens << QStringLiteral("S:") + linea.mid(1, linea.size() - 2);
            continue;
        }
        const QStringList items = Items(linea);
        // Item 0 is the tag, so data starts at item 1. `posicionFactura` counts the columns
        // without "Id", and the + 1 steps over the tag. If "Factura" is column 2 of the table, the
        // caller passes 1 and item 2 is read. In a detail record "Partida" is the first item after
        // the tag.
        tokens << items.value(0) + QLatin1Char(':') + items.value(items.value(0) == QLatin1String("M") ? posicionFactura + 1 : 1);
    }
    return tokens;
}

void Guarda(const QString &ruta, const QByteArray &contenido)
{
    // WriteOnly empties a file that exists. The content is flushed when `archivo` is destroyed on
    // return, so the export that follows meets a complete, closed file.
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    archivo.write(contenido);
}

QByteArray Contenido(const QString &ruta)
{
    QFile archivo(ruta);
    // A file that cannot be opened gives a text of its own, so a comparison tells it apart from an
    // empty file.
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray("(no existe)");
}

// Sales 1..n of `tabla` (Id = Factura = position), each with 1 to 4 lines stored
// last line first, and values of every kind the file carries.
void LlenaVentas(const BaseDePrueba &base, const QString &tabla, int n)
{
    // Each MOD makes some sales differ from their neighbours. Sale 6 gets Serie B, Hora 00:03:42
    // (222 seconds), Subtotal 7.5, FormaPago E with a null Vence, Pagos 0, Desc1 -1.5 and a text
    // with a comma in Observaciones. Sale 4 has a null Hora and sale 5 null Observaciones. The
    // rows come from a sequence table of MariaDB, so the server must have that engine.
    QVERIFY(base.Ejecuta(QStringLiteral(
        "INSERT INTO %1 (Id, Factura, Serie, Cliente, Fecha, Hora, Nombre, Subtotal, IVA, ImpuestoAd, FormaPago, "
        "Vence, Pagos, Desc1, Observaciones, Modificado) "
        "SELECT seq, seq, IF(seq MOD 3 = 0, 'B', 'A'), CONCAT('C', seq MOD 50), DATE '2023-01-01' + INTERVAL seq DAY, "
        "IF(seq MOD 4 = 0, NULL, SEC_TO_TIME(seq * 37 MOD 86400)), CONCAT('Ferretería \"', seq, '\" Peña'), "
        "seq * 1.25, seq * 0.2, 0, IF(seq MOD 2 = 0, 'E', 'C'), IF(seq MOD 2 = 0, NULL, DATE '2023-02-01' + INTERVAL seq DAY), "
        "seq MOD 6, -seq MOD 7 / 4, IF(seq MOD 5 = 0, NULL, '5, 10 ½'), "
        "TIMESTAMP '2024-01-01 00:00:00' + INTERVAL seq * 3607 SECOND FROM seq_1_to_%2")
                             .arg(tabla)
                             .arg(n)));
    // Sale `seq` gets 1 + seq MOD 4 lines. For sale 6 that is 3: p = 2, 3 and 4 pass the join
    // condition and become Partida 3, 2 and 1. Four sales in a row add up to 10 lines. The
    // descriptions hold both a double quote and a "´".
    QVERIFY(base.Ejecuta(QStringLiteral("INSERT INTO %1 (ID, Partida, Articulo, Descripcion, Cantidad, Precio, Importe) "
                                        "SELECT v.seq, 5 - p.seq, CONCAT('ART', p.seq), 'Tubo 1/2\" ´', v.seq / 8, "
                                        "p.seq * 10.125, v.seq / 8 * p.seq * 10.125 "
                                        "FROM seq_1_to_%2 v JOIN seq_1_to_4 p ON 5 - p.seq <= 1 + v.seq MOD 4")
                             .arg(Transferencia::TablaDetalle(tabla))
                             .arg(n)));
}

QList<ClaveVenta> Ventas(TipoVenta tipo, int desde, int hasta)
{
    QList<ClaveVenta> ventas;
    // Both ends are included and the direction follows from their order: 2300 to 1 counts down, 1
    // to 1200 counts up, and equal ends give one key.
    for (int id = desde; desde <= hasta ? id <= hasta : id >= hasta; id += desde <= hasta ? 1 : -1)
        ventas << ClaveVenta{tipo, id};
    return ventas;
}

// A user of the test database that may hold one connection only.
class UsuarioDeUnaConexion
{
public:
    // `base` is kept by reference and used again in the destructor, so it must outlive this
    // object. `m_conexion` is built from `m_nombre`, which is why `m_nombre` has to be declared
    // first.
    explicit UsuarioDeUnaConexion(const BaseDePrueba &base)
        : m_base(base)
        , m_nombre(QStringLiteral("%1_una").arg(base.Nombre()))
        , m_conexion(m_nombre + QStringLiteral("_cnn"))
    {
        // A run that was cut short may have left the user behind, and CREATE USER would then fail.
        // Dropping it first also makes sure that the limit of one connection is the one set here.
        m_base.Ejecuta(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(m_nombre));
        m_base.Ejecuta(QStringLiteral("CREATE USER '%1'@'%' WITH MAX_USER_CONNECTIONS 1").arg(m_nombre));
        m_base.Ejecuta(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(base.Nombre(), m_nombre));
    }
    ~UsuarioDeUnaConexion()
    {
        // Closing frees the user's only connection. The handle returned by database() dies at the
        // end of this statement, so it is no longer in use when removeDatabase() runs. Copies
        // given out by Abre() must be gone by then as well.
        QSqlDatabase::database(m_conexion, false).close();
        QSqlDatabase::removeDatabase(m_conexion);
        m_base.Ejecuta(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(m_nombre));
    }

    // Registers the connection under its own name and opens it. A failed open is not reported
    // here: the caller has to look at isOpen() on the handle it gets.
    QSqlDatabase Abre() const
    {
        QSqlDatabase cnn = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_conexion);
        cnn.setHostName(SoportePruebas::Servidor());
        cnn.setPort(SoportePruebas::Puerto());
        cnn.setUserName(m_nombre);
        cnn.setDatabaseName(m_base.Nombre());
        cnn.open();
        return cnn;
    }

private:
    const BaseDePrueba &m_base;
    QString m_nombre;
    QString m_conexion;
};

} // namespace

// Qt Test runs initTestCase first, cleanupTestCase last, and each "_data" slot before its test.
// The three sales in `m_base` are stored once and then only read by the tests, so their order does
// not matter. A test that needs other rows, columns or a missing table creates a database of its
// own; adding rows to `m_base` from a test would tie the tests to each other.
class PruebaEscritorVentas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void SinVentas();
    void Orden_data();
    void Orden();
    void RegistroDeEncabezado();
    void RegistroDePartida();
    void AvisaCadaVenta();
    void VariosLotes();
    void SoloLasPartidasDeLasVentasDadas_data();
    void SoloLasPartidasDeLasVentasDadas();
    void MismoArchivoConUnaSolaConexion();
    void CambiosDeLotesPosteriores_data();
    void CambiosDeLotesPosteriores();
    void NumerosComoLosGuarda();
    void TablaQueFaltaDetieneLaExportacion();
    void DestinoQueNoSePuedeCrear_data();
    void DestinoQueNoSePuedeCrear();

private:
    QString Archivo(const QString &nombre) const { return QDir(m_dir.path()).filePath(nombre); }

    std::unique_ptr<BaseDePrueba> m_base;
    QTemporaryDir m_dir;
    // The Ids are whatever Inserta returns, so tests refer to these members and never to fixed
    // Ids. The digits in the names are the "Factura" numbers.
    ClaveVenta m_f1523;
    ClaveVenta m_f1524;
    ClaveVenta m_r77;
    // Column names in table order. In a record the tag takes the place of the first column, so the
    // position of a name here is also the position of its item.
    QStringList m_columnasFacturas;
    QStringList m_columnasDetalle;
};

void PruebaEscritorVentas::initTestCase()
{
    SoportePruebas::FijaRegion();
    QVERIFY(m_dir.isValid());
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_escritor_ventas"));
    // Several values serve a check in RegistroDeEncabezado: a comma inside a text, double quotes
    // inside a name, decimals that end in zeros, and bytes in "CBB". The length 8 is given
    // explicitly, so the byte array does not depend on where a terminator is found.
    m_f1523 = {TipoVenta::Factura,
               VentasDePrueba::Inserta(*m_base, QStringLiteral("facturas"),
                            {{QStringLiteral("Factura"), 1523},
                             {QStringLiteral("Cliente"), QStringLiteral("C0042")},
                             {QStringLiteral("Nombre"), QStringLiteral("Ferretería \"El Clavo\"")},
                             {QStringLiteral("Subtotal"), QStringLiteral("1000.00")},
                             {QStringLiteral("IVA"), QStringLiteral("160.00")},
                             {QStringLiteral("Observaciones"), QStringLiteral("5, 10")},
                             {QStringLiteral("CBB"), QByteArray("\x89PNG\r\n\x1a\n", 8)}})};
    // Lines stored out of order: the file follows "Partida".
    for (int partida : {3, 1, 2})
        VentasDePrueba::InsertaPartida(*m_base, QStringLiteral("facturasdetalle"), m_f1523.id, partida);
    // This sale is left without detail lines on purpose: the "venta sin partidas" row of
    // Orden_data needs a header record with nothing after it.
    m_f1524 = {TipoVenta::Factura, VentasDePrueba::Inserta(*m_base, QStringLiteral("facturas"), {{QStringLiteral("Factura"), 1524}})};
    m_r77 = {TipoVenta::Remision, VentasDePrueba::Inserta(*m_base, QStringLiteral("remisiones"),
                                               {{QStringLiteral("Factura"), 77}, {QStringLiteral("Serie"), QStringLiteral("R")}})};
    VentasDePrueba::InsertaPartida(*m_base, QStringLiteral("remisionesdetalle"), m_r77.id, 1);
    m_columnasFacturas = Columnas(*m_base, QStringLiteral("facturas"));
    m_columnasDetalle = Columnas(*m_base, QStringLiteral("facturasdetalle"));
    // Tokens() and the lookups by column name count on "Id" being the first column. If the table
    // changed, this would stop the run here instead of letting later tests read shifted items.
    QCOMPARE(m_columnasFacturas.value(0), QStringLiteral("Id"));
}

void PruebaEscritorVentas::cleanupTestCase()
{
    m_base.reset();
}

void PruebaEscritorVentas::SinVentas()
{
    const QString ruta = Archivo(QStringLiteral("vacio.qrx"));
    // The target already exists with other content, so the test also shows that a successful
    // export replaces it, even when there are no sales to write.
    Guarda(ruta, "lo que había antes");
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(ruta, m_base->Conexion(), {}, nullptr, &resultado), qPrintable(escritor.Error()));
    QCOMPARE(resultado.escritas, 0);
    QVERIFY(resultado.ventas.isEmpty());

    // Compared as raw bytes, since decoding would hide two things: the mark character takes the
    // single byte A0, not the two bytes UTF-8 would use, and lines end in CR LF.
    QVERIFY(Contenido(ruta).startsWith("\xA0qRX\xA0\r\n"));
    const QStringList lineas = Lineas(ruta);
    QCOMPARE(lineas.size(), 10);
    QCOMPARE(lineas.first(), Transferencia::MarcaInicio());
    QCOMPARE(lineas.last(), Transferencia::MarcaFin());
    const QStringList tablas = Transferencia::TablasDeListas();
    for (int i = 0; i < tablas.size(); ++i) {
        const QStringList columnas = Columnas(*m_base, tablas.at(i));
        QCOMPARE(lineas.at(1 + 2 * i), QStringLiteral("\"%1\",%2").arg(tablas.at(i)).arg(columnas.size() - 1));
        QCOMPARE(Items(lineas.at(2 + 2 * i)), columnas.mid(1));
    }
}

void PruebaEscritorVentas::Orden_data()
{
    QTest::addColumn<QList<ClaveVenta>>("ventas");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QList<ClaveVenta>>("escritas");

    // Each row gives the keys to export, the expected body in the form Tokens() returns, and the
    // keys that must be reported as written. This one crosses from one kind of sale to the other,
    // which has to open a second section.
    QTest::newRow("facturas y remisiones")
        << QList<ClaveVenta>{m_f1523, m_f1524, m_r77}
        << QStringList{"S:facturas", "M:1523", "D:1", "D:2", "D:3", "M:1524", "S:remisiones", "M:77", "D:1"}
        << QList<ClaveVenta>{m_f1523, m_f1524, m_r77};
    QTest::newRow("solo una remisión") << QList<ClaveVenta>{m_r77} << QStringList{"S:remisiones", "M:77", "D:1"}
                                       << QList<ClaveVenta>{m_r77};
    QTest::newRow("venta sin partidas") << QList<ClaveVenta>{m_f1524} << QStringList{"S:facturas", "M:1524"}
                                        << QList<ClaveVenta>{m_f1524};
    // Neither the Id nor the number decides the order: 1524 was stored after 1523 and still comes
    // first, because the list says so.
    QTest::newRow("en el orden dado") << QList<ClaveVenta>{m_f1524, m_f1523}
                                      << QStringList{"S:facturas", "M:1524", "M:1523", "D:1", "D:2", "D:3"}
                                      << QList<ClaveVenta>{m_f1524, m_f1523};
    // The section line depends on the keys asked for, not on the rows found: "facturas" gets its
    // line although its only sale is gone. The list of written sales leaves that key out.
    QTest::newRow("venta borrada: su sección queda") << QList<ClaveVenta>{kBorrada, m_r77}
                                                     << QStringList{"S:facturas", "S:remisiones", "M:77", "D:1"}
                                                     << QList<ClaveVenta>{m_r77};
    QTest::newRow("venta borrada entre otras") << QList<ClaveVenta>{m_f1524, kBorrada, m_r77}
                                               << QStringList{"S:facturas", "M:1524", "S:remisiones", "M:77", "D:1"}
                                               << QList<ClaveVenta>{m_f1524, m_r77};
}

void PruebaEscritorVentas::Orden()
{
    QFETCH(QList<ClaveVenta>, ventas);
    QFETCH(QStringList, tokens);
    QFETCH(QList<ClaveVenta>, escritas);

    const QString ruta = Archivo(QStringLiteral("orden.qrx"));
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(ruta, m_base->Conexion(), ventas, nullptr, &resultado), qPrintable(escritor.Error()));
    const QStringList lineas = Lineas(ruta);
    QCOMPARE(lineas.size(), 10 + tokens.size());
    QCOMPARE(lineas.last(), Transferencia::MarcaFin());
    // The - 1 turns the position in the table into the position without "Id", as Tokens() expects;
    // it adds 1 again for the tag.
    QCOMPARE(Tokens(lineas, int(m_columnasFacturas.indexOf(QStringLiteral("Factura"))) - 1), tokens);
    QCOMPARE(resultado.escritas, qint64(escritas.size()));
    QCOMPARE(resultado.ventas, escritas);
}

void PruebaEscritorVentas::RegistroDeEncabezado()
{
    const QString ruta = Archivo(QStringLiteral("encabezado.qrx"));
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(ruta, m_base->Conexion(), {m_f1523}, nullptr, &resultado), qPrintable(escritor.Error()));
    const QStringList lineas = Lineas(ruta);
    // With one sale exported the places are fixed: the section line at 9, the header record at 10
    // and its detail lines from 11 on.
    QCOMPARE(lineas.at(9), Transferencia::LineaSeccion(QStringLiteral("facturas")));
    const QString linea = lineas.at(10);
    const QStringList items = Items(linea);
    QCOMPARE(items.size(), m_columnasFacturas.size());
    QCOMPARE(items.first(), QStringLiteral("M"));
    // A name that is not in the table gives index -1 and so an empty string. A check that expects
    // an empty item therefore depends on the name being spelled as in the table.
    const auto valor = [&](const char *columna) { return items.value(int(m_columnasFacturas.indexOf(QLatin1String(columna)))); };
    QCOMPARE(valor("Factura"), QStringLiteral("1523"));
    QCOMPARE(valor("Serie"), QStringLiteral("A"));
    QCOMPARE(valor("Cliente"), QStringLiteral("C0042"));
    QCOMPARE(valor("Fecha"), QStringLiteral("08/10/2013"));
    // Stored as 1000.00: the zeros after the decimal point are not written, and the point goes
    // with them.
    QCOMPARE(valor("Subtotal"), QStringLiteral("1000"));
    QCOMPARE(valor("IVA"), QStringLiteral("160"));
    QCOMPARE(valor("Hora"), QString());
    QCOMPARE(valor("Observaciones"), QStringLiteral("5, 10"));
    // A double quote inside a value travels as "´".
    QCOMPARE(valor("Nombre"), QStringLiteral("Ferretería ´El Clavo´"));
    // "CBB" is the last column: emptied, and the line still ends after it.
    QCOMPARE(m_columnasFacturas.last(), QStringLiteral("CBB"));
    // Eight bytes were stored in this column, so an empty item here shows that binary content is
    // dropped, not that the value was null.
    QCOMPARE(items.last(), QString());
    QVERIFY(linea.endsWith(QLatin1String(",\"\"")));
}

void PruebaEscritorVentas::RegistroDePartida()
{
    const QString ruta = Archivo(QStringLiteral("partida.qrx"));
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(ruta, m_base->Conexion(), {m_f1523}, nullptr, &resultado), qPrintable(escritor.Error()));
    const QStringList items = Items(Lineas(ruta).at(11));
    // Tag, then every column but the link to the sale.
    QCOMPARE(items.size(), m_columnasDetalle.size());
    QCOMPARE(items.first(), QStringLiteral("D"));
    const auto valor = [&](const char *columna) { return items.value(int(m_columnasDetalle.indexOf(QLatin1String(columna)))); };
    QCOMPARE(valor("Partida"), QStringLiteral("1"));
    QCOMPARE(valor("Articulo"), QStringLiteral("ART1"));
    QCOMPARE(valor("Cantidad"), QStringLiteral("1"));
    QCOMPARE(valor("Precio"), QStringLiteral("10"));
}

void PruebaEscritorVentas::AvisaCadaVenta()
{
    Avisos avisos;
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(Archivo(QStringLiteral("avisos.qrx")), m_base->Conexion(), {m_f1524, kBorrada, m_r77},
                              &avisos, &resultado),
             qPrintable(escritor.Error()));
    // The total counts the keys given, not the sales found: the deleted sale is announced as 2 of
    // 3 and the numbering goes on after it.
    QCOMPARE(avisos.vistos, (QStringList{QStringLiteral("1/3 facturas %1").arg(m_f1524.id),
                                         QStringLiteral("2/3 facturas %1").arg(kBorrada.id),
                                         QStringLiteral("3/3 remisiones %1").arg(m_r77.id)}));
}

void PruebaEscritorVentas::VariosLotes()
{
    BaseDePrueba base(QStringLiteral("prueba_escritor_ventas_lotes"));
    QVERIFY(base.Ejecuta(QStringLiteral("INSERT INTO facturas (Id, Factura, Serie, Subtotal, IVA, ImpuestoAd) "
                                        "SELECT seq, seq, 'A', 1, 0, 0 FROM mysql.seq_1_to_2500")));
    // Two lines for each sale, the second one first: seq 0 gives sale 1, Partida 2; seq 1 gives
    // sale 1, Partida 1; seq 4999 gives sale 2500, Partida 1.
    QVERIFY(base.Ejecuta(QStringLiteral("INSERT INTO facturasdetalle (ID, Partida, Articulo) "
                                        "SELECT seq DIV 2 + 1, 2 - seq MOD 2, 'X' FROM mysql.seq_0_to_4999")));
    QList<ClaveVenta> ventas;
    // The keys run against the order of the Ids, so a batch written in the order of the table
    // would put sales in the wrong place and fail the checks below.
    for (qint32 id = 2500; id >= 1; --id)
        ventas << ClaveVenta{TipoVenta::Factura, id};
    const QString ruta = Archivo(QStringLiteral("lotes.qrx"));
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(ruta, base.Conexion(), ventas, nullptr, &resultado), qPrintable(escritor.Error()));
    QCOMPARE(resultado.escritas, 2500);
    QCOMPARE(resultado.ventas, ventas);
    const QStringList lineas = Lineas(ruta);
    // The 10 fixed lines, one section line, and three lines for each sale: its header and two
    // details, 7511 in all.
    QCOMPARE(lineas.size(), 10 + 1 + 2500 * 3);
    // One section line whatever the batches, and each sale right before its own lines.
    QCOMPARE(lineas.count(Transferencia::LineaSeccion(QStringLiteral("facturas"))), 1);
    const int factura = int(Columnas(base, QStringLiteral("facturas")).indexOf(QStringLiteral("Factura")));
    for (int i = 0; i < 2500; ++i) {
        const int renglon = 10 + i * 3;
        QCOMPARE(Items(lineas.at(renglon)).value(factura), QString::number(2500 - i));
        QCOMPARE(Items(lineas.at(renglon + 1)).value(1), QStringLiteral("1"));
        QCOMPARE(Items(lineas.at(renglon + 2)).value(1), QStringLiteral("2"));
    }
}

// A batch takes the lines of its own sales only, whether its keys lie close together
// (read as one range, the other sales' lines passed over) or far apart.
void PruebaEscritorVentas::SoloLasPartidasDeLasVentasDadas_data()
{
    QTest::addColumn<QList<qint32>>("ids");
    QList<qint32> nones;
    // The odd Ids from 1 to 39: twenty sales, each pair of neighbours with an Id between them that
    // was not asked for but has a detail line in the table.
    for (qint32 id = 1; id <= 39; id += 2)
        nones << id;
    QTest::newRow("seguidas, con huecos") << nones;
    QTest::newRow("lejanas") << QList<qint32>{1, 20, 40};
    QTest::newRow("una sola") << QList<qint32>{7};
}

void PruebaEscritorVentas::SoloLasPartidasDeLasVentasDadas()
{
    QFETCH(QList<qint32>, ids);
    BaseDePrueba base(QStringLiteral("prueba_escritor_ventas_propias"));
    QVERIFY(base.Ejecuta(QStringLiteral("INSERT INTO facturas (Id, Factura, Serie, Subtotal, IVA, ImpuestoAd) "
                                        "SELECT seq, seq, 'A', 1, 0, 0 FROM mysql.seq_1_to_40")));
    // The article carries the Id of its sale, so a line that ended up under another sale shows in
    // the comparison, not only in the number of lines.
    QVERIFY(base.Ejecuta(QStringLiteral("INSERT INTO facturasdetalle (ID, Partida, Articulo) "
                                        "SELECT seq, 1, CONCAT('art', seq) FROM mysql.seq_1_to_40")));
    QList<ClaveVenta> ventas;
    for (qint32 id : ids)
        ventas << ClaveVenta{TipoVenta::Factura, id};
    const QString ruta = Archivo(QStringLiteral("propias.qrx"));
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(ruta, base.Conexion(), ventas, nullptr, &resultado), qPrintable(escritor.Error()));
    const QStringList lineas = Lineas(ruta);
    QCOMPARE(lineas.size(), 10 + 1 + ids.size() * 2);
    const int factura = int(Columnas(base, QStringLiteral("facturas")).indexOf(QStringLiteral("Factura")));
    const int articulo = int(Columnas(base, QStringLiteral("facturasdetalle")).indexOf(QStringLiteral("Articulo")));
    for (int i = 0; i < ids.size(); ++i) {
        const int renglon = 10 + i * 2;
        QCOMPARE(Items(lineas.at(renglon)).value(factura), QString::number(ids.at(i)));
        QCOMPARE(Items(lineas.at(renglon + 1)).value(articulo), QStringLiteral("art%1").arg(ids.at(i)));
    }
}

// Batches read on connections of their own come out as the caller's one connection
// writes them: same bytes, same sales, for several batches of both kinds and a
// sale deleted since the search.
void PruebaEscritorVentas::MismoArchivoConUnaSolaConexion()
{
    BaseDePrueba base(QStringLiteral("prueba_escritor_ventas_paralelo"));
    LlenaVentas(base, QStringLiteral("facturas"), 2300);
    LlenaVentas(base, QStringLiteral("remisiones"), 1200);
    QList<ClaveVenta> ventas = Ventas(TipoVenta::Factura, 2300, 1);
    // Index 1700 lies between sales 601 and 600, well inside the list, so the missing sale falls
    // in the middle of the work and not at an end. The list then holds 3501 keys for 3500 existing
    // sales.
    ventas.insert(1700, kBorrada);
    ventas << Ventas(TipoVenta::Remision, 1, 1200);

    EscritorVentas escritor;
    ResultadoExportacion resultado;
    const QString ruta = Archivo(QStringLiteral("paralelo.qrx"));
    QVERIFY2(escritor.Escribe(ruta, base.Conexion(), ventas, nullptr, &resultado), qPrintable(escritor.Error()));

    // The server refuses this user a second connection: all is read on the one it has.
    UsuarioDeUnaConexion usuario(base);
    // Declared after `usuario`, so it is destroyed first. The destructor of `usuario` then removes
    // the connection with no copy of it left here, and `base` is still there to drop the user.
    const QSqlDatabase una = usuario.Abre();
    QVERIFY2(una.isOpen(), qPrintable(una.lastError().text()));
    Avisos avisos;
    ResultadoExportacion resultadoUna;
    const QString rutaUna = Archivo(QStringLiteral("una-conexion.qrx"));
    // The same writer runs a second time, so this also requires that nothing from the first export
    // carries over into the second.
    QVERIFY2(escritor.Escribe(rutaUna, una, ventas, &avisos, &resultadoUna), qPrintable(escritor.Error()));

    QCOMPARE(Contenido(ruta), Contenido(rutaUna));
    QList<ClaveVenta> escritas = ventas;
    escritas.removeAll(kBorrada);
    QCOMPARE(resultado.ventas, escritas);
    QCOMPARE(resultadoUna.ventas, escritas);
    QCOMPARE(resultado.escritas, 3500);
    // Progress is counted by keys, so the deleted sale has its call too: 3501 calls for 3500
    // written sales.
    QCOMPARE(avisos.vistos.size(), ventas.size());
    const QStringList lineas = Lineas(ruta);
    const qsizetype partidas = base.Cuenta(QStringLiteral("facturasdetalle")) + base.Cuenta(QStringLiteral("remisionesdetalle"));
    // The 10 fixed lines, two section lines, the headers and the details. LlenaVentas stores 5750
    // and 3000 detail lines, which makes 12262 lines in total. The deleted key adds none.
    QCOMPARE(lineas.size(), 10 + 2 + 3500 + partidas);
    QCOMPARE(lineas.count(Transferencia::LineaSeccion(QStringLiteral("facturas"))), 1);
    QCOMPARE(lineas.count(Transferencia::LineaSeccion(QStringLiteral("remisiones"))), 1);
}

void PruebaEscritorVentas::CambiosDeLotesPosteriores_data()
{
    QTest::addColumn<QStringList>("preparacion");
    QTest::addColumn<QStringList>("cambios");

    // Sale 1500 is in the second batch, 2600 in the third, which is read at the same time.
    const QString foto = QStringLiteral("ALTER TABLE facturas ADD COLUMN Foto BLOB NULL");
    // Each expected text is the place in the file, the sale, the column and the value written.
    // Nothing follows "= " for bytes, since they are written as an empty item. Sale 1500 has a
    // single detail line, Partida 1, so the UPDATE touches one row. The column must be added
    // before the statement that fills it.
    QTest::newRow("carácter en el segundo lote, bytes en el tercero")
        << QStringList{"UPDATE facturasdetalle SET Descripcion = 'Flecha →' WHERE ID = 1500 AND Partida = 1", foto,
                       "UPDATE facturas SET Foto = x'89504E47' WHERE Id = 2600"}
        << QStringList{"1500 factura A 1500 facturasdetalle.Descripcion = Flecha ?", "2600 factura A 2600 facturas.Foto = "};
    // The same two kinds of change with their batches swapped, so the order of the list cannot
    // come from the kind of change.
    QTest::newRow("bytes en el segundo lote, carácter en el tercero")
        << QStringList{foto, "UPDATE facturas SET Foto = x'89504E47' WHERE Id = 1500",
                       "UPDATE facturas SET Nombre = 'Copo ☃' WHERE Id = 2600"}
        << QStringList{"1500 factura A 1500 facturas.Foto = ", "2600 factura A 2600 facturas.Nombre = Copo ?"};
}

// What the threads change comes out in file order, each sale numbered by its place
// in the file; the export goes on to its end.
void PruebaEscritorVentas::CambiosDeLotesPosteriores()
{
    QFETCH(QStringList, preparacion);
    QFETCH(QStringList, cambios);

    BaseDePrueba base(QStringLiteral("prueba_escritor_ventas_posterior"));
    LlenaVentas(base, QStringLiteral("facturas"), 3000);
    // LlenaVentas gives Serie B to multiples of 3, and 1500 is one of them. With a single series
    // both sales are named "factura A ..." in the expected texts.
    QVERIFY(base.Ejecuta(QStringLiteral("UPDATE facturas SET Serie = 'A'")));
    for (const QString &sql : preparacion)
        QVERIFY(base.Ejecuta(sql));

    EscritorVentas escritor;
    ResultadoExportacion resultado;
    const QString ruta = Archivo(QStringLiteral("posterior.qrx"));
    // All the Ids in ascending order, so the place of a sale in the file equals its number: 1500
    // and 2600.
    QVERIFY2(escritor.Escribe(ruta, base.Conexion(), Ventas(TipoVenta::Factura, 1, 3000), nullptr, &resultado),
             qPrintable(escritor.Error()));
    QCOMPARE(resultado.escritas, 3000);
    QStringList vistos;
    // The four strings go in with one arg() call, so a percent sign and digit inside a value would
    // not be taken for another placeholder.
    for (const CambioExportacion &cambio : resultado.cambios)
        vistos << QStringLiteral("%1 %2 %3.%4 = %5").arg(cambio.renglon).arg(cambio.Venta(), cambio.tabla, cambio.columna, cambio.valor);
    // The list must match exactly. The double quotes that LlenaVentas puts in the names are
    // written as "´", and that replacement is not listed as a change.
    QCOMPARE(vistos, cambios);
    QCOMPARE(Lineas(ruta).last(), Transferencia::MarcaFin());
}

// Zero-filled columns come padded in the server's text form and go as their numbers;
// a table with a real column is read through Qt's driver, whose text of a real the
// file has always carried.
void PruebaEscritorVentas::NumerosComoLosGuarda()
{
    BaseDePrueba base(QStringLiteral("prueba_escritor_ventas_numeros"));
    // The real column goes only into "facturas", while both tables get the zero-filled one. One
    // export thus covers both ways of reading.
    QVERIFY(base.Ejecuta(QStringLiteral("ALTER TABLE facturas ADD COLUMN Relleno INT(6) ZEROFILL NULL, ADD COLUMN Tasa DOUBLE NULL")));
    QVERIFY(base.Ejecuta(QStringLiteral("ALTER TABLE remisiones ADD COLUMN Relleno INT(6) ZEROFILL NULL")));
    QVERIFY(base.Ejecuta(QStringLiteral("INSERT INTO facturas (Id, Factura, Subtotal, Relleno, Tasa) "
                                        "VALUES (1, 11, 1000.00, 42, 1.2345678901234567e-6)")));
    QVERIFY(base.Ejecuta(QStringLiteral("INSERT INTO remisiones (Id, Factura, Subtotal, Relleno) VALUES (1, 12, -16.50, 0)")));

    const QString ruta = Archivo(QStringLiteral("numeros.qrx"));
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY2(escritor.Escribe(ruta, base.Conexion(), {{TipoVenta::Factura, 1}, {TipoVenta::Remision, 1}}, nullptr, &resultado),
             qPrintable(escritor.Error()));
    // Losing the padding or the zeros after the decimal point does not count as a change: the
    // number is the same.
    QVERIFY(resultado.cambios.isEmpty());
    const QStringList lineas = Lineas(ruta);
    const auto valores = [&](const QString &tabla, const QString &linea, const QStringList &nombres) {
        const QStringList columnas = Columnas(base, tabla);
        const QStringList items = Items(linea);
        QStringList vistos;
        for (const QString &nombre : nombres)
            vistos << items.value(int(columnas.indexOf(nombre)));
        return vistos;
    };
    // The outer parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(valores(QStringLiteral("facturas"), lineas.at(10), {"Factura", "Subtotal", "Relleno", "Tasa"}),
             (QStringList{"11", "1000", "42", "1.2345678901234567e-6"}));
    QCOMPARE(lineas.at(11), Transferencia::LineaSeccion(QStringLiteral("remisiones")));
    QCOMPARE(valores(QStringLiteral("remisiones"), lineas.at(12), {"Factura", "Subtotal", "Relleno"}),
             (QStringList{"12", "-16.5", "0"}));
}

void PruebaEscritorVentas::TablaQueFaltaDetieneLaExportacion()
{
    BaseDePrueba base(QStringLiteral("prueba_escritor_ventas_rechazo"));
    const qint32 id = VentasDePrueba::Inserta(base, QStringLiteral("facturas"), {{QStringLiteral("Factura"), 1600}});
    QVERIFY(base.Ejecuta(QStringLiteral("DROP TABLE facturasdetalle")));

    // A folder for this test alone, so the listing at the end can demand exactly one file.
    QTemporaryDir carpeta;
    const QString ruta = QDir(carpeta.path()).filePath(QStringLiteral("ventas.qrx"));
    Guarda(ruta, "archivo anterior");
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY(!escritor.Escribe(ruta, base.Conexion(), {{TipoVenta::Factura, id}}, nullptr, &resultado));
    // The message has to name the table and carry the server's reason. Only the fragment "exist"
    // is looked for, in either case, so the rest of the wording may vary.
    for (const char *texto : {"facturasdetalle", "exist"})
        QVERIFY2(escritor.Error().contains(QLatin1String(texto), Qt::CaseInsensitive), qPrintable(escritor.Error()));
    QCOMPARE(resultado.escritas, 0);
    QVERIFY(resultado.ventas.isEmpty());
    // Nothing was put in place and nothing was left beside it.
    QCOMPARE(Contenido(ruta), QByteArray("archivo anterior"));
    // Hidden files are listed too, so a temporary file whose name starts with a dot would also be
    // noticed.
    QCOMPARE(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ventas.qrx")});
}

void PruebaEscritorVentas::DestinoQueNoSePuedeCrear_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::newRow("carpeta que no existe") << Archivo(QStringLiteral("no/existe/ventas.qrx"));
    // Here the path exists but is a folder, the test's own one, so the failure comes from the
    // target itself and not from a missing parent.
    QTest::newRow("el nombre es una carpeta") << m_dir.path();
}

void PruebaEscritorVentas::DestinoQueNoSePuedeCrear()
{
    QFETCH(QString, ruta);
    EscritorVentas escritor;
    ResultadoExportacion resultado;
    QVERIFY(!escritor.Escribe(ruta, m_base->Conexion(), {m_f1523}, nullptr, &resultado));
    QVERIFY2(escritor.Error().contains(ruta), qPrintable(escritor.Error()));
    // isFile() is false both for a path that does not exist and for a folder, so one check serves
    // both rows. exists() would be true for the second.
    QVERIFY(!QFileInfo(ruta).isFile());
    QCOMPARE(resultado.escritas, 0);
}

// Provides a main() with a QCoreApplication, so the test runs without a display. The moc output is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(PruebaEscritorVentas)
#include "PruebaEscritorVentas.moc"
