#include "CargaInforme.h"

#include "ModuloInformePdf.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>

#if defined(Q_OS_WIN)
#include <string>
#include <windows.h>
#endif

namespace {

struct Modulo
{
    bool intentado = false;
    QString error;   // why it is not loaded
    CreaAplicacionDeInforme *creaAplicacion = nullptr;
    EscribeInformeDelModulo *escribe = nullptr;
};

Modulo &ElModulo()
{
    static Modulo modulo;
    return modulo;
}

// Asked before the application object exists, which is what knows it otherwise.
QString CarpetaDelPrograma()
{
#if defined(Q_OS_WIN)
    std::wstring ruta(32768, L'\0');   // the longest path Windows has
    const DWORD largo = GetModuleFileNameW(nullptr, ruta.data(), DWORD(ruta.size()));
    return QFileInfo(QString::fromWCharArray(ruta.data(), qsizetype(largo))).absolutePath();
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#endif
}

bool PideInforme(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--informe") == 0 || std::strncmp(argv[i], "--informe=", 10) == 0)
            return true;
    return false;
}

// The report needs fonts and a painter, which must not need a display on a computer
// without one.
void PreparaPantallaSinVentanas()
{
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // Windows' own platform works in any console; elsewhere a display may be missing.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

} // namespace

namespace CargaInforme {

std::unique_ptr<QCoreApplication> CreaAplicacion(int &argc, char **argv)
{
    if (PideInforme(argc, argv)) {
        PreparaPantallaSinVentanas();
        if (Carga().isEmpty())
            return std::unique_ptr<QCoreApplication>(ElModulo().creaAplicacion(&argc, argv));
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

QString Carga()
{
    Modulo &modulo = ElModulo();
    if (modulo.intentado)
        return modulo.error;
    modulo.intentado = true;
    const QString ruta = QDir(CarpetaDelPrograma()).filePath(QStringLiteral(EXPIMP_MODULO_INFORME));
    if (!QFileInfo::exists(ruta)) {
        modulo.error = QStringLiteral("falta el módulo de informes %1, que va junto al programa")
                           .arg(QDir::toNativeSeparators(ruta));
        return modulo.error;
    }
    QLibrary biblioteca(ruta);
    // Never unloaded: the graphical application it makes lives in it to the end.
    biblioteca.setLoadHints(QLibrary::PreventUnloadHint);
    if (biblioteca.load()) {
        modulo.creaAplicacion = reinterpret_cast<CreaAplicacionDeInforme *>(biblioteca.resolve(kCreaAplicacionDeInforme));
        modulo.escribe = reinterpret_cast<EscribeInformeDelModulo *>(biblioteca.resolve(kEscribeInformeDelModulo));
    }
    if (!modulo.creaAplicacion || !modulo.escribe) {
        modulo.error = QStringLiteral("no se pudo cargar el módulo de informes %1 (%2)")
                           .arg(QDir::toNativeSeparators(ruta), biblioteca.errorString());
        modulo.creaAplicacion = nullptr;
        modulo.escribe = nullptr;
    }
    return modulo.error;
}

bool Escribe(const DatosInforme &datos, const QString &ruta, QString *error)
{
    if (const QString motivo = Carga(); !motivo.isEmpty()) {
        *error = QStringLiteral("No se pudo crear el informe %1: %2").arg(ruta, motivo);
        return false;
    }
    return ElModulo().escribe(&datos, &ruta, error);
}

} // namespace CargaInforme
