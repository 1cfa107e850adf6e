/*
 * Accepts drags that carry local files and turns a drop into one signal with their paths. Enter,
 * move and drop all ask TraeArchivos, so the cursor shown during the drag agrees with what the
 * drop does.
 */
#include "EtiquetaSoltar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

EtiquetaSoltar::EtiquetaSoltar(QWidget *parent)
    : EtiquetaTexto(parent)
{
    setAcceptDrops(true);
}

bool EtiquetaSoltar::TraeArchivos(const QMimeData *datos)
{
    if (!datos || !datos->hasUrls())
        return false;
    for (const QUrl &url : datos->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

// Entering is the first move of the drag: the same answer.
void EtiquetaSoltar::dragEnterEvent(QDragEnterEvent *evento)
{
    dragMoveEvent(evento);
}

void EtiquetaSoltar::dragMoveEvent(QDragMoveEvent *evento)
{
    if (TraeArchivos(evento->mimeData())) {
        // Forced to copy, because a source that is told "move" may delete its files afterwards.
        evento->setDropAction(Qt::CopyAction);
        evento->accept();
    } else {
        evento->ignore();
    }
}

void EtiquetaSoltar::dropEvent(QDropEvent *evento)
{
    if (!TraeArchivos(evento->mimeData())) {
        evento->ignore();
        return;
    }
    QStringList rutas;
    // Other links are left out: two files and one web address give two paths.
    for (const QUrl &url : evento->mimeData()->urls())
        if (url.isLocalFile())
            rutas << url.toLocalFile();
    evento->setDropAction(Qt::CopyAction);
    evento->accept();
    Q_EMIT ArchivosSoltados(rutas);
}
