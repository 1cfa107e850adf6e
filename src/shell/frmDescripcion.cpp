/*
 * Shows a read-only text window with a small menu above it. The constructor builds everything and
 * restores the saved placement but leaves the window hidden; Muestra reads the text on its first
 * call and then brings the window forward. Closing saves the placement and destroys the object, so
 * a later showing needs a new object, which reads the file afresh.
 */
#include "frmDescripcion.h"

#include "Apariencia.h"
#include "Cp1252.h"
#include "Modulo.h"
#include "MsgBoxSkn.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {
// The description is ours and UTF-8; an older file saved in the Windows set still reads.
QString LeeTexto(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = archivo.readAll();
    // A file written in the Windows set with an ó holds the single byte F3, which before a plain
    // letter is not valid UTF-8. That one error makes the whole file be decoded again from the
    // same bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(bytes);
    return utf8.hasError() ? Cp1252::Decodifica(bytes) : texto;
}
} // namespace

frmDescripcion::frmDescripcion(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDescripcion"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Descripción del programa"));
    setFont(Apariencia::Fuente(9.75));

    mnUno = new QMenu(QStringLiteral("Uno"), this);
    mnUno->setObjectName(QStringLiteral("mnUno"));
    mnDescrip = mnUno->addAction(QStringLiteral("Descripción del programa"));
    mnDescrip->setObjectName(QStringLiteral("mnDescrip"));
    mnEditINI = mnUno->addAction(QStringLiteral("Editar archivo INI de configuración"));
    mnEditINI->setObjectName(QStringLiteral("mnEditINI"));
    connect(mnDescrip, &QAction::triggered, this, &frmDescripcion::Muestra);
    connect(mnEditINI, &QAction::triggered, this, &Modulo::AbreIni);

    auto *barra = new QMenuBar(this);
    barra->addMenu(mnUno);

    rtbTexto = new QPlainTextEdit(this);
    rtbTexto->setObjectName(QStringLiteral("rtbTexto"));
    rtbTexto->setReadOnly(true);
    rtbTexto->setFrameShape(QFrame::NoFrame);
    rtbTexto->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #fffaf3; color: #3a1d08; padding: 8px; }"));

    // The text follows the window's size; a layout never gives it a negative size.
    auto *disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->setMenuBar(barra);
    disposicion->addWidget(rtbTexto);

    resize(Twips::APixeles(9180), Twips::APixeles(6330));
    // Comes after resize, so that a saved size replaces the designed one.
    Modulo::CargaPosicion(this, true);
}

void frmDescripcion::Muestra()
{
    if (bPrimeraVez) {
        bPrimeraVez = false;
        const QString &archivo = Modulo::stArchivoTxt();
        if (!DeArchivos::HayArchivo(archivo)) {
            MsgBoxSkn::MuestraSistema(this, QStringLiteral("No existe el archivo de ayuda"), 16, QStringLiteral("Error"));
            // Also runs closeEvent, and with WA_DeleteOnClose the object is destroyed once control
            // is back in the event loop, so a caller must not go on using it.
            close();
            return;
        }
        rtbTexto->setPlainText(LeeTexto(archivo));
    }
    show();
    raise();
    activateWindow();
}

void frmDescripcion::closeEvent(QCloseEvent *evento)
{
    Modulo::GuardaPosicion(this, true);
    evento->accept();
}
