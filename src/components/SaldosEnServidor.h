#pragma once
// Running balances of the account statement worked out by the server itself:
// one statement walks every customer's movements in order of "Fecha" then "ID"
// and writes the balances that changed, and one more gives each customer's last
// balance. Nothing of the rows travels to the program, and the server adds up
// decimals exactly, so the balances are those the walk on this side would write.
// Only where the four amounts are decimal columns: text or floating amounts are
// walked on this side, which knows how to refuse what is not a number.
#include "EsquemaTabla.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariantList>

namespace SaldosEnServidor {

bool Admite(const EsquemaTabla &edoCta);

// inicios: each customer's first movement to bring up to date (its ID), one per
// customer. finales receives Clave and Saldo of every customer after its last
// movement, in the order of the keys as the table compares them.
bool Recalcula(const QSqlDatabase &cnn, const EsquemaTabla &edoCta, const QList<qint32> &inicios,
               QList<QVariantList> *finales, QString *error);

} // namespace SaldosEnServidor
