#pragma once
// Start-up configuration: the INI file beside the program and the host's settings store.
#include <QString>

class BasesDD;
class DelRegistro;
class Utilerias;
class libRQCM;

// How the user is told that the host folder is wrong (window boxes or the terminal).
class AvisosConfiguracion
{
public:
    virtual ~AvisosConfiguracion() = default;
    virtual void MuestraRutaIncorrecta(const QString &texto) = 0;
    // True when the user wants the INI file opened for editing.
    virtual bool PreguntaEditarIni() = 0;
};

// The INI section of the program's own settings.
inline QString SeccionConfiguracion() { return QStringLiteral("Configuración"); }

// The value of a key, writing the default first when it reads empty. Never empty;
// when the INI cannot be written the default is returned as it is.
QString LeeValorIni(const QString &stSeccion, const QString &stClave, const QString &stDefecto,
                    const libRQCM &oLib, const QString &stIni);

// When no program opened the INI file: what to do instead, with its path.
QString TextoSinProgramaIni(const QString &stIni);

// The "Atención" text of a wrong host folder.
QString TextoRutaIncorrecta(const QString &stIni, const QString &stRuta);

// Loads server, port, user, password and (bConBase) database into oBases, writing the
// missing defaults to the host's store; oUtilerias then encrypts under the key of the
// installation. False when the host folder is wrong (the user has been told through
// `avisos`). Credentials that cannot be decrypted leave *errorCredenciales with a
// message naming the store and how to store them again; the connection must not be
// tried. Values stored under the account's earlier key are stored again under the
// installation's.
bool CargaConfiguracion(const libRQCM &oLib, DelRegistro &oRegistro, BasesDD &oBases, Utilerias &oUtilerias,
                        const QString &stIni, bool bConBase, AvisosConfiguracion &avisos,
                        QString *errorCredenciales);

// The server's user and password, encrypted into the host's store (after CargaConfiguracion).
// False with *error naming the file.
bool GuardaCredenciales(DelRegistro &oRegistro, Utilerias &oUtilerias, const QString &stUsuario,
                        const QString &stPassword, QString *error);
