#pragma once
// Movement folios taken for the sales while their headers are stored, so that each
// header goes in with the "FolioPago" and "Saldo" its posting gives it and needs no
// second write. Folios are taken in the order of the list, for the sales from the
// first one on until one whose posting cannot be foreseen from its stored values;
// the posting pass gives each of those its folio and takes new ones only for the
// sales after them, so the numbers follow the order of the list as before. A header
// whose values turn out otherwise is written again by the posting, as before.
#include "Movimientos.h"

#include <QList>
#include <QSqlDatabase>
#include <optional>

class ReservaFolios
{
public:
    // The counters' connection, shared with the posting pass.
    Movimientos &Contadores() { return m_contadores; }

    // Whether folios are still taken: false from the first sale that cannot have one.
    bool Activa() const { return m_activa; }
    void Detiene() { m_activa = false; }

    // The next folios, one for each sale at those places of the list (in order).
    // Empty (and reserving stops) when the counter fails.
    std::optional<QList<qint32>> Toma(const QSqlDatabase &cnn, const QList<qsizetype> &indices);
    // The folio taken for the sale at that place of the list, 0 for none.
    qint32 De(qsizetype indice) const { return indice >= 0 && indice < m_folios.size() ? m_folios.at(indice) : 0; }

private:
    Movimientos m_contadores;
    QList<qint32> m_folios;   // by place in the list
    bool m_activa = true;
};
