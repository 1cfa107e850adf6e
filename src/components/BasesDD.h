#pragma once
// The database connection and the opening of result sets on it.
#include "ConjuntoDatos.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class BasesDD
{
public:
    QString cRuta;        // server name or address
    QString cPuerto;      // port, as the settings store holds it
    QString cUsuario;
    QString cPassword;    // in clear only in memory; never shown or logged
    QString cMiBase;

    // Opens a connection on the server of the properties. On failure the connection
    // is left closed and Error() names server, port, user and database with the
    // server's reason (never the password).
    bool AbrirBdD(QSqlDatabase &cnn, const QString &base);
    // After a failed AbrirBdD: the server refused the user, the password or the
    // database for that user (not a server that could not be reached).
    bool AccesoDenegado() const { return m_accesoDenegado; }
    static void CierraBdD(QSqlDatabase &cnn);

    // Selects `columnas` (all when empty) from `fuente`: a table name followed by the
    // program's own clauses, whose '?' marks take `valores` as bound parameters.
    // Positioned on the first row; true when a row was selected. A set that is opened
    // again with the same text reuses its prepared statement.
    bool AbrirTabla(ConjuntoDatos &rs, const QSqlDatabase &cnn, const QString &fuente,
                    const QVariantList &valores = {}, const QString &columnas = QString());
    static void CierraTabla(ConjuntoDatos &rs) { rs.Cierra(); }

    // Runs one command of the program's own with bound values; false with Error() set.
    bool Ejecuta(const QSqlDatabase &cnn, const QString &sql, const QVariantList &valores = {});

    QString Error() const { return m_error; }
    static QString SinConexion() { return QStringLiteral("No hay conexión con la base de datos."); }

private:
    QString m_error;
    bool m_accesoDenegado = false;
};
