#pragma once
// Updates many rows of one table with few statements: each statement sets the
// columns of up to some hundred rows, chosen by a key column, with bound values.
// Kept from one call to the next, it prepares each shape of statement once.
#include "SentenciaPreparada.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>

class ActualizacionPorLotes
{
public:
    // Table, key column and columns set are the program's own; they are checked
    // against the real table and quoted.
    ActualizacionPorLotes(const QSqlDatabase &cnn, const QString &tabla, const QString &columnaClave,
                          const QStringList &columnas);

    // Each row holds the key followed by one value per column. Keys are compared
    // as the table compares them; when several rows name the same table row, the
    // first of them in the list wins. False at the first refused row: Error() gives
    // the server's reason and FilaFallida() its position in the list (-1 when the
    // statement could not be made at all).
    bool Actualiza(const QList<QVariantList> &filas);

    QString Error() const { return m_error; }
    qsizetype FilaFallida() const { return m_filaFallida; }

private:
    // The real names of table and columns, quoted; false with Error() set when one is missing.
    bool CitaNombres();
    bool Tramos(const QList<QVariantList> &filas);
    bool Tramo(const QList<QVariantList> &filas, qsizetype desde, qsizetype hasta);
    SentenciaPreparada *Sentencia(qsizetype filas);
    // Where the key is a whole number the rows are joined to the table by it (one
    // look-up each) instead of a CASE that every row goes through.
    QString SentenciaUnida(qsizetype filas) const;
    QString SentenciaConCasos(qsizetype filas) const;

    QSqlDatabase m_cnn;
    QString m_tabla;
    QString m_columnaClave;
    QStringList m_columnas;
    QString m_tablaCitada;
    QString m_claveCitada;
    QStringList m_columnasCitadas;
    bool m_claveEntera = false;
    std::map<qsizetype, std::unique_ptr<SentenciaPreparada>> m_sentencias;   // by rows set
    QSqlError m_falla;
    QString m_error;
    qsizetype m_filaFallida = -1;
};

// The batch updates of one user, kept by what they update so that each one's
// statements outlive a call.
class ActualizacionesGuardadas
{
public:
    ActualizacionPorLotes &De(const QSqlDatabase &cnn, const QString &tabla, const QString &columnaClave,
                              const QStringList &columnas);

private:
    std::map<QString, std::unique_ptr<ActualizacionPorLotes>> m_guardadas;
};
