#pragma once
// A label that takes files dropped on it; a drag without a file list is refused.
#include "EtiquetaTexto.h"

#include <QStringList>

class QMimeData;

class EtiquetaSoltar : public EtiquetaTexto
{
    Q_OBJECT
public:
    explicit EtiquetaSoltar(QWidget *parent = nullptr);

    // True when the dragged data carries at least one local file.
    static bool TraeArchivos(const QMimeData *datos);

Q_SIGNALS:
    void ArchivosSoltados(const QStringList &rutas);

protected:
    void dragEnterEvent(QDragEnterEvent *evento) override;
    void dragMoveEvent(QDragMoveEvent *evento) override;
    void dropEvent(QDropEvent *evento) override;
};
