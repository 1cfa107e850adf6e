/*
 * Loads the connection settings at start-up from two stores: the program's INI file gives the host
 * folder and the database, the host's own store gives server, port, user and password.
 * CargaConfiguracion finds the host folder first, then sets the key folder, fills in what is
 * missing and decrypts last. Credentials pass through GuardaCifrado and DescifraValor, which
 * report through a shared error text. GuardaCredenciales relies on the key folder set by that
 * load.
 */
#include "Configuracion.h"

#include "BasesDD.h"
#include "DeArchivos.h"
#include "DelRegistro.h"
#include "Utilerias.h"
#include "libRQCM.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Encrypts before it writes, so a failed encryption leaves the stored value alone. The message
// tells which of the two steps failed.
bool GuardaCifrado(Utilerias &oUtilerias, DelRegistro &oRegistro, const QString &nombre, const QString &valor,
                   QString *error)
{
    const std::optional<QString> cifrado = oUtilerias.Encripta(valor);
    if (!cifrado || !oRegistro.GuardaDatosK4T(nombre, *cifrado)) {
        // A message already present is kept, so the user reads the first cause and not a later
        // consequence.
        if (error && error->isEmpty())
            *error = QStringLiteral("No se pudo guardar el valor \"%1\" en %2.\r\n%3")
                         .arg(nombre, oRegistro.Archivo(),
                              cifrado ? QStringLiteral("El archivo no se puede escribir.") : oUtilerias.Error());
        return false;
    }
    return true;
}

// A failure gives an empty string, which an empty password gives too; *error is what tells them
// apart.
QString DescifraValor(Utilerias &oUtilerias, DelRegistro &oRegistro, const QString &nombre, QString *error)
{
    const std::optional<QString> claro = oUtilerias.DesEncripta(oRegistro.DatosK4T(nombre));
    if (claro) {
        // Stored under the account's earlier key: from now on under the installation's,
        // so that the other accounts read it too. A failure here leaves the old value.
        if (oUtilerias.DeLlaveAnterior())
            GuardaCifrado(oUtilerias, oRegistro, nombre, *claro, nullptr);
        return *claro;
    }
    if (error && error->isEmpty())
        *error = QStringLiteral("No se pudo leer el valor \"%1\" del archivo de configuración de Nodrix Central\r\n"
                                "(%2):\r\n%3\r\nGuarde de nuevo el usuario y la contraseña del servidor: en la "
                                "ventana del programa, que los pide, o con \"expimpventas-cli credenciales\".")
                     .arg(nombre, oRegistro.Archivo(), oUtilerias.Error());
    return QString();
}
} // namespace

bool GuardaCredenciales(DelRegistro &oRegistro, Utilerias &oUtilerias, const QString &stUsuario,
                        const QString &stPassword, QString *error)
{
    // The password is written only once the user has been stored.
    return GuardaCifrado(oUtilerias, oRegistro, QStringLiteral("MySQLUsuario"), stUsuario, error)
           && GuardaCifrado(oUtilerias, oRegistro, QStringLiteral("MySQLPassword"), stPassword, error);
}

QString LeeValorIni(const QString &stSeccion, const QString &stClave, const QString &stDefecto,
                    const libRQCM &oLib, const QString &stIni)
{
    QString valor = oLib.LeeIni(stSeccion, stClave, stIni);
    if (!valor.isEmpty())
        return valor;
    oLib.EscribeIni(stSeccion, stClave, stDefecto, stIni);
    // Reading back shows whether the write took; if it still reads empty, the default serves for
    // this run.
    valor = oLib.LeeIni(stSeccion, stClave, stIni);
    return valor.isEmpty() ? stDefecto : valor;
}

QString TextoRutaIncorrecta(const QString &stIni, const QString &stRuta)
{
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("En el archivo de configuración de este programa") + cr + cr + QStringLiteral("(") + stIni
           + QStringLiteral(")") + cr + cr + QStringLiteral("debe indicarse la ruta correcta de Nodrix Central.") + cr
           + QStringLiteral("Ruta indicada e incorrecta: ") + cr + cr + stRuta;
}

QString TextoSinProgramaIni(const QString &stIni)
{
    return QStringLiteral("Ningún programa de este equipo abrió el archivo de configuración:\r\n%1\r\n\r\n"
                          "Ábralo con un editor de texto (el Bloc de notas, por ejemplo).")
        .arg(QDir::toNativeSeparators(QFileInfo(stIni).absoluteFilePath()));
}

bool CargaConfiguracion(const libRQCM &oLib, DelRegistro &oRegistro, BasesDD &oBases, Utilerias &oUtilerias,
                        const QString &stIni, bool bConBase, AvisosConfiguracion &avisos,
                        QString *errorCredenciales)
{
    QString stRuta = LeeValorIni(SeccionConfiguracion(), QStringLiteral("Ruta de Nodrix Central"),
                                 QStringLiteral("C:\\nodrixcentral"), oLib, stIni);
    // Kept apart so that the message shows the path as it was read, whatever the search does with
    // stRuta.
    const QString leida = stRuta;
    if (oRegistro.BuscarRegistroK4T(stRuta).isEmpty()) {
        avisos.MuestraRutaIncorrecta(TextoRutaIncorrecta(stIni, leida));
        // The file is opened only after a yes, and the second notice appears only when no program
        // took it.
        if (avisos.PreguntaEditarIni() && !DeArchivos::AbreDocumento(stIni))
            avisos.MuestraRutaIncorrecta(TextoSinProgramaIni(stIni));
        return false;
    }
    // Must come before the first encryption or decryption below, because the key belongs to the
    // folder that holds the host's store.
    oUtilerias.FijaCarpetaLlave(QFileInfo(oRegistro.Archivo()).absolutePath());

    // Defaults for what the store lacks. If a credential cannot be stored below, decryption is
    // skipped and user and password keep these values.
    oBases.cPuerto = QStringLiteral("3306");
    oBases.cPassword.clear();
    oBases.cUsuario = QStringLiteral("root");

    QString error;
    // A port that rqVal turns into 0 counts as missing and is replaced by 3306.
    if (libRQCM::rqVal(oRegistro.DatosK4T(QStringLiteral("MySQLPuerto"))) == 0)
        oRegistro.GuardaDatosK4T(QStringLiteral("MySQLPuerto"), oBases.cPuerto);
    // A blank server name is filled from the "servidor" key of the same store.
    if (oRegistro.DatosK4T(QStringLiteral("MySQLServer")).trimmed().isEmpty())
        oRegistro.GuardaDatosK4T(QStringLiteral("MySQLServer"), oRegistro.DatosK4T(QStringLiteral("servidor")));
    if (oRegistro.DatosK4T(QStringLiteral("MySQLUsuario")).trimmed().isEmpty())
        GuardaCifrado(oUtilerias, oRegistro, QStringLiteral("MySQLUsuario"), oBases.cUsuario, &error);
    if (oRegistro.DatosK4T(QStringLiteral("MySQLPassword")).trimmed().isEmpty())
        GuardaCifrado(oUtilerias, oRegistro, QStringLiteral("MySQLPassword"), oBases.cPassword, &error);

    if (error.isEmpty()) {
        oBases.cPassword = DescifraValor(oUtilerias, oRegistro, QStringLiteral("MySQLPassword"), &error);
        oBases.cUsuario = DescifraValor(oUtilerias, oRegistro, QStringLiteral("MySQLUsuario"), &error);
    }
    oBases.cPuerto = oRegistro.DatosK4T(QStringLiteral("MySQLPuerto"));
    oBases.cRuta = oRegistro.DatosK4T(QStringLiteral("MySQLServer"));
    // Without bConBase the database name in oBases stays as it was.
    if (bConBase)
        oBases.cMiBase = LeeValorIni(SeccionConfiguracion(), QStringLiteral("Base de datos a usar"),
                                     QStringLiteral("datos1"), oLib, stIni);
    // The result true only says that the host folder was found; a credential failure travels
    // through this pointer, which may be null.
    if (errorCredenciales)
        *errorCredenciales = error;
    return true;
}
