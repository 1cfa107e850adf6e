#pragma once
// A private installation of the command line for one test: its own program
// folder (a copy of the program, so its working copy and lock are its own), its
// INI file, a host folder with the settings store, and its own encryption key.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CorridaCli
{
    bool termino = false;   // false: still running when the time was up (then killed)
    int codigo = -1;
    QByteArray salida;
    QByteArray errores;
};

class InstalacionCli
{
public:
    // carpeta: created (emptied first); base and puerto: where the program connects.
    InstalacionCli(const QString &carpeta, const QString &base, int puerto);

    // Copies the program and writes the INI and the store (server and port only:
    // the program itself writes the default user and password, encrypted).
    bool Prepara(QString *error);

    CorridaCli Ejecuta(const QStringList &argumentos, const QByteArray &entrada = {}, int plazoMs = 300000) const;
    // Started and left running; the caller waits for it (or kills it).
    void Inicia(QProcess &proceso, const QStringList &argumentos) const;

    QString Programa() const;
    QString CarpetaPrograma() const { return m_carpeta + QStringLiteral("/programa"); }
    QString Ini() const { return CarpetaPrograma() + QStringLiteral("/expimpventas.ini"); }
    QString CarpetaHost() const { return m_carpeta + QStringLiteral("/nodrix"); }
    QString Almacen() const { return CarpetaHost() + QStringLiteral("/nodrixcentral.ini"); }
    QString CarpetaConfiguracion() const { return m_carpeta + QStringLiteral("/config"); }
    // HOME, TMPDIR and the other per-user folders of the program.
    QString CarpetaCasa() const { return m_carpeta + QStringLiteral("/casa"); }
    QString Carpeta() const { return m_carpeta; }
    // Regional settings es_MX, the private key folder and the per-user folders.
    QProcessEnvironment Entorno() const;

private:
    QString m_carpeta;
    QString m_base;
    int m_puerto;
};
