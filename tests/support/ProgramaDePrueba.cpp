/*
 * Prepares a program folder with its host store, INI and description, points the program's global
 * state at it, and resets that state on destruction. PATH, the account key's path, the paths in
 * Modulo and the dialogs' records belong to the whole process, so only one object should be alive
 * at a time. Where HayAbridorDePrueba is true, a script named xdg-open comes first in PATH and
 * logs what it is asked to open; Abiertos reads that log back.
 */
#include "ProgramaDePrueba.h"

#include "DelRegistro.h"
#include "DialogoArchivo.h"
#include "Modulo.h"
#include "MsgBoxSkn.h"
#include "SoportePruebas.h"
#include "Utilerias.h"
#include "frmCredenciales.h"
#include "frmInicial.h"
#include "libRQCM.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QUrl>

ProgramaDePrueba::ProgramaDePrueba(const QString &base, const QString &ultimaOpcion)
    : m_pathOriginal(qgetenv("PATH"))
{
    // A failed check normally just returns from the constructor: the object exists half prepared,
    // and its destructor still runs.
    QVERIFY2(m_carpeta.isValid(), "sin carpeta temporal");
    QDir(Carpeta()).mkpath(QStringLiteral("nodrixcentral"));
    // Set before the first encrypted value is saved below, so the account key's path already lies
    // in this folder.
    Utilerias::FijaRutaLlaveCuenta(QDir(Carpeta()).filePath(QStringLiteral("cuenta/clave.bin")));
    QFile almacen(Almacen());
    QVERIFY(almacen.open(QIODevice::WriteOnly));
    almacen.close();
    GuardaEnAlmacen(QStringLiteral("MySQLServer"), SoportePruebas::Servidor(), false);
    GuardaEnAlmacen(QStringLiteral("MySQLPuerto"), QString::number(SoportePruebas::Puerto()), false);
    GuardaEnAlmacen(QStringLiteral("MySQLUsuario"), SoportePruebas::Usuario(), true);
    GuardaEnAlmacen(QStringLiteral("MySQLPassword"), QString(), true);

    EscribeIni(QStringLiteral("Configuración"), QStringLiteral("Ruta de Nodrix Central"), CarpetaHost());
    EscribeIni(QStringLiteral("Configuración"), QStringLiteral("Base de datos a usar"), base);
    if (!ultimaOpcion.isEmpty())
        EscribeIni(QStringLiteral("Configuración"), QStringLiteral("Ultima opción"), ultimaOpcion);
    EscribeDescripcion(QStringLiteral("Descripción de prueba"));

    if (HayAbridorDePrueba()) {
        const QString abridor = QDir(Carpeta()).filePath(QStringLiteral("bin/xdg-open"));
        QDir(Carpeta()).mkpath(QStringLiteral("bin"));
        QFile guion(abridor);
        QVERIFY(guion.open(QIODevice::WriteOnly));
        // Appends each argument on a line of its own, so several openings add up. Only %1 is
        // filled in here; the %s is left for the shell's printf.
        guion.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n")
                        .arg(QDir(Carpeta()).filePath(QStringLiteral("abiertos.txt")))
                        .toLocal8Bit());
        // Closed before anything can run it: the text has to be on disk, and a script still open
        // for writing may be refused.
        guion.close();
        guion.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Put in front so that this script is found before an installed one, with the old PATH
        // kept behind it for other commands.
        qputenv("PATH", QDir(Carpeta()).filePath(QStringLiteral("bin")).toLocal8Bit() + ':' + m_pathOriginal);
    }

    Modulo::stArchivoIni() = Ini();
    Modulo::stArchivoTxt() = Txt();
    MsgBoxSkn::Limpia();
    // Drops replies an earlier test prepared and did not use, which would otherwise answer this
    // one's questions.
    MsgBoxSkn::PreparaRespuestas({});
    frmCredenciales::Limpia();
    frmCredenciales::PreparaRespuestas({});
    DialogoArchivo::Limpia();
}

ProgramaDePrueba::~ProgramaDePrueba()
{
    if (HayAbridorDePrueba())
        qputenv("PATH", m_pathOriginal);
    Utilerias::FijaRutaLlaveCuenta(QString());
    MsgBoxSkn::Limpia();
    frmCredenciales::Limpia();
    DialogoArchivo::Limpia();
    Modulo::stArchivoIni().clear();
    Modulo::stArchivoTxt().clear();
}

QString ProgramaDePrueba::CarpetaHost() const { return QDir(Carpeta()).filePath(QStringLiteral("nodrixcentral")); }
QString ProgramaDePrueba::Ini() const { return QDir(Carpeta()).filePath(QStringLiteral("expimpventas.ini")); }
QString ProgramaDePrueba::Txt() const { return QDir(Carpeta()).filePath(QStringLiteral("expimpventas.txt")); }
QString ProgramaDePrueba::Almacen() const { return QDir(CarpetaHost()).filePath(DelRegistro::NombreArchivo()); }

QString ProgramaDePrueba::LeeIni(const QString &seccion, const QString &clave) const
{
    return libRQCM().LeeIni(seccion, clave, Ini());
}

void ProgramaDePrueba::EscribeIni(const QString &seccion, const QString &clave, const QString &valor) const
{
    QVERIFY(libRQCM().EscribeIni(seccion, clave, valor, Ini()));
}

void ProgramaDePrueba::GuardaEnAlmacen(const QString &nombre, const QString &valor, bool cifrado) const
{
    DelRegistro registro;
    QString carpeta = CarpetaHost();
    // The store has to be found through this same object before GuardaDatosK4T saves into it.
    QVERIFY(!registro.BuscarRegistroK4T(carpeta).isEmpty());
    QString guardado = valor;
    if (cifrado) {
        Utilerias utilerias;
        // Chosen before encrypting, so that the value is tied to the key folder of this host and
        // not to another one.
        utilerias.FijaCarpetaLlave(CarpetaHost());
        const std::optional<QString> texto = utilerias.Encripta(valor);
        QVERIFY(texto.has_value());
        guardado = *texto;
    }
    QVERIFY(registro.GuardaDatosK4T(nombre, guardado));
}

void ProgramaDePrueba::EscribeDescripcion(const QString &texto) const
{
    QVERIFY(SoportePruebas::EscribeBytes(Txt(), texto.toUtf8()));
}

bool ProgramaDePrueba::MuestraActiva(QWidget &ventana)
{
    // The order counts: a window must be on screen before it can become the active one.
    ventana.show();
    if (!QTest::qWaitForWindowExposed(&ventana))
        return false;
    ventana.activateWindow();
    return QTest::qWaitForWindowActive(&ventana);
}

void ProgramaDePrueba::AbridorSinPrograma() const
{
    QFile guion(QDir(Carpeta()).filePath(QStringLiteral("bin/xdg-open")));
    // Replaces the text of the constructor's script, which keeps its execute permission. The new
    // one fails with code 3 and logs nothing, so Abiertos does not grow. Where no script was made,
    // the check fails.
    QVERIFY(guion.open(QIODevice::WriteOnly | QIODevice::Truncate));
    guion.write("#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
}

bool ProgramaDePrueba::HayAbridorDePrueba()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

QStringList ProgramaDePrueba::Abiertos() const
{
    QFile archivo(QDir(Carpeta()).filePath(QStringLiteral("abiertos.txt")));
    QStringList rutas;
    // The log appears with the first opening, so a missing file means an empty list.
    if (!archivo.open(QIODevice::ReadOnly))
        return rutas;
    for (const QByteArray &linea : archivo.readAll().split('\n'))
        if (!linea.isEmpty())
            rutas << QUrl(QString::fromUtf8(linea)).toLocalFile();
    return rutas;
}

bool ProgramaDePrueba::AbreEnMarco(std::unique_ptr<frmInicial> &ventana, int boton)
{
    // The window is handed over before the checks, so after a false result the caller still owns
    // it. `boton` must be a valid index of cmdBoton.
    ventana = std::make_unique<frmInicial>();
    if (!ventana->Cargado())
        return false;
    ventana->show();
    if (!QTest::qWaitForWindowExposed(ventana.get()) || !ventana->cnnBdD.isOpen())
        return false;
    ventana->cmdBoton[boton]->click();
    // Clears what opening the window and the click left behind, so a test sees only its own
    // messages. Replies must therefore be prepared after this returns.
    MsgBoxSkn::Limpia();
    MsgBoxSkn::PreparaRespuestas({});
    DialogoArchivo::Limpia();
    return true;
}
