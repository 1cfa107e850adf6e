#include "DialogoArchivo.h"

#include <QFileDialog>
#include <QFileInfo>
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
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        const QString descripcion = partes.at(i).trimmed();
        const QString patrones = QString(partes.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        salida << (descripcion.contains(QLatin1Char('(')) ? descripcion
                                                          : descripcion + QStringLiteral(" (") + patrones + QLatin1Char(')'));
    }
    if (salida.isEmpty() && !filtro.trimmed().isEmpty())
        salida << filtro.trimmed();
    return salida.join(QStringLiteral(";;"));
}

// A name typed without an extension gets the first one of the filter ("*.qrx").
QString ConExtension(const QString &nombre, const QString &filtro)
{
    if (nombre.isEmpty() || !QFileInfo(nombre).suffix().isEmpty())
        return nombre;
    const QString patron = filtro.section(QLatin1Char('|'), 1, 1).section(QLatin1Char(';'), 0, 0).trimmed();
    if (!patron.startsWith(QLatin1String("*.")) || patron == QLatin1String("*.*"))
        return nombre;
    return nombre + patron.mid(1);
}

bool DePrueba(const QString &titulo, const QString &filtro, bool guardar, QString *nombre)
{
    Prueba &prueba = EstadoPrueba();
    if (prueba.nombres.isEmpty())
        return false;
    prueba.registros.append({titulo, filtro, guardar});
    *nombre = prueba.nombres.takeFirst();
    return true;
}

} // namespace

QString DialogoArchivo::Abrir(QWidget *dueno, const QString &titulo, const QString &filtro)
{
    QString nombre;
    if (DePrueba(titulo, filtro, false, &nombre))
        return nombre;
    return QFileDialog::getOpenFileName(dueno, titulo, QString(), FiltroQt(filtro));
}

QString DialogoArchivo::Guardar(QWidget *dueno, const QString &titulo, const QString &filtro)
{
    QString nombre;
    if (!DePrueba(titulo, filtro, true, &nombre))
        nombre = QFileDialog::getSaveFileName(dueno, titulo, QString(), FiltroQt(filtro), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    return ConExtension(nombre, filtro);
}

void DialogoArchivo::ProximoNombre(const QString &ruta) { EstadoPrueba().nombres.append(ruta); }

QList<DialogoArchivo::Registro> DialogoArchivo::Registrados() { return EstadoPrueba().registros; }

void DialogoArchivo::Limpia() { EstadoPrueba() = Prueba(); }
