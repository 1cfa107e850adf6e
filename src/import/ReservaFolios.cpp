/*
 * Takes a block of folios for a batch of sales and files each under its sale's place, where De()
 * finds it later; one failure of the counter ends the reserving.
 */
#include "ReservaFolios.h"

std::optional<QList<qint32>> ReservaFolios::Toma(const QSqlDatabase &cnn, const QList<qsizetype> &indices)
{
    if (!m_activa || indices.isEmpty())
        return std::nullopt;
    const auto folios = m_contadores.Foliar(cnn, QStringLiteral("Movimiento"), QStringLiteral("edoctacli"),
                                            QStringLiteral("Folio"), indices.size());
    if (!folios) {
        // The posting pass asks the counter again and says what is wrong with it.
        m_activa = false;
        return std::nullopt;
    }
    for (qsizetype i = 0; i < indices.size(); ++i) {
        if (m_folios.size() <= indices.at(i)) {
            // Room at least doubles, so batches coming in order do not copy the list each time;
            // places skipped stay 0.
            if (m_folios.capacity() <= indices.at(i))
                m_folios.reserve(qMax(indices.at(i) + 1, 2 * m_folios.capacity()));
            m_folios.resize(indices.at(i) + 1, 0);
        }
        m_folios[indices.at(i)] = folios->at(i);
    }
    return folios;
}
