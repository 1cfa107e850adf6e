#include "TraduccionQt.h"
#include "ZonaHoraria.h"
#include "frmInicial.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    FijaZonaHorariaDelEquipo();
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("expimpventas"));
    // The program speaks Spanish whatever the machine's language: Qt's own dialogs too.
    TraduccionQt traduccionQt;
    if (traduccionQt.Carga())
        QApplication::installTranslator(&traduccionQt);
    frmInicial ventana;
    if (!ventana.Cargado())
        return 0;
    ventana.show();
    return QApplication::exec();
}
