#include "frmInicial.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("expimpventas"));
    frmInicial ventana;
    if (!ventana.Cargado())
        return 0;
    ventana.show();
    return QApplication::exec();
}
