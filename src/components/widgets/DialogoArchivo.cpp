/*
 * Runs Qt's file dialogs behind two calls and translates bar-separated filters to Qt's form. Abrir
 * and Guardar first ask DePrueba for a queued name and build a dialog with Crea only when the
 * queue is empty; Elegido runs it and reduces the outcome to one path or empty text. The queue and
 * its record sit in one static Prueba, shared by the whole process and not locked.
 */
#include "DialogoArchivo.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QStringList>

namespace {

struct Prueba
{
    QList<QString> nombres;
    QList<DialogoArchivo::Registro> registros;
};
Prueba &EstadoPrueba()
{
    static Prueba prueba;
    return prueba;
}

// "Descripción (*.qrx)|*.qrx|Todos|*.*" → "Descripción (*.qrx);;Todos (*.*)".
QString FiltroQt(const QString &filtro)
{
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList salida;
    // Parts go in pairs, description then patterns; a last part without a partner is dropped.
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        const QString descripcion = partes.at(i).trimmed();
        // Qt separates patterns with spaces, so "*.qrx;*.txt" becomes "*.qrx *.txt".
        const QString patrones = QString(partes.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        salida << (descripcion.contains(QLatin1Char('(')) ? descripcion
                                                          : descripcion + QStringLiteral(" (") + patrones + QLatin1Char(')'));
    }
    // A filter with no bar goes to Qt as it stands.
    if (salida.isEmpty() && !filtro.trimmed().isEmpty())
        salida << filtro.trimmed();
    return salida.join(QStringLiteral(";;"));
}

// A name typed without an extension gets the first one of the filter ("*.qrx").
QString ConExtension(const QString &nombre, const QString &filtro)
{
    // The suffix is what follows the last dot, so "datos.v2" counts as having one. The empty text
    // of a cancelled dialog must stay empty.
    if (nombre.isEmpty() || !QFileInfo(nombre).suffix().isEmpty())
        return nombre;
    // From "Datos (*.qrx)|*.qrx;*.txt" this takes "*.qrx", and "datos" ends as "datos.qrx".
    const QString patron = filtro.section(QLatin1Char('|'), 1, 1).section(QLatin1Char(';'), 0, 0).trimmed();
    if (!patron.startsWith(QLatin1String("*.")) || patron == QLatin1String("*.*"))
        return nombre;
    return nombre + patron.mid(1);
}

QString Elegido(QFileDialog &dialogo)
{
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    return dialogo.selectedFiles().constFirst();
}

bool DePrueba(const QString &titulo, const QString &filtro, bool guardar, QString *nombre)
{
    Prueba &prueba = EstadoPrueba();
    // The result tells whether a name was queued, since an empty name is a valid entry that means
    // cancelled.
    if (prueba.nombres.isEmpty())
        return false;
    prueba.registros.append({titulo, filtro, guardar});
    *nombre = prueba.nombres.takeFirst();
    return true;
}

} // namespace

std::unique_ptr<QFileDialog> DialogoArchivo::Crea(QWidget *dueno, const QString &titulo, const QString &filtro,
                                                  bool guardar)
{
    auto dialogo = std::make_unique<QFileDialog>(dueno, titulo, QString(), FiltroQt(filtro));
    dialogo->setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo->setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo->setOption(QFileDialog::DontConfirmOverwrite, guardar);
    // Where Qt draws the dialog itself, the size, type and date columns take their whole
    // titles and values; the name takes the rest.
    for (QTreeView *lista : dialogo->findChildren<QTreeView *>()) {
        QHeaderView *titulos = lista->header();
        titulos->setStretchLastSection(false);
        titulos->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Must follow the call above, which sets the mode of every column, the name in column 0
        // included.
        titulos->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return dialogo;
}

QString DialogoArchivo::Abrir(QWidget *dueno, const QString &titulo, const QString &filtro)
{
    QString nombre;
    if (DePrueba(titulo, filtro, false, &nombre))
        return nombre;
    // The temporary dialog lives until Elegido has returned its copy of the path.
    return Elegido(*Crea(dueno, titulo, filtro, false));
}

QString DialogoArchivo::Guardar(QWidget *dueno, const QString &titulo, const QString &filtro)
{
    QString nombre;
    if (!DePrueba(titulo, filtro, true, &nombre))
        nombre = Elegido(*Crea(dueno, titulo, filtro, true));
    return ConExtension(nombre, filtro);
}

void DialogoArchivo::ProximoNombre(const QString &ruta) { EstadoPrueba().nombres.append(ruta); }

QList<DialogoArchivo::Registro> DialogoArchivo::Registrados() { return EstadoPrueba().registros; }

void DialogoArchivo::Limpia() { EstadoPrueba() = Prueba(); }
