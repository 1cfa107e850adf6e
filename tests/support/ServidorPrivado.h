#pragma once
// A MariaDB server of a test's own (own data folder and port), started with the
// project's server script, so that a test may kill it or stop it without
// touching the server every other test uses.
#include <QSqlDatabase>
#include <QString>

class ServidorPrivado
{
public:
    // carpetaDatos: created when missing; the port is the first free one from 33091 up.
    explicit ServidorPrivado(const QString &carpetaDatos);
    ~ServidorPrivado();   // stops the server when it is still running
    ServidorPrivado(const ServidorPrivado &) = delete;
    ServidorPrivado &operator=(const ServidorPrivado &) = delete;

    bool Inicia(QString *error);
    // Stops it the orderly way.
    bool Detiene(QString *error);
    // Kills it at once by the pid of its pid file, as a crash or a power cut would.
    bool Mata(QString *error);
    bool Vivo() const;

    int Puerto() const { return m_puerto; }
    QString CarpetaDatos() const { return m_datos; }

    // An open connection as root (empty password on this private server), on `base`
    // when not empty. Fails the running test when it cannot open.
    QSqlDatabase Abre(const QString &nombreConexion, const QString &base = QString()) const;

private:
    bool Script(const QString &orden, QString *error) const;
    qint64 Pid() const;

    QString m_datos;
    int m_puerto;
};
