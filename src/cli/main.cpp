// expimpventas-cli: the program's orders for scripts and scheduled tasks.
#include "CargaInforme.h"
#include "LineaOrdenes.h"
#include "Terminal.h"
#include "TextosAyuda.h"
#include "ZonaHoraria.h"

#include <memory>

namespace {
QtMessageHandler manejadorOriginal = nullptr;

// The database driver's own English warnings (statement handles it could not free once
// the server was gone) would bury the one Spanish message that says what happened; so
// would the graphical platform's notes about a session without a desktop, when a report
// is written.
void FiltraAvisosDeQt(QtMsgType tipo, const QMessageLogContext &contexto, const QString &mensaje)
{
    if (tipo == QtWarningMsg
        && (mensaje.startsWith(QLatin1String("QMYSQL")) || mensaje.startsWith(QLatin1String("QStandardPaths: "))))
        return;
    manejadorOriginal(tipo, contexto, mensaje);
}
} // namespace

int main(int argc, char *argv[])
{
    FijaZonaHorariaDelEquipo();
    manejadorOriginal = qInstallMessageHandler(FiltraAvisosDeQt);
    const std::unique_ptr<QCoreApplication> aplicacion = CargaInforme::CreaAplicacion(argc, argv);
    QCoreApplication::setApplicationName(NombrePrograma());
    QCoreApplication::setApplicationVersion(QStringLiteral(EXPIMP_VERSION));
    Terminal::PreparaConsola();

    return EjecutaLineaOrdenes(QCoreApplication::arguments());
}
