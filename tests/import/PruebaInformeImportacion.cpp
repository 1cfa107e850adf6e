// The report of an import run: what each sale is said to have become, and amounts that
// add up exactly, as the grid shows them.
#include "InformeImportacion.h"
#include "SoportePruebas.h"

#include <QtTest>

namespace {
// Builds a sale the way a finished run would leave it: an imported sale gets a nonzero id, the
// other states get 0. The reason is stored for each state, so a caller can check when the report
// shows it and when it hides it.
VentaLeida Venta(EstadoVenta estado, const QString &subtotal, const QString &iva, const QString &motivo = QString())
{
    VentaLeida venta;
    venta.serie = QStringLiteral("A");
    venta.numero = QStringLiteral("1");
    venta.fecha = QStringLiteral("08/10/2013");
    venta.subtotal = subtotal;
    venta.iva = iva;
    // This fixed cent is part of each expected total: 94920.22 + 15187.24 + 0.01 = 110107.47. A
    // report that left the additional tax out would miss each row by one cent.
    venta.impuestoAd = QStringLiteral("0.01");
    venta.estado = estado;
    venta.nuevoId = estado == EstadoVenta::Importada ? 7 : 0;
    venta.motivo = motivo;
    return venta;
}
} // namespace

class PruebaInformeImportacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }

    void CadaVentaYSusImportes_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("iva");
        QTest::addColumn<bool>("prueba");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<bool>("cuenta");
        QTest::addColumn<QString>("total");
        QTest::newRow("importada") << int(EstadoVenta::Importada) << "94920.22" << "15187.24" << false << "Importada"
                                   << true << "110107.47";
        // The state is the same as in the row above; only `prueba` changes the wording, and the
        // sale still counts. 0.10 + 0.20 + 0.01 must read exactly 0.31, a sum that binary
        // fractions cannot hold exactly.
        QTest::newRow("se importaría") << int(EstadoVenta::Importada) << "0.10" << "0.20" << true << "Se importaría"
                                       << true << "0.31";
        QTest::newRow("ya estaba") << int(EstadoVenta::Existente) << "100.00" << "16.00" << false << "Ya estaba" << false
                                   << "116.01";
        QTest::newRow("rechazada") << int(EstadoVenta::Rechazada) << "1.10" << "2.20" << false << "Rechazada" << false
                                   << "3.31";
    }

    void CadaVentaYSusImportes()
    {
        QFETCH(int, estado);
        QFETCH(QString, subtotal);
        QFETCH(QString, iva);
        QFETCH(bool, prueba);
        QFETCH(QString, resultado);
        QFETCH(bool, cuenta);
        QFETCH(QString, total);
        ResultadoImportacion importacion;
        // Each row carries the same reason, so the check on `motivo` below also proves that the
        // report drops it for sales that were not refused.
        importacion.ventas << Venta(EstadoVenta(estado), subtotal, iva, QStringLiteral("sin cliente"));
        const DatosInforme datos = InformeDeImportacion(importacion, prueba);
        QCOMPARE(datos.ventas.size(), 1);
        const VentaDelInforme &venta = datos.ventas.first();
        QCOMPARE(venta.resultado, resultado);
        QCOMPARE(venta.motivo, EstadoVenta(estado) == EstadoVenta::Rechazada ? QStringLiteral("sin cliente") : QString());
        QCOMPARE(venta.cuenta, cuenta);
        // The total is optional. QVERIFY leaves the test when it is empty, so the dereference on
        // the next line is never reached without a value.
        QVERIFY(venta.total.has_value());
        QCOMPARE(venta.total->Texto(), total);
        // The text 08/10/2013 is read day first: 8 October, not 10 August.
        QCOMPARE(venta.fecha, QDate(2013, 10, 8));
        QCOMPARE(datos.titulo, prueba ? QStringLiteral("Revisión sin importar") : QStringLiteral("Informe de importación"));
    }
};

QTEST_MAIN(PruebaInformeImportacion)
#include "PruebaInformeImportacion.moc"
