/*
 * Builds the bytes of a sales transfer file in memory for tests. The constructor takes the four
 * column lists from the connected database, the chained calls append finished records to one
 * buffer, and the output step puts the start marker and the lists in front of that buffer. Each
 * record is laid out by the lists as they stand when it is added, while the lists themselves are
 * written only at output, so a test that edits a list does so before adding records if the two are
 * to agree.
 */
#include "ArchivoVentas.h"

#include "Cp1252.h"
#include "MarcasTransferencia.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {
QByteArray Bytes1252(const QString &texto)
{
    QByteArray bytes;
    // Text that Windows-1252 cannot hold ends the test program here, so a bad fixture never turns
    // into a silently altered file.
    if (!Cp1252::Codifica(texto, &bytes))
        qFatal("Texto fuera de Windows-1252 en una prueba: %s", qPrintable(texto));
    return bytes;
}

QByteArray Item(const QString &texto)
{
    // Quotes inside the text are not doubled or escaped; they reach the file as they are.
    return '"' + Bytes1252(texto) + '"';
}
} // namespace

ArchivoVentas::ArchivoVentas(const QSqlDatabase &db)
{
    const QStringList tablas = Transferencia::TablasDeListas();
    for (int i = 0; i < tablas.size(); ++i) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
        q.addBindValue(tablas.at(i));
        q.exec();
        bool primera = true;
        while (q.next()) {
            // The first column by ordinal position stays out of the list, so a table with columns
            // a, b, c gives b, c.
            if (!primera)
                m_campos[i] << q.value(0).toString();
            primera = false;
        }
    }
}

ArchivoVentas &ArchivoVentas::Seccion(const QString &tabla)
{
    m_registros += Bytes1252(Transferencia::LineaSeccion(tabla)) + "\r\n";
    // Selects the lists for the records that follow: 0 and 1 for the invoice table, 2 and 3 for
    // any other name.
    m_facturas = tabla == Transferencia::TablaFacturas();
    return *this;
}

ArchivoVentas &ArchivoVentas::Venta(const Valores &valores, const QString &etiqueta)
{
    m_registros += Registro(etiqueta, m_campos[m_facturas ? 0 : 2], valores);
    return *this;
}

ArchivoVentas &ArchivoVentas::Detalle(const Valores &valores, const QString &etiqueta)
{
    m_registros += Registro(etiqueta, m_campos[m_facturas ? 1 : 3], valores);
    return *this;
}

ArchivoVentas &ArchivoVentas::LineaCruda(const QByteArray &bytes)
{
    m_registros += bytes + "\r\n";
    return *this;
}

QByteArray ArchivoVentas::Registro(const QString &etiqueta, const QStringList &campos, const Valores &valores) const
{
    QByteArray linea = Item(etiqueta);
    // The list sets the order and number of items, not the map: a column without a value becomes
    // "", and a value whose name is not in the list is dropped.
    for (const QString &campo : campos)
        linea += ',' + Item(valores.value(campo));
    return linea + "\r\n";
}

QByteArray ArchivoVentas::Bytes(bool sinFin) const
{
    QByteArray bytes = Bytes1252(Transferencia::MarcaInicio()) + "\r\n";
    const QStringList tablas = Transferencia::TablasDeListas();
    for (int i = 0; i < 4; ++i) {
        // The count is taken from the list itself, so it matches the names on the next line even
        // after a test has edited them.
        bytes += Item(tablas.at(i)) + ',' + QByteArray::number(m_campos[i].size()) + "\r\n";
        QList<QByteArray> nombres;
        for (const QString &campo : m_campos[i])
            nombres << Item(campo);
        bytes += nombres.join(',') + "\r\n";
    }
    bytes += m_registros;
    if (!sinFin)
        bytes += Bytes1252(Transferencia::MarcaFin()) + "\r\n";
    return bytes;
}

void ArchivoVentas::Escribe(const QString &ruta, bool sinFin) const
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || archivo.write(Bytes(sinFin)) < 0)
        qFatal("No se pudo escribir %s", qPrintable(ruta));
}

ArchivoVentas::Valores ArchivoVentas::VentaContado(const QString &serie, const QString &numero, const QString &cliente)
{
    return {{QStringLiteral("Factura"), numero},     {QStringLiteral("Serie"), serie},
            {QStringLiteral("Cliente"), cliente},    {QStringLiteral("Fecha"), QStringLiteral("08/10/2013")},
            {QStringLiteral("Hora"), QStringLiteral("09:05:00")},
            {QStringLiteral("Nombre"), QStringLiteral("Ferretería La Única")},
            {QStringLiteral("Moneda"), QStringLiteral("1")}, {QStringLiteral("Subtotal"), QStringLiteral("100.00")},
            {QStringLiteral("IVA"), QStringLiteral("16.00")},  {QStringLiteral("ImpuestoAd"), QStringLiteral("0.00")},
            {QStringLiteral("Usuario"), QStringLiteral("CAJA1")}, {QStringLiteral("FormaPago"), QStringLiteral("E")},
            {QStringLiteral("Vence"), QStringLiteral("08/10/2013")}, {QStringLiteral("Pagos"), QStringLiteral("1")}};
}

ArchivoVentas::Valores ArchivoVentas::VentaCredito(const QString &serie, const QString &numero, const QString &pagos,
                                                   const QString &cliente)
{
    Valores venta = VentaContado(serie, numero, cliente);
    venta[QStringLiteral("FormaPago")] = QStringLiteral("C");
    // Thirty days after the 08/10/2013 sale date kept from the cash sale.
    venta[QStringLiteral("Vence")] = QStringLiteral("07/11/2013");
    venta[QStringLiteral("Pagos")] = pagos;
    return venta;
}

ArchivoVentas::Valores ArchivoVentas::Partida(const QString &partida, const QString &descripcion)
{
    // 2 x 50.00 gives 100.00, so a single line adds up to the subtotal of the ready-made sales.
    return {{QStringLiteral("Partida"), partida},      {QStringLiteral("Articulo"), QStringLiteral("A-") + partida},
            {QStringLiteral("Descripcion"), descripcion}, {QStringLiteral("Unidad"), QStringLiteral("PZA")},
            {QStringLiteral("Cantidad"), QStringLiteral("2")}, {QStringLiteral("Precio"), QStringLiteral("50.00")},
            {QStringLiteral("Importe"), QStringLiteral("100.00")}};
}
