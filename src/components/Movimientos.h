#pragma once
// The host's counters and the running balances of the account statement.
#include "ActualizacionPorLotes.h"
#include "SentenciaPreparada.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class EsquemaTabla;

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
    // number of the column; its row is added once, also where the counters table
    // has no unique key on "Nombre". Empty with Error() set on failure.
    std::optional<qint32> Foliar(const QSqlDatabase &cnn, const QString &stDatoConfig,
                                 const QString &stTablaMaestra, const QString &stLlave);
    // The next `cantidad` numbers, as `cantidad` calls one after another would give
    // them, with one step of the counter (more only where numbers are in use).
    std::optional<QList<qint32>> Foliar(const QSqlDatabase &cnn, const QString &stDatoConfig,
                                        const QString &stTablaMaestra, const QString &stLlave, qsizetype cantidad);

    // Brings the running balances of movement idMovimiento's customer in the statement
    // table ("SaldoAnterior", "SaldoActual", in order of "Fecha" then "ID") up to date
    // from that movement on, and the customer's row of the balance table ("Clave",
    // "Saldo") to the last "SaldoActual". Earlier movements are not read beyond the
    // one before, so the cost does not grow with the customer's history.
    bool CalculaEdoCta(qint32 idMovimiento, const QSqlDatabase &cnn, const QString &stTablaEdoCta,
                       const QString &stTablaSaldos);
    // The same for several movements at once: each of their customers from the
    // earliest of its movements in the list on. The balances end as they would after
    // one call per movement, in any order, with a few statements for a few hundred
    // customers. Give one movement per customer (its earliest new one) so that no
    // customer is gone over twice.
    bool CalculaEdoCta(const QList<qint32> &idsMovimientos, const QSqlDatabase &cnn, const QString &stTablaEdoCta,
                       const QString &stTablaSaldos);

    // Sets the balance table's row ("Clave", "Saldo") of each customer, adding the
    // missing ones: for balances worked out without walking the statement.
    bool GuardaSaldos(const QSqlDatabase &cnn, const QString &stTablaSaldos, const QList<QVariantList> &finales);

    QString Error() const { return m_error; }

    // Opens the counters' connection ahead of the first number, while cnn has nothing
    // else to do. False with Error() set; the first number then tries again.
    bool AbreContadores(const QSqlDatabase &cnn);

private:
    void CierraContadores();
    // Advances the counter by `cantidad`; gives the last number taken.
    std::optional<qint64> Avanza(const QSqlDatabase &cnn, const QString &contador, const QString &tabla,
                                 const QString &columna, qsizetype cantidad);
    // Whether the counter's row was there to advance; *dado, the number the server says
    // it took (0 when it says none).
    std::optional<bool> Sube(const QString &contador, qsizetype cantidad, qint64 *dado);
    // Adds the missing counter's row, already advanced by `cantidad`.
    bool Crea(const QSqlDatabase &cnn, const QString &contador, const QString &tabla, const QString &columna,
              qsizetype cantidad);
    // The server-wide named lock under which a counter's row is added.
    bool TomaCandado(const QString &contador);
    void SueltaCandado(const QString &contador);
    bool FallaContador(const QString &contador, const QString &motivo);
    // One stretch of CalculaEdoCta: first movements, balances before them, the walk
    // over the later ones, the customers' final balances.
    bool CalculaTramo(const QList<qint32> &ids, const QSqlDatabase &cnn, const EsquemaTabla &edoCta,
                      const EsquemaTabla &saldos);
    // A statement of the program's own, prepared once per connection and text.
    QSqlQuery *Preparada(const QSqlDatabase &cnn, const QString &sql);
    bool Falla(const QString &motivo);

    QSqlDatabase m_contadores;
    QString m_origenContadores;   // the connection the counter connection was cloned from
    std::map<QString, std::unique_ptr<QSqlQuery>> m_preparadas;   // by connection and text
    // The counter's step, on the counters' connection: run by the client library itself,
    // without the reset Qt sends before each run of a prepared query.
    std::unique_ptr<SentenciaPreparada> m_sube;
    ActualizacionesGuardadas m_actualizaciones;
    QString m_error;
};
