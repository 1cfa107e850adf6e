#pragma once
// The main window: main menu, export frame, import frame, drop zone and chrome.
#include "DatosInforme.h"
#include "EtiquetaSoltar.h"

#include <QPointer>
#include <QEvent>
#include <QSqlDatabase>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class RejaFlex;
class frmDescripcion;

class frmInicial : public QWidget
{
    Q_OBJECT
public:
    // Loads the window: paths (Modulo::stArchivoIni()/stArchivoTxt() when already set),
    // configuration, caption, date boxes and grids. The first show adds the chrome and
    // the skin, shows the main menu and opens the connection.
    explicit frmInicial(QWidget *parent = nullptr);
    ~frmInicial() override;

    // False when the configuration was incomplete: the program must end at once.
    bool Cargado() const { return m_cargado; }

    // The one database connection (opened at first activation) and the amount format.
    QSqlDatabase cnnBdD;
    QString FormatoPesos;

    // Main menu
    QPushButton *cmdBoton[3] = {};
    QLabel *lblMuestra = nullptr;
    EtiquetaSoltar *lblDragDrop = nullptr;
    QPushButton *cmdRegresar = nullptr;
    // "Guardar informe": (0) in the main menu for the last export or import, (1) in the
    // import frame once its run is done.
    QPushButton *cmdInforme[2] = {};

    // Export frame, frmMarco[0]
    QGroupBox *frmMarco[2] = {};
    QLabel *lblEtiqueta = nullptr;
    QLineEdit *mskFecha[2] = {};
    QLabel *Label1 = nullptr;
    QCheckBox *chkTipo[2] = {};
    QLabel *Label2 = nullptr;
    QLineEdit *txtCliente = nullptr;
    QLabel *lblNombreCte = nullptr;
    QPushButton *cmdBuscarVtas = nullptr;
    RejaFlex *mfgVentas = nullptr;
    QPushButton *cmdMarcar[2] = {};
    QLabel *lblCiclo = nullptr;
    QProgressBar *barCiclo = nullptr;      // beside lblCiclo while the file is written
    QLabel *Label3 = nullptr;
    QPushButton *cmdProceder = nullptr;

    // Import frame, frmMarco[1]
    QPushButton *cmdArchivo = nullptr;
    QPushButton *cmdRevisar = nullptr;     // "Revisar sin importar": the trial run
    QPushButton *cmdImportar = nullptr;    // after a trial run, the import of the same file (path in its tag)
    QLabel *Label4 = nullptr;
    EtiquetaSoltar *lblArchivo = nullptr;
    QLabel *Label6 = nullptr;
    QProgressBar *barEstado = nullptr;     // beside Label6 during an import run
    QLabel *Label5 = nullptr;
    RejaFlex *mfgLista = nullptr;

    // Chrome added at first activation
    QLabel *MinimizarVentana = nullptr;
    QLabel *CerrarVentana = nullptr;
    QPushButton *RestaurarForma = nullptr;
    QLabel *imgLogoVentana = nullptr;

    // Back to the main menu, the focus on the last option chosen.
    void MuestraMenu();

    // The report of the last export or import, where it ran filled in; "Guardar informe"
    // writes it.
    void FijaInforme(DatosInforme datos, const QString &stArchivo);
    // The last run left no report: "Guardar informe" tells why.
    void SinInforme(const QString &motivo);
    void GuardaInforme();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void mouseDoubleClickEvent(QMouseEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void CreaControles();
    void OrdenTabulacion();
    void ConectaEventos();
    bool Carga();
    void PrimeraActivacion();
    void CreaCromo();
    void Descarga();

    void BotonClic(int i);
    void ZonaSoltarSegunBoton(int i);
    void SueltaArchivos(const QStringList &rutas);
    void BuscaCliente();
    void MarcaRenglon();
    void Mantenimiento();
    frmDescripcion *Descripcion();
    void MuestraDescripcion();
    void MenuLogo();

    bool FiltraTeclado(QObject *objeto, QEvent *evento);
    bool FiltraCromo(QObject *objeto, QEvent *evento);
    bool FiltraBarraReducida(QMouseEvent *raton, QEvent::Type tipo);
    void EmpiezaArrastre(const QMouseEvent *evento);
    void Arrastra(QMouseEvent *evento);

    bool m_cargado = false;
    QString m_errorCredenciales;        // credentials that did not decrypt: asked for before any connection
    bool m_descargado = false;
    bool bPrimeraVez = true;
    bool bConfirmarSalida = true;
    bool m_reenviando = false;          // a key the filter changed is being delivered
    bool m_movimientoSistema = false;   // the window system moves the window for this press
    QPoint m_ancla;                     // mouse position in the window when the drag began
    QPoint m_inicioArrastre;            // screen position of the press on the reduced bar
    bool m_barraArrastrada = false;     // that press has moved the bar
    QPointer<frmDescripcion> m_descripcion;
    std::optional<DatosInforme> m_informe;
    QString m_sinInforme;               // why the last run has no report
};
