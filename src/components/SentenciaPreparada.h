#pragma once
// A statement prepared on the server and run on a Qt MySQL connection through the
// client library itself. Bulk statements carry tens of thousands of values, and
// Qt's per-value binding costs several times what the server spends on them.
#include "FilaEnlazable.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <memory>

class SentenciaPreparada
{
public:
    explicit SentenciaPreparada(const QSqlDatabase &cnn);
    ~SentenciaPreparada();
    SentenciaPreparada(const SentenciaPreparada &) = delete;
    SentenciaPreparada &operator=(const SentenciaPreparada &) = delete;

    // '?' marks take the values. False with Error() set.
    bool Prepara(const QString &sql);
    int Marcas() const;
    // Prepared, and on the connection the database still has open (not one opened since).
    bool Vigente() const;

    // Binds as Qt's driver would: null, integers, reals, dates and times, bytes,
    // and everything else as its text. A thread fills one statement at a time: values
    // given to another statement before this one runs drop this one's, and it then
    // refuses to run.
    void Asigna(int marca, const QVariant &valor);
    // A value worked out already; its texts and bytes stand in `bytes`, which must
    // stay in place until Ejecuta().
    void Asigna(int marca, const ValorEnlazable &valor, const char *bytes);
    // All the values of a row worked out already, from that mark on; the row must stay
    // in place until Ejecuta() or EjecutaFilas().
    void Asigna(int marca, const FilaEnlazable &fila);
    bool Ejecuta();
    // The same in two steps: Envia() returns while the server runs the statement, and
    // the thread may meanwhile give another statement its values (not run it: the
    // connection runs nothing else before Termina()). Termina() waits for the answer;
    // false with Error() set when Ejecuta() would be.
    void Envia();
    bool Termina();

    // A statement of one row run for many in a single command, which the server
    // stores as one statement: all the rows or none. The values of the rows are
    // assigned one row after another, as the marks of a multi-row statement.
    static bool AdmiteFilas(const QSqlDatabase &cnn);
    void ReservaFilas(qsizetype filas);
    // False with Error() set when the server refused the rows; *uniforme false (and
    // nothing sent) when the values of a column are not all of one kind.
    bool EjecutaFilas(bool *uniforme);

    // How many of `filas` rows the next statement takes when one takes `completas` at
    // most: all of them, or the largest power of two of the rest, so that a few
    // statement shapes (each prepared once) serve every count.
    static qsizetype FilasPorPieza(qsizetype filas, qsizetype completas);

    // The first key the last insert gave, or the number LAST_INSERT_ID(expr) took.
    qint64 UltimoId() const;
    // The rows the last run changed.
    qint64 FilasAfectadas() const;
    const QSqlError &Error() const { return m_error; }

    // The server's code for the last command of the connection, by any statement;
    // 0 when it went well.
    static unsigned int UltimoCodigo(const QSqlDatabase &cnn);

private:
    struct Estado;
    void Falla(const QString &paso);
    // Connected, and the values assigned are still this statement's; Error() says why not.
    bool PuedeEjecutarse();

    QSqlDatabase m_cnn;
    std::unique_ptr<Estado> m_estado;
    QSqlError m_error;
};
