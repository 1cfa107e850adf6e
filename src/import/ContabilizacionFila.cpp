/*
 * Refuses a row with omitted values, joining every omission and its reason into one message, and
 * otherwise stores it and passes on the set's own error.
 */
#include "ContabilizacionFila.h"

#include "ConjuntoDatos.h"

#include <QStringList>

bool GuardaFilaCompleta(ConjuntoDatos &rs, const QString &que, QString *error)
{
    // Checked before Guarda(), so an incomplete row never gets that far.
    if (!rs.Omisiones().isEmpty()) {
        QStringList motivos;
        for (const Omision &omision : rs.Omisiones())
            motivos << QStringLiteral("%1 = \"%2\": %3").arg(omision.columna, omision.valor, omision.motivo);
        *error = QStringLiteral("No se pudo guardar %1 en %2: %3.").arg(que, rs.Tabla(), motivos.join(QStringLiteral("; ")));
        return false;
    }
    if (!rs.Guarda()) {
        *error = QStringLiteral("No se pudo guardar %1 en %2: %3").arg(que, rs.Tabla(), rs.Error());
        return false;
    }
    return true;
}
