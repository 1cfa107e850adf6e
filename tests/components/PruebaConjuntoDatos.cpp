// Result sets on the real server: bound values, rows read by position and name,
// exact decimals, names without regard to case.
#include "BasesDD.h"
#include "ConexionPrueba.h"
#include "EsquemaTabla.h"
#include "SoportePruebas.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

// Opens result sets with BasesDD::AbrirTabla on a real database and checks what ConjuntoDatos
// gives back, from values, names and types to the end of the rows and the errors. initTestCase
// opens one connection, m_cnn, that the tests share, and records how many tables exist, so that a
// later test can prove none was dropped. Invoices stored through GuardaFactura stay there for the
// following tests, so each test looks for its own by Id or by a Cliente value such as POS or DEC.
// AbrirTabla returns true with the first row already current, and false both for no rows and for
// failure.
class PruebaConjuntoDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void ValoresLigadosNuncaSeEjecutan_data();
    void ValoresLigadosNuncaSeEjecutan();
    void NombresSinDistinguirMayusculas_data();
    void NombresSinDistinguirMayusculas();
    void Cita_data();
    void Cita();
    void LeePorPosicionYNombre();
    void ColumnasElegidasYSinFilas();
    void DecimalesExactosEnCadaForma_data();
    void DecimalesExactosEnCadaForma();
    void FuentesQueNoSePuedenConsultar_data();
    void FuentesQueNoSePuedenConsultar();
    void ReutilizaLaConsultaPreparada();

private:
    qlonglong Tablas() const;
    // Gives the Id of the new row, or 0 when the result is not a number, hence the > 0 checks in
    // the callers.
    qint32 GuardaFactura(const QVariantMap &valores) const;
    qlonglong Preparadas() const;

    std::unique_ptr<BaseDePrueba> m_base;
    QSqlDatabase m_cnn;
    qlonglong m_tablas = 0;
};

void PruebaConjuntoDatos::initTestCase()
{
    SoportePruebas::FijaRegion();
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_conjunto_datos"));
    m_cnn = AbreConexion(*m_base);
    m_tablas = Tablas();
    // A floor that shows the schema was loaded; without it, a count that failed as 0 would later
    // match another 0.
    QVERIFY(m_tablas >= 10);
}

void PruebaConjuntoDatos::cleanupTestCase()
{
    BasesDD::CierraBdD(m_cnn);
    m_base.reset();
}

qlonglong PruebaConjuntoDatos::Tablas() const
{
    // DATABASE() limits the count to the schema in use on m_base's connection, leaving out other
    // databases on the server.
    return m_base->Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"))
        .toLongLong();
}

qint32 PruebaConjuntoDatos::GuardaFactura(const QVariantMap &valores) const
{
    return m_base->Inserta(QStringLiteral("facturas"), valores).toInt();
}

void PruebaConjuntoDatos::ValoresLigadosNuncaSeEjecutan_data()
{
    QTest::addColumn<QString>("valor");
    QTest::newRow("apóstrofo") << "O'Brien";
    QTest::newRow("cierra y borra") << "x'; DROP TABLE clientes; --";
    QTest::newRow("paréntesis y borra") << "Robert'); DROP TABLE facturas;--";
    QTest::newRow("barra invertida y comilla") << "\\'; DELETE FROM facturas; -- \\";
    QTest::newRow("siempre cierto") << "\" OR \"1\"=\"1";
    QTest::newRow("acento grave") << "`Nombre`";
    QTest::newRow("marca de parámetro") << "?";
    QTest::newRow("comodines") << "%_";
    QTest::newRow("la palabra NULL") << "NULL";
    QTest::newRow("acentos y eñes") << "Ñoño 'Güero' Pérez";
}

void PruebaConjuntoDatos::ValoresLigadosNuncaSeEjecutan()
{
    QFETCH(QString, valor);
    // The counter outlives each data row, so the rows get L1, L2 and so on, and the search finds
    // one invoice even if two share a Nombre.
    static int vez = 0;
    const QString cliente = QStringLiteral("L%1").arg(++vez);
    const qint32 id = GuardaFactura({{"Cliente", cliente}, {"Nombre", valor}, {"Observaciones", valor}});
    QVERIFY(id > 0);

    BasesDD bases;
    ConjuntoDatos rs;
    QVERIFY2(bases.AbrirTabla(rs, m_cnn, QStringLiteral("facturas where Nombre = ? and Cliente = ?"), {valor, cliente}),
             qPrintable(bases.Error()));
    QCOMPARE(rs.Valor("Id").toInt(), id);
    QCOMPARE(rs.Valor("Nombre").toString(), valor);
    QCOMPARE(rs.Valor("Observaciones").toString(), valor);
    QVERIFY(!rs.Siguiente());
    QVERIFY(rs.FinDeFilas());

    // The same value that matches nothing selects nothing, and nothing else happens.
    QVERIFY(!bases.AbrirTabla(rs, m_cnn, QStringLiteral("facturas where Nombre = ?"), {valor + QStringLiteral("'")}));
    QVERIFY(bases.Error().isEmpty());
    QCOMPARE(Tablas(), m_tablas);
    // Covers the texts with DELETE, which would leave the table count unchanged.
    QCOMPARE(m_base->Cuenta("facturas", QStringLiteral("Id = %1").arg(id)), 1);
}

void PruebaConjuntoDatos::NombresSinDistinguirMayusculas_data()
{
    QTest::addColumn<QString>("columna");
    QTest::newRow("minúsculas") << "nombre";
    QTest::newRow("mayúsculas") << "NOMBRE";
    QTest::newRow("mezcladas") << "nOmBrE";
}

void PruebaConjuntoDatos::NombresSinDistinguirMayusculas()
{
    QFETCH(QString, columna);
    const qint32 id = GuardaFactura({{"Nombre", "Ferretería"}, {"Serie", "B"}});
    QVERIFY(id > 0);

    BasesDD bases;
    ConjuntoDatos rs;
    QVERIFY(bases.AbrirTabla(rs, m_cnn, QStringLiteral("facturas where Id = ?"), {id}));
    QCOMPARE(rs.Valor(columna).toString(), QStringLiteral("Ferretería"));
    QCOMPARE(rs.Valor("Serie").toString(), QStringLiteral("B"));
    // Whatever case was asked for, the name comes back as the table declares it.
    QCOMPARE(rs.NombreColumna(rs.IndiceColumna(columna)), QStringLiteral("Nombre"));
    QCOMPARE(rs.IndiceColumna("no existe"), -1);
    QVERIFY(!rs.Valor("no existe").isValid());

    const auto esquema = EsquemaTabla::De(m_cnn, QStringLiteral("facturas"));
    QVERIFY(esquema);
    QVERIFY(esquema->Busca(columna));
    QCOMPARE(esquema->Busca(columna)->nombre, QStringLiteral("Nombre"));
}

// The name goes between grave accents and each one inside it is doubled: a name made of two gives
// four plus the outer pair, six in all. Other characters, such as a blank or a quote, stay as they
// are.
void PruebaConjuntoDatos::Cita_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("citado");
    QTest::newRow("simple") << "facturas" << "`facturas`";
    QTest::newRow("con acento grave") << "a`b" << "`a``b`";
    QTest::newRow("solo acentos graves") << "``" << "``````";
    QTest::newRow("con blanco y comilla") << "x' y" << "`x' y`";
    QTest::newRow("vacío") << "" << "``";
}

void PruebaConjuntoDatos::Cita()
{
    QFETCH(QString, nombre);
    QFETCH(QString, citado);
    QCOMPARE(EsquemaTabla::Cita(nombre), citado);
}

void PruebaConjuntoDatos::LeePorPosicionYNombre()
{
    for (int i = 1; i <= 3; ++i)
        QVERIFY(GuardaFactura({{"Cliente", "POS"}, {"Factura", QString::number(10 * i)}, {"Serie", "P"},
                               {"Subtotal", i == 2 ? "12345678901.23" : "1.10"}}) > 0);

    BasesDD bases;
    ConjuntoDatos rs;
    QVERIFY(bases.AbrirTabla(rs, m_cnn, QStringLiteral("facturas where Cliente = ? order by Factura desc"),
                             {QStringLiteral("POS")}));
    // The positions 0, 16 and 38 depend on the column order of facturas, so adding or moving a
    // column there means changing these numbers and the 16 in DecimalesExactosEnCadaForma_data.
    QCOMPARE(rs.CuentaColumnas(), 39);
    QCOMPARE(rs.NombreColumna(0), QStringLiteral("Id"));
    QCOMPARE(rs.NombreColumna(16), QStringLiteral("Subtotal"));
    QCOMPARE(rs.NombreColumna(38), QStringLiteral("CBB"));

    QList<int> facturas;
    QStringList subtotales;
    // The first row is already current after AbrirTabla, so the loop reads before it advances;
    // calling Siguiente first would lose invoice 30.
    while (!rs.FinDeFilas()) {
        facturas << rs.Valor(1).toInt();
        QCOMPARE(rs.Valor(1), rs.Valor("factura"));
        subtotales << rs.Valor(16).toString();
        rs.Siguiente();
    }
    QCOMPARE(facturas, QList<int>({30, 20, 10}));
    // Decimals come exact, as the column holds them.
    QCOMPARE(subtotales, QStringList({"1.10", "12345678901.23", "1.10"}));
    QVERIFY(!rs.Siguiente());
    QVERIFY(!rs.Valor(0).isValid());
}

void PruebaConjuntoDatos::ColumnasElegidasYSinFilas()
{
    QVERIFY(GuardaFactura({{"Cliente", "COL"}, {"Serie", "C"}, {"Factura", "5"}}) > 0);
    BasesDD bases;
    ConjuntoDatos rs;
    QVERIFY(bases.AbrirTabla(rs, m_cnn, QStringLiteral("facturas where Cliente = ?"), {QStringLiteral("COL")},
                             QStringLiteral("Serie, Factura")));
    QCOMPARE(rs.CuentaColumnas(), 2);
    QCOMPARE(rs.Valor(0).toString(), QStringLiteral("C"));
    QCOMPARE(rs.Valor(1).toInt(), 5);

    // " limit 0" selects nothing and gives the columns.
    QVERIFY(!bases.AbrirTabla(rs, m_cnn, QStringLiteral("facturas limit 0")));
    // The false result does not mean closed here: the set is open with no rows, and its 39 columns
    // can still be asked for.
    QVERIFY(rs.Abierto());
    QVERIFY(rs.FinDeFilas());
    QCOMPARE(rs.CuentaColumnas(), 39);
    BasesDD::CierraTabla(rs);
    QVERIFY(!rs.Abierto());
    BasesDD::CierraTabla(rs);
}

// posicion is where the amount falls in each list: 16 among all the columns, 1 in the chosen
// lists. nombre is what the result calls it, which follows the spelling or alias in the list and
// not the table's own.
void PruebaConjuntoDatos::DecimalesExactosEnCadaForma_data()
{
    QTest::addColumn<QString>("columnas");
    QTest::addColumn<int>("posicion");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("todas") << "" << 16 << "Subtotal";
    QTest::newRow("citadas") << "`Id`,`Subtotal`,NULL AS `CBB`" << 1 << "Subtotal";
    QTest::newRow("sin citar, otra forma de escribir") << "Id, subtotal" << 1 << "subtotal";
    // The comma inside the alias would break code that split the list on commas.
    QTest::newRow("expresión") << "Id, Subtotal + 0 AS `Suma, con coma`" << 1 << "Suma, con coma";
    QTest::newRow("entre paréntesis") << "Id, (Subtotal)" << 1 << "Subtotal";
}

void PruebaConjuntoDatos::DecimalesExactosEnCadaForma()
{
    QFETCH(QString, columnas);
    QFETCH(int, posicion);
    QFETCH(QString, nombre);
    // Each data row reads the same two invoices. Storing them again would give a second DEC pair,
    // and the last check, that no third row follows, would fail.
    static bool guardadas = false;
    if (!guardadas) {
        QVERIFY(GuardaFactura({{"Cliente", "DEC"}, {"Factura", "1"}, {"Subtotal", "-12345678901.05"}}) > 0);
        QVERIFY(GuardaFactura({{"Cliente", "DEC"}, {"Factura", "2"}}) > 0);
        guardadas = true;
    }
    BasesDD bases;
    ConjuntoDatos rs;
    QVERIFY2(bases.AbrirTabla(rs, m_cnn, QStringLiteral("facturas where Cliente = ? order by Factura"),
                              {QStringLiteral("DEC")}, columnas),
             qPrintable(bases.Error()));
    // Whatever the form of the list, a decimal reads as its exact text and says it is a number.
    QCOMPARE(rs.NombreColumna(posicion), nombre);
    QCOMPARE(rs.TipoColumna(posicion).id(), int(QMetaType::Double));
    QCOMPARE(rs.Valor(posicion), QVariant(QStringLiteral("-12345678901.05")));
    QCOMPARE(rs.Valor(nombre), rs.Valor(posicion));
    QVERIFY(rs.Siguiente());
    QVERIFY(rs.Valor(posicion).isNull());
    // A NULL amount still carries the Double type, although amounts that are present come as
    // strings.
    QCOMPARE(rs.Valor(posicion).typeId(), int(QMetaType::Double));
    QVERIFY(!rs.Siguiente());
}

void PruebaConjuntoDatos::FuentesQueNoSePuedenConsultar_data()
{
    QTest::addColumn<QString>("fuente");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("tabla que no existe") << "ventasviejas where Id = ?"
                                         << "No existe la tabla ventasviejas en la base de datos prueba_conjunto_datos.";
    QTest::newRow("cláusula incompleta") << "facturas where" << "No se puede consultar facturas: ";
}

void PruebaConjuntoDatos::FuentesQueNoSePuedenConsultar()
{
    QFETCH(QString, fuente);
    QFETCH(QString, mensaje);
    BasesDD bases;
    ConjuntoDatos rs;
    QVERIFY(!bases.AbrirTabla(rs, m_cnn, fuente, {1}));
    QVERIFY2(bases.Error().startsWith(mensaje), qPrintable(bases.Error()));
    QCOMPARE(rs.Error(), bases.Error());
    QVERIFY(!rs.Abierto());
}

// The counter belongs to the session, so it is read through m_cnn itself. The query goes as plain
// text, which keeps the reading from raising the count it reports. Gives -1 on failure, and column
// 1 is the value, after the variable's name.
qlonglong PruebaConjuntoDatos::Preparadas() const
{
    QSqlQuery consulta(m_cnn);
    if (!consulta.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'")) || !consulta.next())
        return -1;
    return consulta.value(1).toLongLong();
}

void PruebaConjuntoDatos::ReutilizaLaConsultaPreparada()
{
    for (const char *serie : {"RA", "RB", "RC"})
        QVERIFY(GuardaFactura({{"Serie", serie}, {"Cliente", "REU"}}) > 0);

    BasesDD bases;
    ConjuntoDatos rs;
    const QString fuente = QStringLiteral("facturas where Serie = ? and Cliente = ?");
    QVERIFY(bases.AbrirTabla(rs, m_cnn, fuente, {QStringLiteral("RA"), QStringLiteral("REU")}));
    // Taken after the first opening, which may prepare the statement, so that the later ones have
    // to add nothing.
    const qlonglong antes = Preparadas();
    QVERIFY(antes >= 0);
    for (const char *serie : {"RB", "RC", "RA"}) {
        QVERIFY(bases.AbrirTabla(rs, m_cnn, fuente, {QString::fromLatin1(serie), QStringLiteral("REU")}));
        QCOMPARE(rs.Valor("Serie").toString(), QString::fromLatin1(serie));
        QVERIFY(!rs.Siguiente());
    }
    // A search with no rows must reuse the statement too.
    QVERIFY(!bases.AbrirTabla(rs, m_cnn, fuente, {QStringLiteral("RZ"), QStringLiteral("REU")}));
    QCOMPARE(Preparadas(), antes);

    // Another text is prepared anew.
    QVERIFY(bases.AbrirTabla(rs, m_cnn, QStringLiteral("facturas where Cliente = ?"), {QStringLiteral("REU")}));
    QCOMPARE(Preparadas(), antes + 1);
}

QTEST_GUILESS_MAIN(PruebaConjuntoDatos)
#include "PruebaConjuntoDatos.moc"
