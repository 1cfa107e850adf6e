#pragma once
// What an order needs from the installation: the INI file, the component objects
// loaded by the start-up configuration, and the database connection.
#include "BasesDD.h"
#include "DelRegistro.h"
#include "Utilerias.h"
#include "libRQCM.h"

#include <QSqlDatabase>
#include <QString>

class EntornoOrden
{
public:
    // `ini` empty: expimpventas.ini beside the program.
    explicit EntornoOrden(const QString &ini);
    ~EntornoOrden();
    EntornoOrden(const EntornoOrden &) = delete;
    EntornoOrden &operator=(const EntornoOrden &) = delete;

    // False with *error when the host folder is wrong. Credentials that cannot be
    // read are a failure only when `conCredenciales` (the connection will use them).
    bool Carga(bool conCredenciales, QString *error);
    // After Carga: the connection on the configured database.
    bool Conecta(QString *error);

    QString stArchivoIni() const { return m_stArchivoIni; }
    static QString CarpetaPrograma();

    ::libRQCM libRQCM;
    ::BasesDD BasesDD;
    ::Utilerias Utilerias;
    ::DelRegistro DelRegistro;
    QSqlDatabase cnnBdD;

private:
    QString m_stArchivoIni;
};
