#pragma once
// Builds small sales transfer files for the import tests: the column lists of a
// database's four sale tables (or lists given by hand), section lines, header and
// detail records with values by column name, and raw lines for broken files.
#include <QByteArray>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class ArchivoVentas
{
public:
    using Valores = QMap<QString, QString>;

    // The lists of the host schema, read from the database (first columns left out).
    explicit ArchivoVentas(const QSqlDatabase &db);

    // 0 facturas, 1 facturasdetalle, 2 remisiones, 3 remisionesdetalle.
    QStringList &Campos(int lista) { return m_campos[lista]; }

    ArchivoVentas &Seccion(const QString &tabla);
    // A header of the current kind; columns not given are empty.
    ArchivoVentas &Venta(const Valores &valores, const QString &etiqueta = QStringLiteral("M"));
    ArchivoVentas &Detalle(const Valores &valores, const QString &etiqueta = QStringLiteral("D"));
    // Bytes as they are, then CR LF.
    ArchivoVentas &LineaCruda(const QByteArray &bytes);
    // Without the end marker when sinFin.
    QByteArray Bytes(bool sinFin = false) const;
    void Escribe(const QString &ruta, bool sinFin = false) const;

    // A cash sale that posts without trouble: series, number, customer, date,
    // subtotal 100, IVA 16.
    static Valores VentaContado(const QString &serie, const QString &numero,
                                const QString &cliente = QStringLiteral("C001"));
    static Valores VentaCredito(const QString &serie, const QString &numero, const QString &pagos,
                                const QString &cliente = QStringLiteral("C001"));
    static Valores Partida(const QString &partida, const QString &descripcion = QStringLiteral("Artículo"));

private:
    QByteArray Registro(const QString &etiqueta, const QStringList &campos, const Valores &valores) const;

    QStringList m_campos[4];
    bool m_facturas = true;
    QByteArray m_registros;
};
