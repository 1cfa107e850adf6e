#pragma once
// Sale rows written straight into a test database, as the record loop stores them.
#include "SoportePruebas.h"

#include <QString>
#include <QVariantMap>

namespace VentasDePrueba {

// A header with a few plain values in `tabla` ("facturas", "remisiones" or a table
// of another layout): series "A", number 1, customer "C1", 2013-10-08, Subtotal 100,
// IVA 16, ImpuestoAd 0. `columnas` overrides or adds; a null QVariant stores NULL.
// Its "Id".
qint32 Inserta(const BaseDePrueba &db, const QString &tabla, const QVariantMap &columnas = {});
// The same with everything posting reads: number 15, 2013-03-01 09:05:00, name and
// telephone, currency 1, user "ANA", credit in one payment due 2013-03-31.
qint32 InsertaContabilizable(const BaseDePrueba &db, const QString &tabla, const QVariantMap &columnas = {});
// A detail row of sale `id`; `columnas` overrides or adds.
void InsertaPartida(const BaseDePrueba &db, const QString &tablaDetalle, qint32 id, int partida,
                    const QVariantMap &columnas = {});

} // namespace VentasDePrueba
