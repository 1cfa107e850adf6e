#pragma once
// The host's counters and the running balances of the account statement.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class Movimientos
{
public:
    Movimientos() = default;
    ~Movimientos();
    Movimientos(const Movimientos &) = delete;
    Movimientos &operator=(const Movimientos &) = delete;

    // The next number of the host counter stDatoConfig (table "contadores"), not yet
    // present in column stLlave of stTablaMaestra as cnn sees it (its own uncommitted
    // rows included). The counter is advanced on a connection of its own that commits
    // every step at once, opened on first use and kept while this object lives: a
    // number is never given back, whatever happens to cnn's transaction, and the
    // counter row is never held locked. A missing counter starts after the largest
    // number of the column. Empty with Error() set on failure.
    std::optional<qint32> Foliar(const QSqlDatabase &cnn, const QString &stDatoConfig,
                                 const QString &stTablaMaestra, const QString &stLlave);

    // Brings the running balances of movement idMovimiento's customer in the statement
    // table ("SaldoAnterior", "SaldoActual", in order of "Fecha" then "ID") up to date
    // from that movement on, and the customer's row of the balance table ("Clave",
    // "Saldo") to the last "SaldoActual". Earlier movements are not read beyond the
    // one before, so the cost does not grow with the customer's history.
    bool CalculaEdoCta(qint32 idMovimiento, const QSqlDatabase &cnn, const QString &stTablaEdoCta,
                       const QString &stTablaSaldos);

    // For a pass over many movements in one transaction. From DifiereCalculos on,
    // CalculaEdoCta only checks the movement and notes its customer; AplicaCalculos
    // then brings each noted customer up to date once, from its earliest noted
    // movement, and stops deferring. The balances end as they would with one
    // calculation per movement, without going over a customer's later movements
    // again for every movement posted before them (an import lists a kind's sales
    // before the other kind's, so dates go back and forth).
    void DifiereCalculos();
    bool AplicaCalculos(const QSqlDatabase &cnn);

    QString Error() const { return m_error; }

private:
    bool AbreContadores(const QSqlDatabase &cnn);
    void CierraContadores();
    std::optional<qint32> Avanza(const QSqlDatabase &cnn, const QString &contador, const QString &tabla,
                                 const QString &columna);
    // A statement of the program's own, prepared once per connection and text.
    QSqlQuery *Preparada(const QSqlDatabase &cnn, const QString &sql);
    bool Falla(const QString &motivo);
    bool Recalcula(qint32 idMovimiento, const QSqlDatabase &cnn, const QString &movimientos, const QString &saldos,
                   const QString &stTablaEdoCta, const QString &stTablaSaldos);
    bool Anota(qint32 idMovimiento, const QSqlDatabase &cnn, const QString &movimientos, const QString &saldos,
               const QString &stTablaEdoCta, const QString &stTablaSaldos);

    // A customer whose balances are still to be brought up to date, from movement id on.
    struct CalculoPendiente
    {
        QString movimientos;   // quoted table names
        QString saldos;
        QString stTablaEdoCta;
        QString stTablaSaldos;
        QDate fecha;
        qint32 id = 0;
    };

    QSqlDatabase m_contadores;
    QString m_origenContadores;   // the connection the counter connection was cloned from
    std::map<QString, std::unique_ptr<QSqlQuery>> m_preparadas;   // by connection and text
    bool m_difiere = false;
    QList<CalculoPendiente> m_pendientes;
    std::map<QString, qsizetype> m_pendientePorCliente;   // tables and customer key -> m_pendientes
    QString m_error;
};
