#pragma once
// A private installation of the command line for one test, run as a user would:
// its own program folder (a copy of the program, so the working copy of an import,
// its lock and the default INI beside the program are its own), a host folder with
// the settings store and the encryption key, and per-user folders.
#include "SoportePruebas.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

struct CorridaCli
{
    bool termino = false;   // false: still running when the time was up (then killed)
    int codigo = -1;
    QByteArray salida;      // standard output
    QByteArray errores;     // standard error
    // Standard output as one JSON object (empty when it is not exactly one).
    QJsonObject Json() const;
    QString Errores() const { return QString::fromUtf8(errores); }
};

class InstalacionCli
{
public:
    // `base`: the database the INI names, on the server at `puerto`. The installation
    // lives in a temporary folder of its own, or under `carpeta` (emptied first).
    explicit InstalacionCli(const QString &base, int puerto = SoportePruebas::Puerto(),
                            const QString &carpeta = QString());

    CorridaCli Ejecuta(const QStringList &argumentos, const QByteArray &entrada = {}, int plazoMs = 300000) const;
    // Started and left running; the caller waits for it (or kills it).
    void Inicia(QProcess &proceso, const QStringList &argumentos) const;

    QString Carpeta() const { return m_carpeta; }
    // A file in the test's scratch folder.
    QString Ruta(const QString &nombre) const { return m_carpeta + QLatin1Char('/') + nombre; }
    QString Programa() const;
    QString CarpetaPrograma() const { return Ruta(QStringLiteral("programa")); }
    // The PDF report's module beside the program.
    QString ModuloInforme() const;
    QString Ini() const { return CarpetaPrograma() + QStringLiteral("/expimpventas.ini"); }
    QString CarpetaHost() const { return Ruta(QStringLiteral("nodrix")); }
    QString Almacen() const { return CarpetaHost() + QStringLiteral("/nodrixcentral.ini"); }
    // The installation's encryption key, beside the host's store.
    QString Llave() const { return CarpetaHost() + QStringLiteral("/expimpventas.llave"); }
    QString CarpetaConfiguracion() const { return Ruta(m_cuenta + QStringLiteral("config")); }
    // HOME, TMPDIR and the other per-user folders of the program.
    QString CarpetaCasa() const { return Ruta(m_cuenta + QStringLiteral("casa")); }
    // The runs from here on are another account's, with per-user folders of its own
    // under `cuenta` in the scratch folder.
    void CambiaCuenta(const QString &cuenta);
    // Regional settings es_MX, the private key folder and the per-user folders.
    QProcessEnvironment Entorno() const;

private:
    void CreaCarpetas(const QStringList &carpetas) const;

    std::optional<QTemporaryDir> m_temporal;
    QString m_carpeta;
    QString m_cuenta;   // empty, or the other account's folder with a final separator
};
