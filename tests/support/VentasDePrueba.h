#pragma once
// Sale headers written straight into a test database, as the record loop stores them.
#include "SoportePruebas.h"

#include <QString>
#include <QVariantMap>

namespace VentasDePrueba {

// Inserts a header into `tabla` ("facturas" or "remisiones") and gives its Id.
// Defaults: series "A", number 15, customer "C1", 2013-03-01 09:05:00, Subtotal 100,
// IVA 16, ImpuestoAd 0, currency 1, user "ANA", credit in one payment due 2013-03-31.
// `cambios` overrides columns by name; a null QVariant stores NULL.
qint32 Inserta(const BaseDePrueba &db, const QString &tabla, const QVariantMap &cambios = {});

} // namespace VentasDePrueba
