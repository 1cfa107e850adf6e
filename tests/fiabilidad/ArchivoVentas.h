#pragma once
// Transfer files for the tests: written with the program's own writer from the
// column lists of a real destination, so that every value lands in a real
// column; and plain byte helpers to spoil them.
#include "TipoVenta.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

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
    // The four lists of the tables of `db`, every column but the first.
    explicit ArchivoVentas(const QSqlDatabase &db);

    // 0 invoices, 1 their lines, 2 delivery notes, 3 their lines.
    QStringList &Lista(int lista) { return m_listas[lista]; }

    // A whole file: markers, the four lists, section lines and the sales in order.
    QByteArray Escribe(const QList<VentaDePrueba> &ventas) const;
    // n sales numbered from `primero`, invoices first, every third one on credit.
    static QList<VentaDePrueba> Ventas(int n, int primero = 1, const QString &serie = QStringLiteral("A"));

    static bool Guarda(const QString &ruta, const QByteArray &datos);

private:
    QStringList ValoresVenta(const VentaDePrueba &venta) const;
    QStringList ValoresPartida(const VentaDePrueba &venta, int partida) const;

    QStringList m_listas[4];
};
