#pragma once
// A throw-away installation for running the command line as a user would: its own
// program folder (with a copy of the executable, so the working copy of an import
// and the default INI stay private), an INI naming a host folder whose settings
// store points at the test server, and a private folder for the encryption key.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct Corrida
{
    int codigo = -1;
    QByteArray salida;    // standard output
    QByteArray errores;   // standard error
    // Standard output as one JSON object (empty when it is not exactly one).
    QJsonObject Json() const;
    QString Errores() const { return QString::fromUtf8(errores); }
};

class InstalacionDePrueba
{
public:
    // `base`: the database the INI names ("Base de datos a usar").
    explicit InstalacionDePrueba(const QString &base);

    QString CarpetaPrograma() const;
    QString Ini() const;        // expimpventas.ini beside the executable
    QString Almacen() const;    // the host's nodrixcentral.ini
    QString Ruta(const QString &nombre) const;   // a file in the test's scratch folder

    // Runs the executable of the program folder; `entrada` is its whole standard input.
    Corrida Ejecuta(const QStringList &argumentos, const QByteArray &entrada = QByteArray()) const;

private:
    QTemporaryDir m_carpeta;
};
