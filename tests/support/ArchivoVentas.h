#pragma once
// Transfer files for the tests, written with the program's own writer from the
// column lists of a real destination (or lists changed by hand): section lines,
// header and detail records with values by column name, whole generated sales,
// and raw lines for broken files.
#include "TipoVenta.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// A generated sale: its header values come from its number, kind and customer.
struct VentaDePrueba
{
    TipoVenta tipo = TipoVenta::Factura;
    int numero = 1;
    QString serie = QStringLiteral("A");
    QString cliente = QStringLiteral("C0001");
    bool contado = true;
    int pagos = 1;       // instalments of a credit sale
    int partidas = 2;
    QMap<QString, QString> valores;   // header values by column name, over the defaults
};

class ArchivoVentas
{
public:
    using Valores = QMap<QString, QString>;

    // The lists of the four sale tables of `db`, every column but the first.
    explicit ArchivoVentas(const QSqlDatabase &db);

    // 0 facturas, 1 facturasdetalle, 2 remisiones, 3 remisionesdetalle.
    QStringList &Campos(int lista) { return m_campos[lista]; }

    ArchivoVentas &Seccion(const QString &tabla);
    // A header of the current kind; columns not given are empty.
    ArchivoVentas &Venta(const Valores &valores, const QString &etiqueta = QStringLiteral("M"));
    ArchivoVentas &Detalle(const Valores &valores, const QString &etiqueta = QStringLiteral("D"));
    // Each sale and its lines, with a section line where the kind changes.
    ArchivoVentas &Ventas(const QList<VentaDePrueba> &ventas);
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
    // n sales numbered from `primero`, invoices first, every third one on credit.
    static QList<VentaDePrueba> Numeradas(int n, int primero = 1, const QString &serie = QStringLiteral("A"));

private:
    static Valores ValoresVenta(const VentaDePrueba &venta);
    static Valores ValoresPartida(const VentaDePrueba &venta, int partida);
    void Registro(const QString &etiqueta, const QStringList &campos, const Valores &valores);

    QStringList m_campos[4];
    std::optional<TipoVenta> m_seccion;
    QByteArray m_registros;
};
