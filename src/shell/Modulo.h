#pragma once
// What the windows and frame classes share: the long-lived component objects,
// the file paths, the message procedures and the window functions.
#include "BasesDD.h"
#include "DeArchivos.h"
#include "DelRegistro.h"
#include "Utilerias.h"
#include "libRQCM.h"

#include <QString>

class QWidget;
class QPushButton;
class frmInicial;

namespace Modulo {

// One object of each component class, alive from the main window's load to its unload.
struct Componentes
{
    ::libRQCM libRQCM;
    ::BasesDD BasesDD;
    ::Utilerias Utilerias;
    ::DeArchivos DeArchivos;
    ::DelRegistro DelRegistro;
};
Componentes &Objetos();

// Program folder + program name + ".ini" / ".txt".
QString &stArchivoIni();
QString &stArchivoTxt();

frmInicial *VentanaPrincipal();   // null before load and after unload
void FijaVentanaPrincipal(frmInicial *ventana);

// The skinned box; failures show a plain "Error" box and give 0.
int MuestraMensaje(const QString &stMensaje, int lBotones, const QString &stTitulo,
                   const QString &stAyuda = QString(), int lContexto = 0, int byOpcion = 0);
bool Confirma(const QString &stMensaje, const QString &stTitulo, bool bNoPorDefecto);

// Lets the window draw between steps of long work, at most every few tens of milliseconds.
void Repinta(bool forzar = false);
// The INI file in the program the desktop has for it; when none opens it, a message
// that says so with the file's path.
void AbreIni();

// Window reduction, dragging and position persistence. Geometry is in twips; the
// reduced window's geometry lives in the restore button's "tag" property.
void ReduceVentana(QWidget *frm, QPushButton *ctl);
void RestauraVentana(QWidget *frm, QPushButton *ctl);
// True when the window system took over the move (left button only); otherwise the
// caller moves the window by hand.
bool ArrastraVentana(int nBoton, QWidget *ventana);
QString SinNulos(const QString &texto);
void GuardaPosicion(QWidget *frm, bool bTamano);
void CargaPosicion(QWidget *frm, bool bTamano);

} // namespace Modulo
