#pragma once
// A program folder of its own for each test: the INI and description files, a host
// folder with its settings store pointing at the test server, and a private key.
#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

class frmInicial;

// The windows of class T on screen (the lists shown after an export or an import).
template<typename T>
QList<T *> VentanasVisibles()
{
    QList<T *> ventanas;
    for (QWidget *ventana : QApplication::topLevelWidgets())
        if (auto *buscada = qobject_cast<T *>(ventana); buscada && buscada->isVisible())
            ventanas << buscada;
    return ventanas;
}

class ProgramaDePrueba
{
public:
    // `base` is the database the INI names; `ultimaOpcion` empty leaves the key out.
    explicit ProgramaDePrueba(const QString &base, const QString &ultimaOpcion = QStringLiteral("0"));
    ~ProgramaDePrueba();

    QString Carpeta() const { return m_carpeta.path(); }
    QString CarpetaHost() const;
    QString Ini() const;
    QString Txt() const;
    QString Almacen() const;   // the host's settings store

    QString LeeIni(const QString &seccion, const QString &clave) const;
    void EscribeIni(const QString &seccion, const QString &clave, const QString &valor) const;
    // Stores a value of the host's settings store, encrypted when `cifrado`.
    void GuardaEnAlmacen(const QString &nombre, const QString &valor, bool cifrado) const;
    void EscribeDescripcion(const QString &texto) const;

    // The desktop's opener is replaced by one that writes down what it is asked to open
    // (where the opener is xdg-open); what it was asked, as local paths.
    static bool HayAbridorDePrueba();
    QStringList Abiertos() const;
    // From now on the opener fails as xdg-open does when no program takes the file.
    void AbridorSinPrograma() const;

    // Shows the window and waits until it is on screen and active (first activation done).
    static bool MuestraActiva(QWidget &ventana);
    // A new main window, shown, connected and in the frame of menu button `boton`
    // (0 export, 1 import), with no box answer or file name left from earlier.
    static bool AbreEnMarco(std::unique_ptr<frmInicial> &ventana, int boton);

private:
    QByteArray m_pathOriginal;
    QTemporaryDir m_carpeta;
};
