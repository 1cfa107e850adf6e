/*
 * Gathers the distinct customer keys of the stored sales, asks the database for them slice by
 * slice, and hands back those it did not find, in the order of their first sale.
 */
#include "ClientesPorCrear.h"

#include "EsquemaTabla.h"
#include "FallasServidor.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {
constexpr qsizetype kClavesPorConsulta = 500;

// The form keys are compared in: "C1  " and "c1" both give "c1". Leading blanks stay, so " c1" is
// another key.
QString Forma(const QString &clave)
{
    QString forma = clave.toCaseFolded();
    while (forma.endsWith(QLatin1Char(' ')))
        forma.chop(1);
    return forma;
}
} // namespace

bool ClientesPorCrear(const QSqlDatabase &cnn, const VentasLeidas &ventas, QStringList *nuevos, QString *error)
{
    nuevos->clear();
    QStringList claves;
    QSet<QString> vistas;
    for (const VentaLeida &venta : ventas) {
        // A refused sale needs no customer, and a blank key is not looked up.
        if (venta.nuevoId == 0 || venta.cliente.trimmed().isEmpty())
            continue;
        const QString forma = Forma(venta.cliente);
        if (!vistas.contains(forma)) {
            vistas.insert(forma);
            claves << venta.cliente;
        }
    }
    QSet<QString> existentes;
    for (qsizetype inicio = 0; inicio < claves.size(); inicio += kClavesPorConsulta) {
        const QStringList tramo = claves.mid(inicio, kClavesPorConsulta);
        QSqlQuery consulta(cnn);
        consulta.setForwardOnly(true);
        consulta.prepare(QStringLiteral("SELECT Clave FROM clientes WHERE Clave IN (%1)").arg(EsquemaTabla::Marcas(tramo.size())));
        for (const QString &clave : tramo)
            consulta.addBindValue(clave);
        if (!consulta.exec()) {
            *error = QStringLiteral("No se pudieron leer los clientes: %1").arg(MotivoFalla(consulta.lastError()));
            return false;
        }
        // The table may answer with another spelling than the one asked, so its answers are folded
        // before they are compared.
        while (consulta.next())
            existentes.insert(Forma(consulta.value(0).toString()));
    }
    for (const QString &clave : std::as_const(claves))
        if (!existentes.contains(Forma(clave)))
            *nuevos << clave;
    return true;
}
