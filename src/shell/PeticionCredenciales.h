#pragma once
// The window's way out of credentials that cannot be read or that the server refuses.
#include "Modulo.h"

#include <QSqlDatabase>
#include <QString>

class QWidget;

// Asks for the server's user and password (frmCredenciales), stores them encrypted
// and connects again, until the server takes them or the user cancels. *motivo comes
// in as why they are asked for; on false it is what failed then, empty when the user
// cancelled. True with `cnn` open.
bool ConectaPidiendoCredenciales(QWidget *dueno, Modulo::Componentes &objetos, QSqlDatabase &cnn, QString *motivo);
