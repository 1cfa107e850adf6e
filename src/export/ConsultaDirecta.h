#pragma once
// A selection run on a Qt MySQL connection through the client library itself, in
// its text protocol, the rows read as they arrive: each value is handed over as
// the bytes of the server's text form, with no QVariant or QString made of it. An
// export reads hundreds of thousands of values, and Qt's per-value conversions
// cost several times what the server spends on them.
//
// The rows must be read to the end (or the selection dropped) before the
// connection runs anything else.
#include <QSqlDatabase>
#include <QString>

struct st_mysql;
struct st_mysql_res;

class ConsultaDirecta
{
public:
    explicit ConsultaDirecta(const QSqlDatabase &cnn);
    ~ConsultaDirecta();
    ConsultaDirecta(const ConsultaDirecta &) = delete;
    ConsultaDirecta &operator=(const ConsultaDirecta &) = delete;

    // Whether the connection is one of the client library (open, Qt's MySQL driver).
    bool Disponible() const { return m_mysql != nullptr; }

    // False with Error() set.
    bool Ejecuta(const QString &sql);
    // The next row; false after the last one or when the reading failed (Error() set).
    bool Siguiente();
    int Columnas() const { return m_columnas; }
    // Column i of the current row: null for NULL. Valid until the next row.
    const char *Valor(int i) const { return m_fila[i]; }
    qsizetype Largo(int i) const { return qsizetype(m_largos[i]); }

    // As Qt words the failures of its driver: the server's reason, then what failed.
    const QString &Error() const { return m_error; }

private:
    void Libera();
    void Falla(const char *paso);

    st_mysql *m_mysql = nullptr;
    st_mysql_res *m_resultado = nullptr;
    char **m_fila = nullptr;
    unsigned long *m_largos = nullptr;
    int m_columnas = 0;
    QString m_error;
};
