/*
 * Runs one statement at a time on the handle of a Qt connection, which it never closes. Ejecuta()
 * opens an unbuffered result, each Siguiente() moves the row and length pointers on, and Libera()
 * brings the object back to its empty state.
 */
#include "ConsultaDirecta.h"

#include "ManejadorMysql.h"

#include <QSqlError>
#include <QVariant>

ConsultaDirecta::ConsultaDirecta(const QSqlDatabase &cnn)
    : m_mysql(ManejadorMysql(cnn))
{
}

ConsultaDirecta::~ConsultaDirecta()
{
    Libera();
}

void ConsultaDirecta::Libera()
{
    if (m_resultado) {
        // What the server still sends is read and dropped by the library.
        mysql_free_result(m_resultado);
        m_resultado = nullptr;
    }
    m_fila = nullptr;
    m_largos = nullptr;
    m_columnas = 0;
}

void ConsultaDirecta::Falla(const char *paso)
{
    m_error = QSqlError(QLatin1String("QMYSQL: ") + QLatin1String(paso), QString::fromUtf8(mysql_error(m_mysql)),
                        QSqlError::StatementError, QString::number(mysql_errno(m_mysql)))
                  .text();
}

bool ConsultaDirecta::Ejecuta(const QString &sql)
{
    // A selection left half read is dropped first: the library refuses a new statement while rows
    // are pending.
    Libera();
    m_error.clear();
    if (!m_mysql) {
        m_error = QStringLiteral("La conexión no es de MariaDB.");
        return false;
    }
    const QByteArray texto = sql.toUtf8();
    if (mysql_real_query(m_mysql, texto.constData(), static_cast<unsigned long>(texto.size())) != 0) {
        Falla("Unable to execute query");
        return false;
    }
    m_resultado = mysql_use_result(m_mysql);
    if (!m_resultado) {
        Falla("Unable to store result");
        return false;
    }
    m_columnas = int(mysql_num_fields(m_resultado));
    return true;
}

bool ConsultaDirecta::Siguiente()
{
    if (!m_resultado)
        return false;
    m_fila = mysql_fetch_row(m_resultado);
    if (!m_fila) {
        // A null row means the end or a failure, and only the error number tells which. It is read
        // before Libera() works on the connection again.
        if (mysql_errno(m_mysql) != 0)
            Falla("Unable to fetch data");
        Libera();
        return false;
    }
    m_largos = mysql_fetch_lengths(m_resultado);
    return true;
}
