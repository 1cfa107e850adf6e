// Joining the conditions of the export search into one where clause.
#include "AgregaCondicion.h"
#include "SoportePruebas.h"

#include <QTest>

// Feeds conditions one at a time to AgregaCondicion and compares the clause that results. Each row
// of Une_data gives a starting text, a list of conditions and the expected end, and Une applies
// the list to one string changed in place, so every call works on what the one before left.
class PruebaAgregaCondicion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }
    void Une_data();
    void Une();
};

void PruebaAgregaCondicion::Une_data()
{
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QStringList>("condiciones");
    QTest::addColumn<QString>("final");

    // The first condition turns the empty text into " where Fecha >= ?"; the next two find that
    // where and are joined with " and ".
    QTest::newRow("tres condiciones") << "" << QStringList{"Fecha >= ?", "Fecha <= ?", "Cliente = ?"}
                                      << " where Fecha >= ? and Fecha <= ? and Cliente = ?";
    QTest::newRow("una condición") << "" << QStringList{"Cliente = ?"} << " where Cliente = ?";
    QTest::newRow("condición vacía tras where") << " where Fecha >= ?" << QStringList{""} << " where Fecha >= ? and ";
    // A starting text without a where is dropped, not extended.
    QTest::newRow("texto sin where se reemplaza") << " order by Id" << QStringList{"Serie = ?"} << " where Serie = ?";
    QTest::newRow("vacío con condición vacía") << "" << QStringList{""} << " where ";
    // The existing where is found whatever its case, and kept as written.
    QTest::newRow("WHERE en mayúsculas") << " WHERE Serie = ?" << QStringList{"Factura = ?"}
                                         << " WHERE Serie = ? and Factura = ?";
}

void PruebaAgregaCondicion::Une()
{
    QFETCH(QString, inicial);
    QFETCH(QStringList, condiciones);
    QFETCH(QString, final);
    QString stWhere = inicial;
    for (const QString &condicion : condiciones)
        AgregaCondicion(stWhere, condicion);
    QCOMPARE(stWhere, final);
}

QTEST_GUILESS_MAIN(PruebaAgregaCondicion)
#include "PruebaAgregaCondicion.moc"
