/*
 * Runs the main window from start-up to closing. The constructor builds the controls, wires them
 * and loads the configuration; the first show adds the window chrome, shows the menu and opens the
 * database. From the menu, BotonClic hands the export or import frame to a short-lived clsExportar
 * or clsImportar that works on this window. FijaInforme or SinInforme records the outcome, and
 * GuardaInforme writes the report as a PDF. An event filter on the application handles keys, focus
 * and the chrome images before the controls do, and closing passes through Descarga, which shuts
 * the connection.
 */
#include "frmInicial.h"

#include "Apariencia.h"
#include "Configuracion.h"
#include "DialogoArchivo.h"
#include "DeControles.h"
#include "Efectos.h"
#include "EtiquetaSoltar.h"
#include "EtiquetaTexto.h"
#include "InformePdf.h"
#include "Modulo.h"
#include "MsgBoxSkn.h"
#include "OrigenInforme.h"
#include "PeticionCredenciales.h"
#include "RejaFlex.h"
#include "Twips.h"
#include "clsExportar.h"
#include "clsImportar.h"
#include "frmDescripcion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// BotonClic writes this key and MuestraMenu reads it, so both must use the same name.
const QString claveUltimaOpcion = QStringLiteral("Ultima opción");
// On lblDragDrop this property keeps the original prompt, because SueltaArchivos overwrites the
// visible text with a path and MuestraMenu has to bring the prompt back.
const char *const propiedadTag = "tag";

// The start-up messages of a wrong host folder: plain system boxes.
class AvisosVentana : public AvisosConfiguracion
{
public:
    // The box has no parent because Carga runs inside the constructor, when the main window is not
    // on screen yet.
    void MuestraRutaIncorrecta(const QString &texto) override
    {
        MsgBoxSkn::MuestraSistema(nullptr, texto, 16, QStringLiteral("Atención"));
    }
    bool PreguntaEditarIni() override
    {
        // Any answer other than Si counts as a no.
        return MsgBoxSkn::MuestraSistema(nullptr, QStringLiteral("¿Desea editar el archivo de configuración?"), 36,
                                         QStringLiteral("Editar INI"))
               == MsgBoxSkn::Si;
    }
};

// The leading spaces set the number apart from the title, which Carga trims before appending this.
// Numbers 1, 4 and 2 give "   v 1.4.2".
QString Version()
{
    return QStringLiteral("   v %1.%2.%3").arg(EXPIMP_VERSION_MAJOR).arg(EXPIMP_VERSION_MINOR).arg(EXPIMP_VERSION_PATCH);
}

// T needs a constructor that takes only the parent. The parent owns the control, so nothing here
// deletes it. The four measures are in twips and count from the container's corner, not the
// window's: a control at 240, 360 in a frame moves along with that frame.
template<typename T>
T *Control(QWidget *contenedor, const QString &nombre, int izquierda, int arriba, int ancho, int alto)
{
    auto *control = new T(contenedor);
    control->setObjectName(nombre);
    control->setGeometry(Twips::Rectangulo(izquierda, arriba, ancho, alto));
    return control;
}

// A label with a single border and a background of its own.
void Recuadro(QLabel *etiqueta, const QColor &fondo)
{
    // The QLabel selector also matches classes derived from it, so the same style serves
    // EtiquetaTexto and EtiquetaSoltar.
    etiqueta->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; padding: 0 3px; color: #3a1d08; }")
                                .arg(fondo.name(), Apariencia::Borde().name()));
}

// The result goes into boxes that carry MascaraFecha as input mask, so the format and the mask
// have to agree.
QString Hoy()
{
    return QDate::currentDate().toString(libRQCM::FormatoFecha());
}

} // namespace

frmInicial::frmInicial(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmInicial"));
    // Registered before anything else, so that code reached from the steps below already finds the
    // main window.
    Modulo::FijaVentanaPrincipal(this);
    CreaControles();
    OrdenTabulacion();
    ConectaEventos();
    // Loading comes last because it fills controls and sets up both grids, which must exist by
    // then. The result decides whether showEvent does its first-time work and whether the
    // destructor has anything to unload.
    m_cargado = Carga();
}

frmInicial::~frmInicial()
{
    // Removed first: the filter compares objects with member pointers, and events that arrive
    // during the teardown must not reach a half-destroyed window.
    qApp->removeEventFilter(this);
    if (m_cargado)
        Descarga();
    // The description window is created without a parent, so Qt does not delete it together with
    // this one.
    delete m_descripcion;
    if (Modulo::VentanaPrincipal() == this)
        Modulo::FijaVentanaPrincipal(nullptr);
}

void frmInicial::CreaControles()
{
    setWindowTitle(QStringLiteral("Exportar-importar ventas"));
    setFont(Apariencia::Fuente(9.75));
    setStyleSheet(Apariencia::HojaEstilo());
    // Frameless: the size stays the designed one, nothing lets the user stretch it.
    resize(Twips::APixeles(10935), Twips::APixeles(8550));
    // Tells Qt not to erase the background before painting. This holds only while paintEvent
    // covers the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    const QString titulosBoton[3] = {QStringLiteral("&Exportar ventas"), QStringLiteral("&Importar ventas"),
                                     QStringLiteral("&Salir")};
    const int arribaBoton[3] = {2760, 4200, 5640};
    // The index is the button's identity everywhere else: 0 exports, 1 imports and 2 leaves.
    // BotonClic, the stored last option and the drop zone all depend on it, so the order of the
    // titles cannot change alone.
    for (int i = 0; i < 3; ++i) {
        cmdBoton[i] = Control<QPushButton>(this, QStringLiteral("cmdBoton(%1)").arg(i), 3000, arribaBoton[i], 5175, 735);
        cmdBoton[i]->setText(titulosBoton[i]);
        QFont grande = font();
        grande.setPointSizeF(11);
        grande.setBold(true);
        cmdBoton[i]->setFont(grande);
        cmdBoton[i]->setCursor(Qt::PointingHandCursor);
    }

    lblMuestra = Control<EtiquetaTexto>(this, QStringLiteral("lblMuestra"), 3000, 600, 5175, 615);
    Recuadro(lblMuestra, Apariencia::Muestra());

    lblDragDrop = Control<EtiquetaSoltar>(this, QStringLiteral("lblDragDrop"), 960, 1440, 9015, 975);
    lblDragDrop->setText(QStringLiteral("Puede arrastrar y soltar aquí el archivo del cual desea importar ventas"));
    lblDragDrop->setFont(Apariencia::Fuente(12));
    lblDragDrop->setAlignment(Qt::AlignCenter);
    lblDragDrop->setWordWrap(true);
    lblDragDrop->setStyleSheet(QStringLiteral("QLabel { background: #fff6ea; border: 2px dashed %1; color: %1; }")
                                   .arg(Apariencia::Borde().name()));
    // Stays hidden until ZonaSoltarSegunBoton finds the import button in focus.
    lblDragDrop->hide();

    cmdRegresar = Control<QPushButton>(this, QStringLiteral("cmdRegresar"), 9360, 600, 1215, 615);
    cmdRegresar->setText(QStringLiteral("&Regresar"));
    cmdRegresar->hide();
    cmdInforme[0] = Control<QPushButton>(this, QStringLiteral("cmdInforme(0)"), 3000, 6720, 5175, 495);

    // Export frame.
    frmMarco[0] = Control<QGroupBox>(this, QStringLiteral("frmMarco(0)"), 10440, 240, 10695, 7215);
    frmMarco[0]->setTitle(QStringLiteral("Exportar ventas"));
    frmMarco[0]->hide();
    QGroupBox *exportar = frmMarco[0];
    lblEtiqueta = Control<QLabel>(exportar, QStringLiteral("lblEtiqueta"), 240, 360, 1170, 240);
    lblEtiqueta->setText(QStringLiteral("Fecha inicial:"));
    Label1 = Control<QLabel>(exportar, QStringLiteral("Label1"), 3600, 360, 1020, 240);
    Label1->setText(QStringLiteral("Fecha final:"));
    const int izquierdaFecha[2] = {1800, 4920};
    for (int i = 0; i < 2; ++i) {
        mskFecha[i] = Control<QLineEdit>(exportar, QStringLiteral("mskFecha(%1)").arg(i), izquierdaFecha[i], 360, 1455, 375);
    }
    const QString titulosTipo[2] = {QStringLiteral("Facturas"), QStringLiteral("Remisiones")};
    const int izquierdaTipo[2] = {7080, 8880};
    const int anchoTipo[2] = {1215, 1455};
    for (int i = 0; i < 2; ++i) {
        chkTipo[i] = Control<QCheckBox>(exportar, QStringLiteral("chkTipo(%1)").arg(i), izquierdaTipo[i], 360, anchoTipo[i], 240);
        chkTipo[i]->setText(titulosTipo[i]);
        chkTipo[i]->setChecked(true);
    }
    Label2 = Control<QLabel>(exportar, QStringLiteral("Label2"), 240, 840, 660, 240);
    Label2->setText(QStringLiteral("Cliente:"));
    txtCliente = Control<QLineEdit>(exportar, QStringLiteral("txtCliente"), 1200, 840, 2055, 360);
    txtCliente->setMaxLength(10);
    lblNombreCte = Control<EtiquetaTexto>(exportar, QStringLiteral("lblNombreCte"), 3360, 840, 5415, 855);
    Recuadro(lblNombreCte, Apariencia::Dato());
    lblNombreCte->setWordWrap(true);
    lblNombreCte->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNombreCte->hide();
    cmdBuscarVtas = Control<QPushButton>(exportar, QStringLiteral("cmdBuscarVtas"), 8880, 1080, 1575, 615);
    cmdBuscarVtas->setText(QStringLiteral("&Buscar ventas"));
    mfgVentas = Control<RejaFlex>(exportar, QStringLiteral("mfgVentas"), 120, 1800, 10455, 4575);
    const QString titulosMarcar[2] = {QStringLiteral("&Marcar todas"), QStringLiteral("&Desmarcar todas")};
    const int izquierdaMarcar[2] = {120, 1920};
    for (int i = 0; i < 2; ++i) {
        cmdMarcar[i] = Control<QPushButton>(exportar, QStringLiteral("cmdMarcar(%1)").arg(i), izquierdaMarcar[i], 6360, 1815, 495);
        cmdMarcar[i]->setText(titulosMarcar[i]);
        cmdMarcar[i]->hide();
    }
    lblCiclo = Control<EtiquetaTexto>(exportar, QStringLiteral("lblCiclo"), 3840, 6360, 4575, 375);
    Recuadro(lblCiclo, Apariencia::Dato());
    lblCiclo->hide();
    barCiclo = Control<QProgressBar>(exportar, QStringLiteral("barCiclo"), 6060, 6870, 2355, 240);
    barCiclo->setTextVisible(false);
    barCiclo->hide();
    Label3 = Control<QLabel>(exportar, QStringLiteral("Label3"), 120, 6840, 5820, 300);
    Label3->setText(QStringLiteral(" BARRA ESPACIADORA (o doble click) para marcar-desmarcar "));
    Recuadro(Label3, Apariencia::Fondo());
    Label3->hide();
    cmdProceder = Control<QPushButton>(exportar, QStringLiteral("cmdProceder"), 8520, 6480, 1815, 615);
    cmdProceder->setText(QStringLiteral("Proceder"));
    cmdProceder->hide();

    // Import frame.
    frmMarco[1] = Control<QGroupBox>(this, QStringLiteral("frmMarco(1)"), 3480, 1320, 10695, 7215);
    frmMarco[1]->setTitle(QStringLiteral("Importar ventas"));
    frmMarco[1]->hide();
    QGroupBox *importar = frmMarco[1];
    cmdArchivo = Control<QPushButton>(importar, QStringLiteral("cmdArchivo"), 240, 360, 2775, 615);
    cmdArchivo->setText(QStringLiteral("Elegir archivo de &ventas"));
    cmdRevisar = Control<QPushButton>(importar, QStringLiteral("cmdRevisar"), 240, 1020, 2775, 375);
    cmdRevisar->setText(QStringLiteral("Revisar &sin importar"));
    cmdImportar = Control<QPushButton>(importar, QStringLiteral("cmdImportar"), 3360, 1020, 1695, 375);
    cmdImportar->setText(QStringLiteral("Im&portar"));
    cmdImportar->hide();
    cmdInforme[1] = Control<QPushButton>(importar, QStringLiteral("cmdInforme(1)"), 8400, 1020, 2055, 375);
    Label4 = Control<QLabel>(importar, QStringLiteral("Label4"), 3360, 480, 720, 240);
    Label4->setText(QStringLiteral("Archivo:"));
    // Two lines for the path: the row below holds the trial run and the report.
    lblArchivo = Control<EtiquetaSoltar>(importar, QStringLiteral("lblArchivo"), 4320, 360, 6135, 615);
    Recuadro(lblArchivo, Apariencia::Dato());
    lblArchivo->setWordWrap(true);
    lblArchivo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label6 = Control<EtiquetaTexto>(importar, QStringLiteral("Label6"), 240, 1440, 795, 240);
    Label6->setText(QStringLiteral("Leyendo"));
    // The bar names the phase and how far it is: it needs room for "Leyendo ventas 12,345 de 50,000".
    barEstado = Control<QProgressBar>(importar, QStringLiteral("barEstado"), 5520, 1440, 4935, 300);
    barEstado->setAlignment(Qt::AlignCenter);
    barEstado->hide();
    Label5 = Control<QLabel>(importar, QStringLiteral("Label5"), 3195, 1560, 4650, 240);
    Label5->setText(QStringLiteral("Ventas leídas (renglón en rojo = venta no importada)"));
    mfgLista = Control<RejaFlex>(importar, QStringLiteral("mfgLista"), 120, 1920, 10455, 5175);
    // The status line is widened further down to 5520 - 240 - 120 = 5160 twips, so it reaches 5400
    // and runs over the start of Label5 at 3195. Their heights overlap as well, from 1560 to 1680.
    // Raising it keeps the status text in front.
    Label6->raise();

    // One of these buttons sits on the menu and the other in the import frame. Both run
    // GuardaInforme on the same stored report.
    for (QPushButton *informe : cmdInforme) {
        informe->setText(QStringLiteral("&Guardar informe"));
        informe->hide();
    }

    // Captions that may not fit the designed width in this machine's font grow to the right.
    for (QLabel *etiqueta : {lblEtiqueta, Label1, Label2, Label4, Label5})
        etiqueta->resize(qMax(etiqueta->width(), etiqueta->sizeHint().width()), etiqueta->height());
    // The status line keeps the whole width up to the bar: its texts change faster than
    // a layout would follow them.
    Label6->resize(barEstado->x() - Label6->x() - Twips::APixeles(120), Label6->height());
}

// Without this the Tab key would follow the order of creation. Each call places the second widget
// right after the first, so the pairs have to be chained from the front: 20 widgets make 19 calls.
// Hidden controls are passed over when tabbing, so one chain serves the menu and both frames.
void frmInicial::OrdenTabulacion()
{
    const QList<QWidget *> orden = {cmdBoton[0], cmdBoton[1], cmdBoton[2], mskFecha[0], mskFecha[1], chkTipo[0],
                                    chkTipo[1], txtCliente, cmdBuscarVtas, cmdMarcar[0], cmdMarcar[1], cmdProceder,
                                    mfgVentas, cmdArchivo, cmdRevisar, cmdImportar, cmdInforme[1], mfgLista,
                                    cmdRegresar, cmdInforme[0]};
    for (int i = 0; i + 1 < orden.size(); ++i)
        setTabOrder(orden.at(i), orden.at(i + 1));
}

void frmInicial::ConectaEventos()
{
    // The index is captured by value, since the loop variable is gone when the click arrives.
    for (int i = 0; i < 3; ++i)
        connect(cmdBoton[i], &QPushButton::clicked, this, [this, i] { BotonClic(i); });
    connect(cmdRegresar, &QPushButton::clicked, this, &frmInicial::MuestraMenu);
    // Here and below each click builds a new exporter or importer that dies when the handler ends.
    // Its own members cannot carry anything from one click to the next.
    connect(cmdBuscarVtas, &QPushButton::clicked, this, [this] { clsExportar(*this).BuscarVentas(); });
    for (int i = 0; i < 2; ++i)
        connect(cmdMarcar[i], &QPushButton::clicked, this,
                [this, i] { clsExportar(*this).TextoPasar(i == 0 ? QStringLiteral("Sí") : QStringLiteral("No")); });
    // The menu returns only when EligeArchivo reports success; otherwise the export frame stays as
    // it is and the user can try again.
    connect(cmdProceder, &QPushButton::clicked, this, [this] {
        if (clsExportar(*this).EligeArchivo())
            MuestraMenu();
    });
    connect(mfgVentas, &RejaFlex::DobleClic, this, &frmInicial::MarcaRenglon);
    connect(mfgVentas, &RejaFlex::TeclaCaracter, this, &frmInicial::MarcaRenglon);
    // A true result greys out the file button, here as well as after ImportaRevisado and after a
    // drop in SueltaArchivos.
    connect(cmdArchivo, &QPushButton::clicked, this, [this] {
        if (clsImportar(*this).EligeArchivo())
            cmdArchivo->setEnabled(false);
    });
    connect(cmdRevisar, &QPushButton::clicked, this, [this] { clsImportar(*this).RevisaSinImportar(); });
    connect(cmdImportar, &QPushButton::clicked, this, [this] {
        if (clsImportar(*this).ImportaRevisado())
            cmdArchivo->setEnabled(false);
    });
    for (QPushButton *informe : cmdInforme)
        connect(informe, &QPushButton::clicked, this, &frmInicial::GuardaInforme);
    connect(lblArchivo, &EtiquetaSoltar::ArchivosSoltados, this, &frmInicial::SueltaArchivos);
    connect(lblDragDrop, &EtiquetaSoltar::ArchivosSoltados, this, &frmInicial::SueltaArchivos);
    connect(txtCliente, &QLineEdit::textChanged, this, &frmInicial::BuscaCliente);
    // Key preview and the forwarding of keys, focus and chrome clicks: one filter on the
    // application sees every event before the control it is meant for.
    qApp->installEventFilter(this);
}

// Order matters here: the working folder and file paths come first, then the configuration, then
// the controls that show its values. A false return leaves the titles, dates and grids unset, and
// m_cargado keeps the window from going on to its first activation.
bool frmInicial::Carga()
{
    bPrimeraVez = true;
    bConfirmarSalida = true;
    const QString carpeta = QCoreApplication::applicationDirPath();
    // Relative paths are resolved from the program's folder, wherever the program was started
    // from.
    QDir::setCurrent(carpeta);

    Modulo::Componentes &objetos = Modulo::Objetos();
    // completeBaseName cuts only the last extension: "ventas.2.exe" gives "ventas.2", and so
    // "ventas.2.ini" and "ventas.2.txt" in the same folder.
    const QString base = QDir(carpeta).filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // A path that was already set before the window was built is respected; the same goes for the
    // text file.
    if (Modulo::stArchivoIni().isEmpty())
        Modulo::stArchivoIni() = base + QStringLiteral(".ini");
    if (Modulo::stArchivoTxt().isEmpty())
        Modulo::stArchivoTxt() = base + QStringLiteral(".txt");

    AvisosVentana avisos;
    // A credentials problem is only noted in m_errorCredenciales. PrimeraActivacion takes it up
    // later, when there is a window to ask from.
    if (!CargaConfiguracion(objetos.libRQCM, objetos.DelRegistro, objetos.BasesDD, objetos.Utilerias,
                            Modulo::stArchivoIni(), true, avisos, &m_errorCredenciales))
        return false;

    setWindowTitle(QStringLiteral("Exportar-importar ventas").trimmed() + Version());
    setProperty(propiedadTag, QStringLiteral("1"));
    for (QLineEdit *fecha : mskFecha) {
        // The mask goes in before the text, so that setText fits the date into its positions.
        fecha->setInputMask(libRQCM::MascaraFecha());
        fecha->setText(Hoy());
    }
    lblMuestra->setText(QStringLiteral(" Servidor: ") + objetos.BasesDD.cRuta + QLatin1Char('\r')
                        + QStringLiteral("  Base de datos: ") + objetos.BasesDD.cMiBase);
    FormatoPesos = QStringLiteral("##,###,##0.00");
    clsExportar(*this).CreaReja();
    clsImportar(*this).CreaReja();
    lblDragDrop->setProperty(propiedadTag, lblDragDrop->text());
    Label6->setText(QString());

    // Centres the window in the area left free by the taskbar. With a free area of 1920 by 1040 at
    // the origin and a window of 729 by 570, the centres are 959, 519 and 364, 284, so the corner
    // lands at 595, 235.
    if (const QScreen *pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());
    return true;
}

// A window is shown again after being hidden, so the flag limits the first-time work to one run.
// After a failed Carga it does not run at all.
void frmInicial::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (bPrimeraVez && m_cargado)
        PrimeraActivacion();
}

void frmInicial::PrimeraActivacion()
{
    // Cleared before the rest, so that a show event caused by the steps below cannot start this
    // again.
    bPrimeraVez = false;
    // PintarSkin receives these four controls, so they must be created first.
    CreaCromo();
    Efectos::PintarSkin(this, MinimizarVentana, CerrarVentana, RestaurarForma, imgLogoVentana);
    MuestraMenu();

    Modulo::Componentes &objetos = Modulo::Objetos();
    QString error = m_errorCredenciales;
    // There are two ways to end up asking for credentials: the configuration already reported a
    // problem with them, and then no connection is tried, or the server denied access. For other
    // failures pedir stays false and the user is only told.
    bool pedir = !error.isEmpty();
    if (!pedir && !objetos.BasesDD.AbrirBdD(cnnBdD, objetos.BasesDD.cMiBase)) {
        error = objetos.BasesDD.Error();
        pedir = objetos.BasesDD.AccesoDenegado();
    }
    // The delayed call has this window as its context, so it is dropped if the window is destroyed
    // before it runs. The values are captured as copies because the locals are gone by then.
    if (!error.isEmpty()) {
        // Asked or told once the window is on screen; without a connection (also when the
        // user cancels the question) the program stays open.
        QTimer::singleShot(0, this, [this, error, pedir]() mutable {
            // With pedir false the question is skipped and the message below appears at once.
            // Otherwise there are two quiet endings: the connection was made, or the call failed
            // but left error empty, which means there is nothing to tell. A text left in error is
            // shown.
            if (pedir && (ConectaPidiendoCredenciales(this, Modulo::Objetos(), cnnBdD, &error) || error.isEmpty()))
                return;
            Modulo::MuestraMensaje(error + QStringLiteral("\r\rEl programa sigue abierto, pero sin conexión no puede "
                                                          "buscar ni importar ventas."),
                                   16, QStringLiteral("Error de conexión"));
        });
    }
}

void frmInicial::CreaCromo()
{
    MinimizarVentana = new QLabel(this);
    MinimizarVentana->setObjectName(QStringLiteral("MinimizarVentana"));
    MinimizarVentana->setToolTip(QStringLiteral("Reducir la ventana"));
    CerrarVentana = new QLabel(this);
    CerrarVentana->setObjectName(QStringLiteral("CerrarVentana"));
    CerrarVentana->setToolTip(QStringLiteral("Cerrar el programa"));
    RestaurarForma = new QPushButton(this);
    RestaurarForma->setObjectName(QStringLiteral("RestaurarForma"));
    // Taking the focus would pull it away from the box or button the user was on.
    RestaurarForma->setFocusPolicy(Qt::NoFocus);
    RestaurarForma->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; color: %1; border: 1px solid %2; border-radius: 0;"
                       " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 %4); }")
            .arg(Apariencia::TextoTitulo().name(), Apariencia::Borde().name(), Apariencia::TituloArriba().name(),
                 Apariencia::TituloAbajo().name()));
    imgLogoVentana = new QLabel(this);
    imgLogoVentana->setObjectName(QStringLiteral("imgLogoVentana"));
    imgLogoVentana->setToolTip(QStringLiteral("Menú de opciones generales"));

    // Arrives only for a plain click: after a drag, FiltraBarraReducida swallows the release and
    // the button never emits clicked. The images have no click signal of their own and are served
    // by FiltraCromo.
    connect(RestaurarForma, &QPushButton::clicked, this, [this] { Modulo::RestauraVentana(this, RestaurarForma); });
}

void frmInicial::MuestraMenu()
{
    // Puts the prompt back in place of the path that a drop may have left there.
    lblDragDrop->setText(lblDragDrop->property(propiedadTag).toString());
    cmdRegresar->hide();
    frmMarco[0]->hide();
    frmMarco[1]->hide();
    for (QPushButton *boton : cmdBoton)
        boton->show();
    // Offered as soon as some run has left a report or a reason for having none. In the second
    // case the button leads to a message with that reason.
    cmdInforme[0]->setVisible(m_informe.has_value() || !m_sinInforme.isEmpty());
    const Modulo::Componentes &objetos = Modulo::Objetos();
    const QString opcion = LeeValorIni(SeccionConfiguracion(), claveUltimaOpcion, QStringLiteral("0"), objetos.libRQCM,
                                       Modulo::stArchivoIni());
    // " 1 " gives 1 and focuses the import button, while "abc" and "7" both end at 0. A 2 is
    // accepted although BotonClic stores only 0 or 1.
    bool numero = false;
    int n = opcion.trimmed().toInt(&numero);
    // A hand-edited value that names no button leaves the focus on the first one.
    if (!numero || n < 0 || n > 2)
        n = 0;
    cmdBoton[n]->setFocus(Qt::OtherFocusReason);
    // The focus event does this too, but only while the window is active.
    ZonaSoltarSegunBoton(n);
}

// Report and reason exclude each other: setting one clears the other, here and in SinInforme. The
// origin data has to be added before the move, because datos is not to be relied on afterwards.
void frmInicial::FijaInforme(DatosInforme datos, const QString &stArchivo)
{
    const Modulo::Componentes &objetos = Modulo::Objetos();
    FijaOrigenInforme(&datos, objetos.libRQCM, objetos.BasesDD, Modulo::stArchivoIni(), stArchivo);
    m_informe = std::move(datos);
    m_sinInforme.clear();
}

// Drops an earlier report too, so that the button cannot save the result of a previous run as if
// it were the latest.
void frmInicial::SinInforme(const QString &motivo)
{
    m_informe.reset();
    m_sinInforme = motivo;
}

void frmInicial::GuardaInforme()
{
    if (!m_informe) {
        Modulo::MuestraMensaje(QStringLiteral("No hay informe que guardar.\r\n") + m_sinInforme, 16, QStringLiteral("Error"));
        return;
    }
    const QString stInforme =
        DialogoArchivo::Guardar(this, QStringLiteral("Guardar informe"), QStringLiteral("Informes en PDF (*.pdf)|*.pdf"));
    // Done before the test for a cancelled dialog, so the working folder is the program's again
    // whichever way the dialog ended.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    if (stInforme.isEmpty())
        return;
    QString error;
    // The report is kept after writing, whether it worked or not, so the user can save it again
    // under another name.
    if (!EscribeInformePdf(*m_informe, stInforme, &error)) {
        Modulo::MuestraMensaje(error, 16, QStringLiteral("Error"));
        return;
    }
    Modulo::MuestraMensaje(QStringLiteral("Informe:\r\n\"%1\"\r\nguardado").arg(QDir::toNativeSeparators(stInforme)), 64,
                           QStringLiteral("Listo"));
}

// Follows the focus: the FocusIn branch of FiltraTeclado calls it when one of the menu buttons
// gains focus, and MuestraMenu calls it directly.
void frmInicial::ZonaSoltarSegunBoton(int i)
{
    lblDragDrop->setVisible(i == 1);
}

void frmInicial::BotonClic(int i)
{
    // Leaving is not stored, so the next menu starts on the last real task and not on the exit
    // button.
    if (i < 2)
        Modulo::Objetos().libRQCM.EscribeIni(SeccionConfiguracion(), claveUltimaOpcion, QString::number(i),
                                             Modulo::stArchivoIni());
    if (i == 0) {
        clsExportar(*this).PreparaMarco();
    } else if (i == 1) {
        clsImportar(*this).PreparaMarco();
    } else {
        // Choosing the exit button is taken as confirmation, so closeEvent does not ask again.
        bConfirmarSalida = false;
        close();
    }
}

// Serves both drop zones, the one on the menu and the one in the import frame. Only the first of
// several files is used. The path travels through the label: it is written there in native form
// and read back for ValidaArchivo.
void frmInicial::SueltaArchivos(const QStringList &rutas)
{
    if (!rutas.isEmpty())
        lblDragDrop->setText(QDir::toNativeSeparators(QFileInfo(rutas.first()).absoluteFilePath()));
    // Same as pressing the import button, including storing it as the last option; the frame has
    // to be prepared before the file is examined.
    BotonClic(1);
    if (clsImportar(*this).ValidaArchivo(lblDragDrop->text()))
        cmdArchivo->setEnabled(false);
}

// Runs at each change of the text, so typing "12" looks up "1" and then "12".
void frmInicial::BuscaCliente()
{
    // Hidden first, so that the name found for an earlier key does not stay beside a new one. An
    // empty key, or one without a match and without an error, leaves it hidden.
    lblNombreCte->hide();
    const QString clave = txtCliente->text().trimmed();
    if (clave.isEmpty())
        return;
    if (!cnnBdD.isOpen()) {
        lblNombreCte->setText(BasesDD::SinConexion());
        lblNombreCte->show();
        return;
    }
    BasesDD &bases = Modulo::Objetos().BasesDD;
    ConjuntoDatos rs;
    // The key is passed as a value for the question mark and is not made part of the query text. A
    // false result covers both no match and failure; the error text tells them apart.
    if (bases.AbrirTabla(rs, cnnBdD, QStringLiteral("clientes where Clave=?"), {clave}, QStringLiteral("Nombre"))) {
        lblNombreCte->setText(rs.Valor(0).toString());
        lblNombreCte->show();
    } else if (!bases.Error().isEmpty()) {
        lblNombreCte->setText(bases.Error());
        lblNombreCte->show();
    }
    BasesDD::CierraTabla(rs);
}

// Shared by the double click and the key signal of the grid. Neither needs to pass a row, since
// the current one is read from the grid at this moment.
void frmInicial::MarcaRenglon()
{
    clsExportar(*this).MarcarDesmarcar(mfgVentas->Row());
}

// Reached by a double click on lblMuestra. Nothing is touched until the user has confirmed and the
// connection is known to be open.
void frmInicial::Mantenimiento()
{
    const QString titulo = QStringLiteral("Borrar");
    if (!Modulo::Confirma(QStringLiteral("¿Borro to'o?"), titulo, true))
        return;
    if (!cnnBdD.isOpen()) {
        Modulo::MuestraMensaje(BasesDD::SinConexion(), 16, titulo);
        return;
    }
    BasesDD &bases = Modulo::Objetos().BasesDD;
    const QStringList comandos = {QStringLiteral("Truncate table datos3.facturas"),
                                  QStringLiteral("Truncate table datos3.facturasdetalle"),
                                  QStringLiteral("Truncate table datos3.remisiones"),
                                  QStringLiteral("Truncate table datos3.remisionesdetalle")};
    // Stops at the first command that fails and names it. If the second one fails, the first has
    // already run and the last two are not attempted.
    for (const QString &comando : comandos) {
        if (!bases.Ejecuta(cnnBdD, comando)) {
            Modulo::MuestraMensaje(QStringLiteral("No se completó el borrado: falló \"%1\".\r%2").arg(comando, bases.Error()),
                                   16, titulo);
            return;
        }
    }
    MsgBoxSkn::MuestraSistema(this, QStringLiteral("Pos ya"), 0, QCoreApplication::applicationName());
}

// Created on first need, whether for the text or only for the logo menu. Building it does not read
// the text file; that waits until Muestra.
frmDescripcion *frmInicial::Descripcion()
{
    if (!m_descripcion)
        m_descripcion = new frmDescripcion;
    return m_descripcion;
}

void frmInicial::MuestraDescripcion()
{
    Descripcion()->Muestra();
}

void frmInicial::MenuLogo()
{
    // The menu belongs to the description window, which therefore has to exist even if it is not
    // visible. popup returns at once, and the chosen action arrives later by its signal.
    Descripcion()->mnUno->popup(QCursor::pos());
}

void frmInicial::closeEvent(QCloseEvent *evento)
{
    // Spontaneous means the request came from outside the program. The close image, Alt+F4 and the
    // exit button call close() from within, so they go on to the question or the unloading below.
    if (evento->spontaneous()) {
        // The taskbar's or the window system's close only puts the program aside.
        evento->ignore();
        showMinimized();
        return;
    }
    // Refusing leaves the window and the connection as they were, because Descarga comes only
    // after acceptance.
    if (bConfirmarSalida && !Modulo::Confirma(QStringLiteral("¿Desea cerrar este programa?"), QStringLiteral("Finalizar"), true)) {
        evento->ignore();
        return;
    }
    evento->accept();
    Descarga();
}

void frmInicial::Descarga()
{
    // Both closeEvent and the destructor come through here; the second call finds the flag set and
    // does nothing.
    if (m_descargado)
        return;
    m_descargado = true;
    BasesDD::CierraBdD(cnnBdD);
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    // Closes the program's other windows, recognised by the "frm" at the start of their object
    // names, so a window with another name is left open. Going through close() lets frmDescripcion
    // save its position. This window is excluded, as it would enter its own closeEvent again.
    for (QWidget *ventana : ventanas)
        if (ventana != this && ventana->objectName().startsWith(QLatin1String("frm")))
            ventana->close();
}

void frmInicial::mouseDoubleClickEvent(QMouseEvent *evento)
{
    // Only the window's own background: labels, frames and the drop zone pass their
    // double clicks up, and those are no request to edit the configuration.
    if (evento->button() == Qt::LeftButton && !childAt(evento->position().toPoint()))
        Modulo::AbreIni();
    QWidget::mouseDoubleClickEvent(evento);
}

void frmInicial::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::LeftButton)
        EmpiezaArrastre(evento);
    QWidget::mousePressEvent(evento);
}

void frmInicial::mouseMoveEvent(QMouseEvent *evento)
{
    Arrastra(evento);
    QWidget::mouseMoveEvent(evento);
}

bool frmInicial::FiltraBarraReducida(QMouseEvent *raton, QEvent::Type tipo)
{
    // The reduced bar moves where it is dragged; only a click without a drag restores.
    switch (tipo) {
    case QEvent::MouseButtonPress:
        // The press is noted but passed on, so the button still goes down and a plain click works
        // as usual.
        if (raton->button() == Qt::LeftButton) {
            EmpiezaArrastre(raton);
            m_inicioArrastre = raton->globalPosition().toPoint();
            m_barraArrastrada = false;
        }
        return false;
    case QEvent::MouseMove:
        if (!(raton->buttons() & Qt::LeftButton))
            return false;
        // Small tremors remain a click: with a drag distance of 10, a move of 3 across and 4 down
        // counts 7 and is ignored. Once the limit is passed it is not tested again, so the bar can
        // also be dragged back near its start.
        if (!m_barraArrastrada
            && (raton->globalPosition().toPoint() - m_inicioArrastre).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_barraArrastrada = true;
        Arrastra(raton);
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_barraArrastrada)
            return false;
        // The button does not see this release, which is what prevents the click, so its pressed
        // look has to be undone by hand.
        m_barraArrastrada = false;
        RestaurarForma->setDown(false);
        return true;
    default:
        return false;
    }
}

// Keeps the distance from the window's corner to the pointer. With the window at 400, 250 and the
// pointer at 500, 300 the anchor is 100, 50; when the pointer reaches 520, 310, Arrastra moves the
// window to 420, 260.
void frmInicial::EmpiezaArrastre(const QMouseEvent *evento)
{
    m_ancla = evento->globalPosition().toPoint() - frameGeometry().topLeft();
    m_movimientoSistema = false;
}

void frmInicial::Arrastra(QMouseEvent *evento)
{
    const int boton = (evento->buttons() & Qt::LeftButton) ? 1 : 0;
    if (boton != 1 || m_movimientoSistema)
        return;
    // A true result means the move is being handled there, and moving the window here as well
    // would compete with it. The flag holds until the next press clears it.
    if (Modulo::ArrastraVentana(boton, this)) {
        m_movimientoSistema = true;
        return;
    }
    move(evento->globalPosition().toPoint() - m_ancla);
}

void frmInicial::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    // The whole rectangle is filled because Qt does not erase it beforehand, and the skin goes on
    // top, so the order cannot be swapped.
    pintor.fillRect(rect(), Apariencia::Fondo());
    Efectos::DibujaSkin(pintor, this);
}

bool frmInicial::eventFilter(QObject *objeto, QEvent *evento)
{
    // While a long operation has the window disabled, no key or click starts anything.
    if (!isEnabled())
        return QWidget::eventFilter(objeto, evento);
    // Returning true ends the event here and its target never sees it. Being on the application,
    // the filter also gets events of other windows and of objects that are not widgets, so both
    // helpers must check the object before acting.
    if (FiltraTeclado(objeto, evento) || FiltraCromo(objeto, evento))
        return true;
    return QWidget::eventFilter(objeto, evento);
}

bool frmInicial::FiltraTeclado(QObject *objeto, QEvent *evento)
{
    const QEvent::Type tipo = evento->type();
    // m_reenviando lets a key that was replaced further down go straight to its box, without being
    // filtered a second time.
    if (tipo == QEvent::KeyPress && !m_reenviando) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        auto *control = qobject_cast<QWidget *>(objeto);
        // Keys meant for another window, such as the description or a message box, are left alone.
        if (!control || control->window() != this)
            return false;
        // Key preview: F1 alone shows the description; Alt+F4 closes like the close image.
        if (objeto == QApplication::focusObject() || objeto == this) {
            if (tecla->key() == Qt::Key_F1 && tecla->modifiers() == Qt::NoModifier) {
                MuestraDescripcion();
                return true;
            }
            if (tecla->key() == Qt::Key_F4 && tecla->modifiers() == Qt::AltModifier) {
                close();
                return true;
            }
        }
        // Enter presses the button that has the focus; moving on is for the entry boxes.
        if (auto *boton = qobject_cast<QPushButton *>(objeto);
            boton && (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && boton->isEnabled()) {
            boton->click();
            return true;
        }
        const bool esFecha = objeto == mskFecha[0] || objeto == mskFecha[1];
        const bool esCliente = objeto == txtCliente;
        const bool esTipo = objeto == chkTipo[0] || objeto == chkTipo[1];
        if (!esFecha && !esCliente && !esTipo)
            return false;
        // Check boxes skip this step, so keys that would move the focus from an entry box keep
        // their usual effect on them.
        if (!esTipo) {
            int codigo = tecla->key();
            const libRQCM::Accion accion = libRQCM::Teclas(codigo);
            if (accion != libRQCM::Accion::Ninguna) {
                focusNextPrevChild(accion == libRQCM::Accion::Siguiente);
                return true;
            }
        }
        // Keys that produce no character, such as Shift, go on to the control untouched.
        if (tecla->text().isEmpty())
            return false;
        QChar caracter = tecla->text().at(0);
        const QChar original = caracter;
        // Enter may alter caracter, and there are four outcomes: an action moves the focus, a null
        // character is swallowed, a changed one is sent in place of the original, and an unchanged
        // one goes on normally. If "a" came back as "A", the box would receive only "A".
        const libRQCM::Accion accion =
            libRQCM::Enter(caracter, esFecha ? QStringLiteral("9") : esCliente ? QStringLiteral("!") : QString());
        if (accion != libRQCM::Accion::Ninguna) {
            focusNextPrevChild(accion == libRQCM::Accion::Siguiente);
            return true;
        }
        if (caracter.isNull())
            return true;
        if (caracter != original) {
            QKeyEvent cambiada(QEvent::KeyPress, tecla->key(), tecla->modifiers(), QString(caracter));
            m_reenviando = true;
            // sendEvent delivers before it returns, so the event can live on the stack and the
            // flag covers exactly this delivery.
            QCoreApplication::sendEvent(objeto, &cambiada);
            m_reenviando = false;
            return true;
        }
        return false;
    }
    if (tipo == QEvent::FocusIn) {
        if (objeto == txtCliente || objeto == mskFecha[0] || objeto == mskFecha[1]) {
            // Resalta: the whole text selected, also after the click that gave the focus.
            auto *caja = static_cast<QLineEdit *>(objeto);
            // Delayed until the event loop runs again, because the mouse press handled after the
            // focus change would place the cursor and undo the selection.
            QTimer::singleShot(0, caja, &QLineEdit::selectAll);
            return false;
        }
        for (int i = 0; i < 3; ++i)
            if (objeto == cmdBoton[i])
                ZonaSoltarSegunBoton(i);
        return false;
    }
    if (tipo == QEvent::MouseButtonDblClick && objeto == lblMuestra) {
        Mantenimiento();
        return true;
    }
    return false;
}

bool frmInicial::FiltraCromo(QObject *objeto, QEvent *evento)
{
    if (!objeto || (objeto != MinimizarVentana && objeto != CerrarVentana && objeto != imgLogoVentana
                    && objeto != RestaurarForma))
        return false;
    // All kinds of event on the bar pass through this cast. It is valid only because
    // FiltraBarraReducida reads the mouse data in its mouse cases alone; a case for another kind
    // of event must not use raton.
    if (objeto == RestaurarForma)
        return FiltraBarraReducida(static_cast<QMouseEvent *>(evento), evento->type());
    if (evento->type() != QEvent::MouseButtonRelease)
        return false;
    auto *raton = static_cast<QMouseEvent *>(evento);
    auto *imagen = static_cast<QWidget *>(objeto);
    // The image keeps receiving the mouse while the button is held, so a release may fall outside
    // it, for example at x = -5. Sliding off before letting go thus cancels the action.
    if (raton->button() != Qt::LeftButton || !imagen->rect().contains(raton->position().toPoint()))
        return false;
    if (objeto == MinimizarVentana)
        Modulo::ReduceVentana(this, RestaurarForma);
    else if (objeto == CerrarVentana)
        close();
    else
        MenuLogo();
    return true;
}
