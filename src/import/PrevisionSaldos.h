#pragma once
// The running balances of the statement rows the posting pass is about to write,
// worked out before it writes any, so that each row goes in once with its final
// balances instead of being written again after the pass.
//
// Worked out from the sales as they were stored, in the order of the list: a
// customer's new movements in order of date, then of the list (a cash sale's
// payment right after its charge), after the balance of its last movement. The
// posting pass checks every sale against what was foreseen; a customer with a sale
// posted otherwise (another key, date, total or way of payment), a sale foreseen
// and not posted, movements already dated on or after its first new one, or a key
// the statement table takes for another one of the file, is left out and brought
// up to date after the pass as before. What the tables hold is the same either way.
#include "CantidadExacta.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class PrevisionSaldos
{
public:
    // One call per sale of the list, in its order. Null values (or a sale that will
    // not be posted) leave nothing foreseen for it.
    void Agrega(const QVariant &cliente, const QVariant &fecha, const QVariant &subtotal, const QVariant &iva,
                const QVariant &impuestoAd, const QVariant &formaPago);
    void AgregaSinDatos();

    // Works the balances out for the sales of the list that `guardada` says were
    // stored. Reads the statement table; a read that fails leaves every customer to
    // the recalculation after the pass (the pass itself meets any lost connection).
    void Calcula(const QSqlDatabase &cnn, const QString &tablaEdoCta, const std::function<bool(qsizetype)> &guardada);

    // The balances before and after the charge of sale `indice`, posted with these
    // values; empty when it was not foreseen so (its customers are then left out).
    struct Saldos
    {
        CantidadExacta antes, despues;
    };
    std::optional<Saldos> DelCargo(qsizetype indice, const QString &cliente, const QDate &fecha, const CantidadExacta &total,
                                   bool contado);
    // The customer's balance after its last movement, when every sale foreseen for it
    // was posted as foreseen; empty otherwise.
    std::optional<CantidadExacta> SaldoFinal(const QString &cliente) const;

    // The dates of the last stored sale of the key (as the sales spell it) and of its
    // last stored cash sale (invalid when none), in the order of the list; empty when
    // no stored sale with that key had its values. What the posting leaves may differ
    // (a sale refused, a key the table takes for another one).
    struct UltimasFechas
    {
        QDate venta, pago;
    };
    std::optional<UltimasFechas> Fechas(const QString &cliente) const;

    // A copy that shares nothing DelCargo() writes with this one: this one may then
    // go on with DelCargo() on one thread while Fechas() reads it on another.
    PrevisionSaldos CopiaAparte() const;

private:
    struct Registro
    {
        qint64 digitos = 0;   // the total is digitos / 10^escala
        qint32 cliente = -1;  // in m_claves; -1: nothing foreseen
        quint32 marcas = 0;   // julian day << 6 | scale << 1 | cash
    };
    struct Cliente
    {
        qint32 previstas = 0;
        qint32 vistas = 0;
        bool fuera = false;
        QDate primera;
        CantidadExacta saldo;   // the start, then the end
        qint64 diaVenta = 0, diaPago = 0;   // julian days of the last sale and cash sale; 0: none
    };

    static qint64 Dia(const Registro &r) { return qint64(r.marcas >> 6); }
    static int Escala(const Registro &r) { return int((r.marcas >> 1) & 31); }
    static bool Contado(const Registro &r) { return r.marcas & 1; }
    static CantidadExacta Total(const Registro &r) { return CantidadExacta::DeDigitos(r.digitos, Escala(r)); }

    struct Columnas;
    bool Admite(const QSqlDatabase &cnn, const QString &tabla, Columnas *columnas);
    // Customers whose keys the table takes for one another's.
    bool ApartaClavesIguales(const QSqlDatabase &cnn, const QString &tabla);
    // Each customer's balance before its first new movement, or left out.
    bool LeeInicios(const QSqlDatabase &cnn, const QString &tabla);
    void Recorre(const std::function<bool(qsizetype)> &guardada, const Columnas &columnas);
    void Aparta(qint32 cliente);

    QList<Registro> m_registros;
    QList<qint64> m_saldos;   // before each sale's charge, at m_escala
    int m_escala = 0;
    QHash<QString, qint32> m_indices;
    QStringList m_claves;
    QList<Cliente> m_clientes;
    bool m_calculada = false;
};
