// The compact list of the sales read: every sale comes back as it was given, texts
// of any length and alphabet, amounts and texts that only look like one, texts that
// repeat or change a little from one sale to the next, results changed afterwards,
// a rolled-back run.
#include "VentasLeidas.h"

#include <QTest>

namespace {
VentaLeida Venta(qint64 renglon, const QString &texto)
{
    VentaLeida venta;
    venta.renglon = renglon;
    venta.tipo = renglon % 2 ? TipoVenta::Factura : TipoVenta::Remision;
    venta.serie = texto.left(3);
    venta.numero = QString::number(renglon);
    venta.cliente = texto;
    venta.fecha = QStringLiteral("01/03/13");
    venta.subtotal = texto.right(2);
    venta.iva = QString();
    venta.impuestoAd = QStringLiteral("0");
    venta.contado = renglon % 4 == 0;
    venta.nuevoId = qint32(renglon * 10);
    venta.estado = renglon % 3 ? EstadoVenta::Importada : EstadoVenta::Existente;
    venta.motivo = renglon % 3 ? QString() : MotivoExistente();
    return venta;
}

// Every part of a sale, to compare two at once.
QStringList Partes(const VentaLeida &venta)
{
    return {QString::number(venta.renglon), QString::number(int(venta.tipo)), venta.serie, venta.numero, venta.cliente,
            venta.fecha, venta.subtotal, venta.iva, venta.impuestoAd, QString::number(venta.contado), QString::number(venta.nuevoId),
            QString::number(int(venta.estado)), venta.motivo};
}
} // namespace

class PruebaVentasLeidas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lengths around the one-byte and two-byte length forms and past a whole block,
    // mixed with short ones so that blocks fill up and new ones start.
    void IdaYVuelta()
    {
        const QList<QString> textos{QString(),
                                    QStringLiteral("ñandú ½ \"pulgadas\""),
                                    QString(127, QLatin1Char('a')),
                                    QString(128, QChar(0x00F1)),
                                    QString(70000, QChar(0x20AC)),
                                    QStringLiteral("C00123"),
                                    QString(20000, QLatin1Char('z'))};
        QList<VentaLeida> dadas;
        VentasLeidas ventas;
        for (qint64 r = 1; r <= 3000; ++r) {
            dadas << Venta(r, textos.at(r % textos.size()));
            ventas << dadas.last();
        }
        QCOMPARE(ventas.size(), dadas.size());
        for (qsizetype i = 0; i < dadas.size(); ++i) {
            QCOMPARE(Partes(ventas.at(i)), Partes(dadas.at(i)));
            QCOMPARE(ventas.NuevoId(i), dadas.at(i).nuevoId);
            QCOMPARE(ventas.Tipo(i), dadas.at(i).tipo);
        }
        qsizetype vistas = 0;
        for (const VentaLeida &venta : ventas)
            QCOMPARE(Partes(venta), Partes(dadas.at(vistas++)));
        QCOMPARE(vistas, dadas.size());
    }

    // Each sale is written against the one before: amounts in their plainest form and
    // everything that is close but must come back byte for byte, next to repeats and
    // small changes, over many runs of sales.
    void TextosCercanos()
    {
        const QList<QString> importes{QStringLiteral("2180.01"), QStringLiteral("0"), QStringLiteral("-0"),
                                      QStringLiteral("348.80"), QStringLiteral("0.5"), QStringLiteral("-12.3456789"),
                                      QStringLiteral("007"), QStringLiteral("1."), QStringLiteral(".5"),
                                      QStringLiteral("+5"), QStringLiteral("1e5"), QStringLiteral("-"),
                                      QStringLiteral("1.2.3"), QStringLiteral("123456789012345678"),
                                      QStringLiteral("1234567890123456789"), QStringLiteral("0.12345678"),
                                      QStringLiteral(" 15"), QStringLiteral("١٢٣"), QString()};
        QList<VentaLeida> dadas;
        VentasLeidas ventas;
        for (qint64 r = 1; r <= 700; ++r) {
            VentaLeida venta = Venta(r, QStringLiteral("C%1").arg(r / 3, 5, 10, QLatin1Char('0')));
            venta.serie = r % 50 < 25 ? QStringLiteral("A") : QStringLiteral("Ñ");
            venta.fecha = QStringLiteral("%1/01/2023").arg(r / 7 % 28 + 1, 2, 10, QLatin1Char('0'));
            venta.subtotal = importes.at(r % importes.size());
            venta.iva = importes.at(r * 7 % importes.size());
            venta.impuestoAd = importes.at(r / 5 % importes.size());
            dadas << venta;
            ventas << venta;
        }
        for (qsizetype i = dadas.size() - 1; i >= 0; --i)
            QCOMPARE(Partes(ventas.at(i)), Partes(dadas.at(i)));
    }

    void ResultadosDespues()
    {
        VentasLeidas ventas;
        for (qint64 r = 1; r <= 4; ++r)
            ventas << Venta(r, QStringLiteral("cliente"));
        VentaLeida rechazada = ventas.at(1);
        rechazada.nuevoId = 0;
        rechazada.estado = EstadoVenta::Rechazada;
        rechazada.motivo = QStringLiteral("el número de pagos es 0");
        ventas.PonResultado(1, rechazada);
        QCOMPARE(Partes(ventas.at(1)), Partes(rechazada));
        QCOMPARE(Partes(ventas.at(0)), Partes(Venta(1, QStringLiteral("cliente"))));

        // A rolled-back run: imported sales are refused with the reason, the others keep theirs.
        ventas.Revierte(QStringLiteral("la importación falló y se deshizo"));
        for (qsizetype i = 0; i < ventas.size(); ++i)
            QCOMPARE(ventas.NuevoId(i), 0);
        QCOMPARE(ventas.at(0).estado, EstadoVenta::Rechazada);
        QCOMPARE(ventas.at(0).motivo, QStringLiteral("la importación falló y se deshizo"));
        QCOMPARE(ventas.at(1).motivo, QStringLiteral("el número de pagos es 0"));
        QCOMPARE(ventas.at(2).estado, EstadoVenta::Existente);
        QCOMPARE(ventas.at(2).motivo, MotivoExistente());
        QCOMPARE(ventas.last().serie, QStringLiteral("cli"));
    }
};

QTEST_APPLESS_MAIN(PruebaVentasLeidas)
#include "PruebaVentasLeidas.moc"
