#pragma once
// Stores many rows of one table with few statements: rows that share their
// columns go in multi-row inserts, prepared once per shape and reused. When the
// server refuses such a statement the rows are tried one by one, so only the
// rows at fault are left out.
#include "EsquemaTabla.h"
#include "SentenciaPreparada.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <utility>

// What the server allows, asked once per import run.
struct LimitesServidor
{
    // The keys of one multi-row insert come one after another ("consecutive"
    // auto-increment locking); otherwise rows that need their key go one by one.
    bool clavesSeguidas = false;
    qint64 incremento = 1;   // auto_increment_increment
    qint64 maxBytes = 1 << 20;   // what one statement may carry
    bool filasEnBloque = false;   // one command runs a one-row statement for many rows

    static bool Lee(const QSqlDatabase &cnn, LimitesServidor *limites, QString *error);
};

// A value the server refused for its column: the row was stored without it.
struct ValorRechazado
{
    int columna = 0;   // position in the columns given
    QString motivo;
};

class InsercionFilas
{
public:
    InsercionFilas(const QSqlDatabase &cnn, const QString &tabla, const LimitesServidor &limites);

    // All rows have one value per column. ids (may be null) receives the key the
    // server gave each row; rechazos, per row, the server's reason when the row
    // was not stored (empty when it was). With sinValor (may be null), a row whose
    // refusal names one of its columns is stored without that value (the column's
    // default applies) and the value is listed there, per row. False only when the
    // failure ends the run; Error() says why.
    bool Inserta(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                 QList<qint64> *ids, QStringList *rechazos, QList<QList<ValorRechazado>> *sinValor = nullptr);
    // The same, with the rows' values worked out for binding already (one per row):
    // each gives the last values of its row; those it lacks at the front are taken
    // from the row itself (a key set by the caller). A row whose bound values give it
    // whole may have an empty list.
    bool Inserta(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                 const QList<const FilaEnlazable *> &enlazables, QList<qint64> *ids, QStringList *rechazos,
                 QList<QList<ValorRechazado>> *sinValor);
    // Prepares the statement the next call would take for full rows of these columns,
    // while the connection has nothing else to do. A statement the server refuses is
    // left for that call, which says why.
    void Anticipa(const QList<const ColumnaTabla *> &columnas, bool conClaves);
    QString Error() const { return m_error; }

private:
    // How many rows one statement takes, for rows of that many columns, with their keys or not.
    qsizetype FilasPorSentencia(qsizetype columnas, bool conClaves) const;
    // How many rows one statement of this call takes: the table's shape, unless the table
    // has stored few rows and the call would run that shape, not prepared yet, at most once.
    qsizetype FilasDeLaLlamada(const QList<const ColumnaTabla *> &columnas, bool conClaves, qsizetype filas);
    // The rows go in one command (rows without keys, on a server and table that allow it).
    bool EnBloque(bool conClaves);
    struct Salidas
    {
        QList<qint64> *ids;
        QStringList *rechazos;
        QList<QList<ValorRechazado>> *sinValor;
        const QList<const FilaEnlazable *> *enlazables;   // may be null
    };
    bool InsertaTramo(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                      qsizetype desde, qsizetype hasta, const Salidas &salidas);
    // A stretch the server refused (falla): false when that ends the run, otherwise
    // its rows one by one.
    bool TrasLaFalla(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                     qsizetype desde, qsizetype hasta, QSqlError falla, const Salidas &salidas);
    // Each stretch is sent before the answer of the one before is dealt with: the
    // server stores one while the next one's values are given.
    bool InsertaSeguidos(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                         const QList<std::pair<qsizetype, qsizetype>> &tramos, const Salidas &salidas);
    // The answer of a stretch sent: its keys, or its rows one by one (*otras: other
    // statements took the values assigned since).
    bool Concluye(SentenciaPreparada *sentencia, const QList<const ColumnaTabla *> &columnas,
                  const QList<const QVariantList *> &filas, std::pair<qsizetype, qsizetype> tramo, const Salidas &salidas,
                  bool *otras);
    void PonClaves(const SentenciaPreparada &sentencia, qsizetype desde, qsizetype hasta, QList<qint64> *ids) const;
    // One row the server refused with falla, tried again without each value it names.
    bool InsertaSinLoRechazado(const QList<const ColumnaTabla *> &columnas, const QVariantList &fila, qsizetype f,
                               QSqlError falla, const Salidas &salidas);
    bool Ejecuta(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas, qsizetype desde,
                 qsizetype hasta, QList<qint64> *ids, QSqlError *falla,
                 const QList<const FilaEnlazable *> *enlazables = nullptr);
    // The stretches given, all in one command; when the server refuses it (it then
    // stored none of them) each stretch goes on its own, as without the command.
    bool InsertaEnBloque(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                         const QList<std::pair<qsizetype, qsizetype>> &tramos, const Salidas &salidas);
    static void AsignaFilas(SentenciaPreparada *sentencia, const QList<const QVariantList *> &filas, qsizetype desde,
                            qsizetype hasta, const QList<const FilaEnlazable *> *enlazables);
    // Rows of this table may go in one command: nothing numbers them as they are
    // stored (an auto-increment key would skip numbers after such a command).
    bool AdmiteBloque();
    SentenciaPreparada *Sentencia(const QList<const ColumnaTabla *> &columnas, qsizetype filas, QSqlError *falla);
    // The statement of that shape when it is prepared already, or null.
    SentenciaPreparada *Guardada(const QList<const ColumnaTabla *> &columnas, qsizetype filas);
    QString Llave(const QList<const ColumnaTabla *> &columnas, qsizetype filas);

    QSqlDatabase m_cnn;
    QString m_tabla;
    LimitesServidor m_limites;
    QHash<QString, std::shared_ptr<SentenciaPreparada>> m_sentencias;
    QStringList m_columnasCitadas;   // of the last statement asked for
    QString m_nombresCitados;        // their quoted names, joined
    std::optional<bool> m_admiteBloque;
    qint64 m_filasRecibidas = 0;   // by Inserta(), all calls
    QString m_error;
};
