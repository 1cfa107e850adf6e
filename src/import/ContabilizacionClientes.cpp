/*
 * Makes sure the customers named by a lot of sales exist, and gathers their last sale and last
 * payment dates to write them once, at the end of the run. Contabiliza looks up the keys not yet
 * known, creates the missing customers from their first sale and sets the lot's dates aside;
 * Confirma adds those to the run's dates once the lot is stored, and ActualizaFechas writes them.
 * New customers may be inserted with foreseen dates already in place, and the final writes then
 * skip what is right. Which spellings are one key is for the table to say, so the lookups ask it.
 */
#include "ContabilizacionClientes.h"

#include "ActualizacionPorLotes.h"
#include "ConsultaConValores.h"
#include "ConversionColumna.h"

#include <QSqlError>
#include <QStringList>
#include <algorithm>

namespace {
const QString kTablaClientes = QStringLiteral("clientes");
constexpr qsizetype kClavesPorConsulta = 500;
// Smaller than the other slice because these readings test every row found against every key of
// the slice, and bind each key twice: 64 keys make 128 placeholders.
constexpr qsizetype kClavesPorLectura = 64;

// The sale's columns that a new customer copies.
const QStringList &ColumnasCopiadas()
{
    // Each copy of a sale holds its values in this order, and a value is found by the place of its
    // name here. A name asked for but absent from this list would give an empty value, not an
    // error.
    static const QStringList columnas{
        QStringLiteral("Nombre"), QStringLiteral("Domicilio"), QStringLiteral("Colonia"), QStringLiteral("CP"),
        QStringLiteral("Ciudad"), QStringLiteral("Estado"), QStringLiteral("Telefono"), QStringLiteral("RFC"),
        QStringLiteral("Vendedor"), QStringLiteral("Desc1"), QStringLiteral("Desc2"), QStringLiteral("Desc3"),
        QStringLiteral("Desc4"), QStringLiteral("Desc5"), QStringLiteral("Calle"), QStringLiteral("NumExterior"),
        QStringLiteral("NumInterior"), QStringLiteral("ReferenciaDomic"), QStringLiteral("Localidad"), QStringLiteral("Pais")};
    return columnas;
}

// A new customer's columns in the order they are set: the sale's copy of the
// customer (the values of ColumnasCopiadas), the registration date and the first
// price list.
QList<std::pair<QString, QVariant>> ColumnasDelClienteNuevo(const VentaEnProceso &venta, const QVariantList &copia)
{
    // An empty copy gives an empty value for each name. CreaJuntos relies on that when it calls
    // for the column names alone, before it has any row to fill.
    const auto de = [&](const char *columna) { return copia.value(ColumnasCopiadas().indexOf(QLatin1String(columna))); };
    return {
        {QStringLiteral("Clave"), venta.cliente},
        {QStringLiteral("Nombre"), de("Nombre")},
        {QStringLiteral("Domicilio"), de("Domicilio")},
        {QStringLiteral("Colonia"), de("Colonia")},
        {QStringLiteral("CP"), de("CP")},
        {QStringLiteral("Ciudad"), de("Ciudad")},
        {QStringLiteral("Estado"), de("Estado")},
        {QStringLiteral("Telefono1"), de("Telefono")},
        {QStringLiteral("RFC"), de("RFC")},
        {QStringLiteral("FechaRegistro"), QDate::currentDate()},
        {QStringLiteral("Vendedor"), de("Vendedor")},
        {QStringLiteral("Precio"), QVariant::fromValue(qint16(1))},
        {QStringLiteral("Desc1"), de("Desc1")},
        {QStringLiteral("Desc2"), de("Desc2")},
        {QStringLiteral("Desc3"), de("Desc3")},
        {QStringLiteral("Desc4"), de("Desc4")},
        {QStringLiteral("Desc5"), de("Desc5")},
        {QStringLiteral("Calle"), de("Calle")},
        {QStringLiteral("NumExterior"), de("NumExterior")},
        {QStringLiteral("NumInterior"), de("NumInterior")},
        {QStringLiteral("ReferenciaDomic"), de("ReferenciaDomic")},
        {QStringLiteral("Localidad"), de("Localidad")},
        {QStringLiteral("Pais"), de("Pais")},
    };
}
} // namespace

PasoClientes::PasoClientes(const QSqlDatabase &cnn, const PrevisionSaldos *prevision)
    : m_cnn(cnn)
    , m_prevision(prevision)
    , m_copias(ColumnasCopiadas())
{
}

bool PasoClientes::Falla(const QString &motivo)
{
    m_error = motivo;
    return false;
}

// Only keys not seen earlier in the run are asked for. The first sale of each is kept beside it,
// because a new customer copies that sale's data. Keys are told apart here by exact spelling, so
// "c1" and "C1" go on as two, and CreaJuntos settles whether the table takes them for one.
bool PasoClientes::Contabiliza(const QList<VentaEnProceso> &ventas, const LimitesServidor &limites)
{
    m_error.clear();
    QList<QVariant> desconocidas;
    QList<const VentaEnProceso *> primeraVenta;
    QSet<QString> vistas;
    for (const VentaEnProceso &venta : ventas) {
        const QString clave = venta.cliente.toString();
        if (!m_conocidas.contains(clave) && !vistas.contains(clave)) {
            vistas.insert(clave);
            desconocidas << venta.cliente;
            primeraVenta << &venta;
        }
    }
    QList<bool> existen;
    if (!Existentes(desconocidas, &existen))
        return false;
    QList<const VentaEnProceso *> nuevas;
    for (qsizetype j = 0; j < desconocidas.size(); ++j) {
        if (!existen.at(j))
            nuevas << primeraVenta.at(j);
    }
    if (!CreaJuntos(nuevas, limites))
        return false;
    // Done only after the creation succeeded. The caller that rolls a lot back also puts the
    // earlier set of known keys back; otherwise a customer whose insert was undone would be taken
    // as present and never created again.
    m_conocidas.unite(vistas);

    // Every sale overwrites the dates: the latest sale of a customer has the last word.
    m_ventasLote.clear();
    m_pagosLote.clear();
    for (const VentaEnProceso &venta : ventas) {
        // The counter runs on through the whole run, so a higher orden means a sale posted later,
        // whatever its date. If a customer's sale of March 9 is posted before one of March 5, the
        // 5th is what stays.
        const UltimaFecha ultima{++m_vistas, venta.cliente, venta.fecha, venta.Describe()};
        const QString clave = venta.cliente.toString();
        m_ventasLote.emplaceBack(clave, ultima);
        // Only a sale with contado set dates a payment; without one, a customer gets no entry for
        // UltPago.
        if (venta.contado)
            m_pagosLote.emplaceBack(clave, ultima);
    }
    return true;
}

// To be called once the rest of the lot's posting is stored. Contabiliza empties both lists before
// it fills them, so the dates of a lot that failed before this call are dropped and do not reach
// the run's dates.
void PasoClientes::Confirma()
{
    // A later sale of a customer overwrites an earlier one.
    for (const auto &[clave, ultima] : std::as_const(m_ventasLote))
        m_ventas.insert(clave, ultima);
    for (const auto &[clave, ultima] : std::as_const(m_pagosLote))
        m_pagos.insert(clave, ultima);
    m_ventasLote.clear();
    m_pagosLote.clear();
}

// When customers were inserted with their dates, the table is read back first, so that only the
// dates it does not hold yet are written. The gathered dates are cleared at the end whether the
// writes went well or not, so a second call finds nothing left to write.
bool PasoClientes::ActualizaFechas()
{
    m_error.clear();
    const QString ultVta = QStringLiteral("UltVta"), ultPago = QStringLiteral("UltPago");
    QStringList claves;
    QHash<QString, ClienteHallado> hallados;
    if (!m_creadas.isEmpty()) {
        claves = m_ventas.keys();
        for (auto it = m_pagos.cbegin(); it != m_pagos.cend(); ++it) {
            if (!m_ventas.contains(it.key()))
                claves << it.key();
        }
        // Customers created here that have no date in either map are read as well: they may hold a
        // foreseen date that has to be emptied.
        for (auto it = m_creadas.cbegin(); it != m_creadas.cend(); ++it) {
            if (!m_ventas.contains(it.key()) && !m_pagos.contains(it.key()))
                claves << it.key();
        }
    }
    bool bien;
    if (claves.isEmpty() || !Hallados(claves, &hallados)) {
        // Nothing created with its dates, or the customers could not be read: every date
        // is written, and the writes say what is wrong.
        bien = EscribeFechas(ultVta, m_ventas) && EscribeFechas(ultPago, m_pagos);
    } else {
        QList<std::pair<QVariant, QDate>> anulaVta, anulaPago;
        QStringList duenosVta, duenosPago;
        const QSet<QString> ventas = YaPuestas(claves, hallados, m_ventas, true, &anulaVta, &duenosVta);
        const QSet<QString> pagos = YaPuestas(claves, hallados, m_pagos, false, &anulaPago, &duenosPago);
        // The dates that have to be emptied go after the regular ones of the same column, and the
        // first failure stops the rest, so the error kept is that of the write that failed.
        bien = EscribeFechas(ultVta, m_ventas, ventas) && ActualizaFechaCliente(ultVta, anulaVta, duenosVta)
               && EscribeFechas(ultPago, m_pagos, pagos) && ActualizaFechaCliente(ultPago, anulaPago, duenosPago);
    }
    m_ventas.clear();
    m_pagos.clear();
    m_creadas.clear();
    return bien;
}

// Adds a row read to the customers found, or checks it against the entry that has the same
// spelling. Reading one customer again in a later slice changes nothing, while two rows of one key
// with different dates mark the entry as dispares, and YaPuestas then takes none of its dates as
// ready. The caller uses the reference at once, since a later insertion may move the entries.
PasoClientes::ClienteHallado &PasoClientes::Anota(QHash<QString, ClienteHallado> *hallados, const QSqlQuery &fila)
{
    const QString clave = fila.value(0).toString();
    const QVariant ultVta = fila.value(1), ultPago = fila.value(2);
    const auto igual = [](const QVariant &a, const QVariant &b) {
        return a.isNull() == b.isNull() && (a.isNull() || a.toDate() == b.toDate());
    };
    auto hallado = hallados->find(clave);
    if (hallado == hallados->end())
        hallado = hallados->insert(clave, ClienteHallado{ultVta, ultPago, false, {}});
    else if (!igual(hallado->ultVta, ultVta) || !igual(hallado->ultPago, ultPago))
        hallado->dispares = true;
    return *hallado;
}

// The quick way to learn which keys find which customer, matching them by spelling. It hands over
// to HalladosUnoAUno as soon as a row was not created here or a key has no row spelled like it.
// The result is filled only at the end, so that method starts from an empty one. A false return
// sets no error: ActualizaFechas then writes all the dates.
bool PasoClientes::Hallados(const QStringList &claves, QHash<QString, ClienteHallado> *hallados)
{
    // The customers alone first. When every one is created here and every key is spelled
    // as one of them, a key finds only the customer spelled as it: two customers created
    // here that the table takes for one another are never both there (each was created
    // only when no customer had its key).
    QHash<QString, ClienteHallado> leidos;
    for (qsizetype desde = 0; desde < claves.size(); desde += kClavesPorConsulta) {
        const QStringList tramo = claves.mid(desde, kClavesPorConsulta);
        // Locked as the writes of the dates would lock them, and seen as those would see them.
        QSqlQuery consulta(m_cnn);
        QString falla;
        if (!EjecutaConValores(consulta,
                               QStringLiteral("SELECT `Clave`, `UltVta`, `UltPago` FROM %1 WHERE `Clave` IN (%2) FOR UPDATE")
                                   .arg(EsquemaTabla::Cita(kTablaClientes), EsquemaTabla::Marcas(tramo.size())),
                               QVariantList(tramo.cbegin(), tramo.cend()), &falla))
            return false;
        while (consulta.next()) {
            if (!m_creadas.contains(consulta.value(0).toString()))
                return HalladosUnoAUno(claves, hallados);
            Anota(&leidos, consulta);
        }
    }
    for (qsizetype c = 0; c < claves.size(); ++c) {
        const auto hallado = leidos.find(claves.at(c));
        // With "c1" and "C1" asked and only "c1" in the table, "C1" has no entry here, though the
        // table may well find the customer by it.
        if (hallado == leidos.end())
            return HalladosUnoAUno(claves, hallados);
        hallado->claves << c;
    }
    *hallados = leidos;
    return true;
}

// Has the table itself say which keys each customer answers to. For the slice "c1", "C1", "X2", in
// a table that ignores case, the row "c1" gives "0,1", as CONCAT_WS skips the nulls of the keys
// that do not match. Those numbers count from the start of the slice: 1 in the slice that begins
// at 64 is key 65.
bool PasoClientes::HalladosUnoAUno(const QStringList &claves, QHash<QString, ClienteHallado> *hallados)
{
    // Every customer found goes through every key of its reading: short readings, of
    // one shape but the last.
    QSqlQuery consulta(m_cnn);
    consulta.setForwardOnly(true);
    qsizetype preparada = 0;
    for (qsizetype desde = 0; desde < claves.size(); desde += kClavesPorLectura) {
        const QStringList tramo = claves.mid(desde, kClavesPorLectura);
        // The statement is kept while the slices have the same size: 150 keys go as 64, 64 and 22,
        // and are prepared twice. A failed preparation leaves 0 here.
        bool bien = preparada == tramo.size();
        if (!bien) {
            QStringList cuales;
            cuales.reserve(tramo.size());
            for (qsizetype i = 0; i < tramo.size(); ++i)
                cuales << QStringLiteral("IF(`Clave` = ?, %1, NULL)").arg(i);
            bien = consulta.prepare(QStringLiteral("SELECT `Clave`, `UltVta`, `UltPago`, CONCAT_WS(',', %1) FROM %2 "
                                                   "WHERE `Clave` IN (%3) FOR UPDATE")
                                        .arg(cuales.join(QLatin1Char(',')), EsquemaTabla::Cita(kTablaClientes),
                                             EsquemaTabla::Marcas(tramo.size())));
            preparada = bien ? tramo.size() : 0;
        }
        for (qsizetype i = 0; bien && i < tramo.size(); ++i) {
            // Each key goes to two places: its own IF in the first half of the placeholders, and
            // the IN list in the second.
            consulta.bindValue(int(i), tramo.at(i));
            consulta.bindValue(int(tramo.size() + i), tramo.at(i));
        }
        if (!bien || !consulta.exec())
            return false;
        while (consulta.next()) {
            ClienteHallado &hallado = Anota(hallados, consulta);
            const QStringList indices = consulta.value(3).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &indice : indices) {
                const qsizetype i = indice.toLongLong();
                // Two rows with the same key report the same numbers into one entry, so a number
                // already noted is passed over.
                if (i >= 0 && i < tramo.size() && !hallado.claves.contains(desde + i))
                    hallado.claves << desde + i;
            }
        }
    }
    return true;
}

// Tells which keys need no write of one of the two dates; deVenta picks UltVta, otherwise UltPago.
// Customers whose stored date must be emptied go to anula, with the sale that created each in
// duenosAnula at the same place, for the error text.
QSet<QString> PasoClientes::YaPuestas(const QStringList &claves, const QHash<QString, ClienteHallado> &hallados,
                                      const FechasPorClave &fechas, bool deVenta,
                                      QList<std::pair<QVariant, QDate>> *anula, QStringList *duenosAnula) const
{
    // What each customer found holds after the writes: the date of the latest key that finds it.
    QHash<qsizetype, QStringList> porClave;   // place of a key with a date: the customers it finds
    QSet<QString> listos;   // created here, holding that date already
    for (auto it = hallados.cbegin(); it != hallados.cend(); ++it) {
        const UltimaFecha *ultima = nullptr;
        for (const qsizetype c : it->claves) {
            const auto fecha = fechas.constFind(claves.at(c));
            if (fecha == fechas.cend())
                continue;
            porClave[c] << it.key();
            // Several keys may find one customer: with "c1" at orden 3 and "C1" at orden 7, the
            // date of 7 is the one it must end with.
            if (!ultima || fecha->orden > ultima->orden)
                ultima = &*fecha;
        }
        // A customer that was here before the run, or whose rows differ, is never counted as
        // ready, so the keys that find it are written.
        if (!m_creadas.contains(it.key()) || it->dispares)
            continue;
        const QVariant &guardada = deVenta ? it->ultVta : it->ultPago;
        if (!ultima) {
            // No sale of the pass dates it: it must stay empty, as the table leaves it.
            if (!guardada.isNull()) {
                *anula << std::pair{QVariant(it.key()), QDate()};
                *duenosAnula << m_creadas.value(it.key());
            }
        } else if (!guardada.isNull() && guardada.toDate().isValid() && guardada.toDate() == ultima->fecha) {
            listos.insert(it.key());
        }
    }
    // A key is left out when every customer it finds is ready and every other key that
    // finds those is left out too: the writes then still give each customer its latest key.
    QSet<qsizetype> omitidas;
    // A key that finds no customer passes the test too, because all_of holds for an empty list;
    // there is no row for it to date.
    for (qsizetype c = 0; c < claves.size(); ++c) {
        if (!fechas.contains(claves.at(c)))
            continue;
        const QStringList halladas = porClave.value(c);
        if (std::all_of(halladas.cbegin(), halladas.cend(), [&](const QString &h) { return listos.contains(h); }))
            omitidas.insert(c);
    }
    // Taking one key out of the set can unsettle another that shares a customer with it, so the
    // passes repeat until one changes nothing; the set only shrinks, so they end. Say keys 0 and 1
    // find a ready customer, and key 1 also finds one that is not ready. Key 1 is written, so key
    // 0 must be written too, or the older date of key 1 could stay on the shared customer.
    for (bool cambio = true; cambio;) {
        cambio = false;
        for (auto c = omitidas.begin(); c != omitidas.end();) {
            bool queda = true;
            for (const QString &h : porClave.value(*c)) {
                for (const qsizetype otra : hallados.value(h).claves) {
                    if (fechas.contains(claves.at(otra)) && !omitidas.contains(otra))
                        queda = false;
                }
            }
            if (queda) {
                ++c;
            } else {
                c = omitidas.erase(c);
                cambio = true;
            }
        }
    }
    QSet<QString> sinEscribir;
    for (const qsizetype c : std::as_const(omitidas))
        sinEscribir.insert(claves.at(c));
    return sinEscribir;
}

bool PasoClientes::EscribeFechas(const QString &stCampo, const FechasPorClave &fechas, const QSet<QString> &omitidas)
{
    QList<UltimaFecha> ultimas;
    ultimas.reserve(fechas.size() - omitidas.size());
    for (auto it = fechas.cbegin(); it != fechas.cend(); ++it) {
        if (!omitidas.contains(it.key()))
            ultimas << it.value();
    }
    // The hash gives its entries in no set order. Sorted latest first, two spellings of one
    // customer reach the write in a fixed order: orden 7 goes ahead of orden 3.
    std::sort(ultimas.begin(), ultimas.end(), [](const UltimaFecha &a, const UltimaFecha &b) { return a.orden > b.orden; });
    QList<std::pair<QVariant, QDate>> claveFecha;
    QStringList duenos;
    claveFecha.reserve(ultimas.size());
    for (const UltimaFecha &ultima : std::as_const(ultimas)) {
        claveFecha << std::pair{ultima.clave, ultima.fecha};
        duenos << ultima.dueno;
    }
    return ActualizaFechaCliente(stCampo, claveFecha, duenos);
}

// Stores all the new customers of a lot together and afterwards repairs the keys that turn out to
// be one. The sales given are the first of each spelling not found, in posting order, which the
// repair needs to let the first sale win.
bool PasoClientes::CreaJuntos(const QList<const VentaEnProceso *> &ventas, const LimitesServidor &limites)
{
    if (ventas.isEmpty())
        return true;
    // Must come before any call to ColumnasNuevas: it settles whether the two date columns are
    // part of the row, and the names taken below serve every later lot.
    ConFechas();
    QHash<QString, QHash<qint32, QVariantList>> copias;
    for (const QString &tabla : {QStringLiteral("facturas"), QStringLiteral("remisiones")}) {
        QVariantList ids;
        for (const VentaEnProceso *venta : ventas) {
            if (venta->tabla == tabla)
                ids << venta->id;
        }
        QString motivo;
        if (!m_copias.Lee(m_cnn, tabla, ids, &copias[tabla], &motivo))
            return Falla(QStringLiteral("No se pudieron leer las ventas de %1: %2").arg(tabla, motivo));
    }
    const auto copia = [&](const VentaEnProceso &venta) { return copias.value(venta.tabla).value(venta.id); };
    if (!m_nuevos) {
        QStringList nombres;
        for (const auto &[nombre, valor] : ColumnasNuevas(*ventas.first(), {}))
            nombres << nombre;
        m_nuevos = std::make_unique<FilasPorGuardar>(m_cnn, kTablaClientes, nombres);
    }
    // The same object serves every lot, and an earlier call may have returned between Agrega and
    // Guarda, so it starts from no rows.
    m_nuevos->Descarta();
    QList<QVariant> claves;
    for (const VentaEnProceso *venta : ventas) {
        QVariantList valores;
        for (const auto &[nombre, valor] : ColumnasNuevas(*venta, copia(*venta)))
            valores << valor;
        claves << venta->cliente;
        if (!m_nuevos->Agrega(valores, venta->Describe(), QStringLiteral("el cliente nuevo %1").arg(venta->cliente.toString()),
                              &m_error))
            return false;
    }
    if (!m_nuevos->Guarda(limites, &m_error))
        return false;
    // Hallados and YaPuestas use this to tell the run's own customers from older ones. It stays
    // empty when the dates are not inserted, and ActualizaFechas then skips the reading back.
    if (*m_conFechas) {
        for (const VentaEnProceso *venta : ventas)
            m_creadas.insert(venta->cliente.toString(), venta->Describe());
    }
    // Keys the table takes for one ("c1", "C1") must make one customer, the first
    // sale's: those are done again one after another.
    QList<QVariant> repetidas;
    if (!Repetidas(claves, &repetidas))
        return false;
    if (repetidas.isEmpty())
        return true;
    // Say "c1", "C1" and "X2" were stored and the table takes the first two for one. The delete
    // removes both rows, Existentes then finds only "X2", and Crea goes through the other two in
    // order: "c1" is inserted, and "C1" adds nothing because its key is taken by then.
    QSqlQuery borra(m_cnn);
    bool bien = borra.prepare(QStringLiteral("DELETE FROM %1 WHERE `Clave` IN (%2)")
                                  .arg(EsquemaTabla::Cita(kTablaClientes),
                                       EsquemaTabla::Marcas(repetidas.size())));
    for (qsizetype i = 0; bien && i < repetidas.size(); ++i)
        borra.bindValue(int(i), repetidas.at(i));
    if (!bien || !borra.exec())
        return Falla(ventas.first()->Falla(QStringLiteral("No se pudieron crear los clientes nuevos: %1").arg(borra.lastError().text())));
    QList<bool> existen;
    if (!Existentes(claves, &existen))
        return false;
    // The answers in existen date from before this loop, so they do not show a customer created in
    // an earlier turn of it. The NOT EXISTS in the insert of Crea covers that case.
    for (qsizetype i = 0; i < ventas.size(); ++i) {
        if (!existen.at(i) && !Crea(*ventas.at(i), copia(*ventas.at(i))))
            return false;
    }
    return true;
}

// Two spellings that fall in different slices are still noticed, since either one's IN finds both
// rows. The pair is then reported twice, which only repeats a key in the delete. One spelling per
// group is enough, as the delete compares keys the same way.
bool PasoClientes::Repetidas(const QList<QVariant> &claves, QList<QVariant> *repetidas)
{
    for (qsizetype desde = 0; desde < claves.size(); desde += kClavesPorConsulta) {
        const QList<QVariant> tramo = claves.mid(desde, kClavesPorConsulta);
        QSqlQuery consulta(m_cnn);
        QString falla;
        if (!EjecutaConValores(consulta,
                               QStringLiteral("SELECT `Clave` FROM %1 WHERE `Clave` IN (%2) GROUP BY `Clave` HAVING COUNT(*) > 1")
                                   .arg(EsquemaTabla::Cita(kTablaClientes), EsquemaTabla::Marcas(tramo.size())),
                               tramo, &falla))
            return Falla(QStringLiteral("No se pudieron revisar los clientes nuevos: %1").arg(falla));
        while (consulta.next())
            *repetidas << consulta.value(0);
    }
    return true;
}

// Fills existen place by place with claves, in two steps. Asked for "C1" and "c2" where the table
// holds "C1" and "C2", the first step settles "C1" by its spelling and leaves place 1 in doubt.
// The second asks about that key alone, gets "0", and tramo turns this back into place 1.
bool PasoClientes::Existentes(const QList<QVariant> &claves, QList<bool> *existen)
{
    existen->clear();
    existen->resize(claves.size(), false);
    // A customer found whose key is spelled as a key asked finds that key for sure;
    // whether it also finds another spelling only the table can say, and it is asked
    // only for the keys left.
    QList<qsizetype> dudosas;
    bool hallados = false;
    for (qsizetype desde = 0; desde < claves.size(); desde += kClavesPorConsulta) {
        const QList<QVariant> tramo = claves.mid(desde, kClavesPorConsulta);
        QSqlQuery consulta(m_cnn);
        QString falla;
        if (!EjecutaConValores(consulta,
                               QStringLiteral("SELECT `Clave` FROM %1 WHERE `Clave` IN (%2)")
                                   .arg(EsquemaTabla::Cita(kTablaClientes), EsquemaTabla::Marcas(tramo.size())),
                               tramo, &falla))
            return Falla(QStringLiteral("No se pudieron buscar los clientes de las ventas: %1").arg(falla));
        QSet<QString> escritas;
        while (consulta.next()) {
            escritas.insert(consulta.value(0).toString());
            hallados = true;
        }
        for (qsizetype i = 0; i < tramo.size(); ++i) {
            if (escritas.contains(tramo.at(i).toString()))
                (*existen)[desde + i] = true;
            else
                dudosas << desde + i;
        }
    }
    // The IN already compares as the table does. If no slice found a row, no other spelling can
    // match either, and the second step is spared.
    if (!hallados)
        return true;
    for (qsizetype desde = 0; desde < dudosas.size(); desde += kClavesPorLectura) {
        const QList<qsizetype> tramo = dudosas.mid(desde, kClavesPorLectura);
        // Each customer found says which keys it answers to, compared as "`Clave` = ?" compares them.
        QStringList cuales;
        cuales.reserve(tramo.size());
        for (qsizetype i = 0; i < tramo.size(); ++i)
            cuales << QStringLiteral("IF(`Clave` = ?, %1, NULL)").arg(i);
        QSqlQuery consulta(m_cnn);
        consulta.setForwardOnly(true);
        bool bien = consulta.prepare(QStringLiteral("SELECT CONCAT_WS(',', %1) FROM %2 WHERE `Clave` IN (%3)")
                                         .arg(cuales.join(QLatin1Char(',')), EsquemaTabla::Cita(kTablaClientes),
                                              EsquemaTabla::Marcas(tramo.size())));
        for (qsizetype i = 0; bien && i < tramo.size(); ++i) {
            consulta.bindValue(int(i), claves.at(tramo.at(i)));
            consulta.bindValue(int(tramo.size() + i), claves.at(tramo.at(i)));
        }
        if (!bien || !consulta.exec())
            return Falla(QStringLiteral("No se pudieron buscar los clientes de las ventas: %1").arg(consulta.lastError().text()));
        while (consulta.next()) {
            const QStringList indices = consulta.value(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &indice : indices) {
                const qsizetype i = indice.toLongLong();
                if (i >= 0 && i < tramo.size())
                    (*existen)[tramo.at(i)] = true;
            }
        }
    }
    return true;
}

// Creates one customer, for the keys CreaJuntos had to delete. The first call looks up the columns
// and prepares the insert; later calls only bind, so the columns must come in the same order each
// time.
bool PasoClientes::Crea(const VentaEnProceso &venta, const QVariantList &copia)
{
    const QList<std::pair<QString, QVariant>> columnas = ColumnasNuevas(venta, copia);
    const QString clave = venta.cliente.toString();
    if (!m_crea) {
        QString error;
        m_clientes = EsquemaTabla::De(m_cnn, kTablaClientes, &error);
        if (!m_clientes)
            return Falla(venta.Falla(error));
        QStringList nombres;
        m_columnasNuevas.clear();
        for (const auto &[nombre, valor] : columnas) {
            const ColumnaTabla *columna = m_clientes->Exige(nombre, &error);
            if (!columna)
                return Falla(venta.Falla(error));
            m_columnasNuevas << columna;
            nombres << EsquemaTabla::Cita(columna->nombre);
        }
        // Created only if no customer has the key by now, as the table compares keys.
        auto crea = std::make_unique<QSqlQuery>(m_cnn);
        if (!crea->prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM DUAL WHERE NOT EXISTS "
                                          "(SELECT 1 FROM %1 WHERE `Clave` = ?)")
                               .arg(EsquemaTabla::Cita(kTablaClientes), nombres.join(QLatin1Char(',')),
                                    EsquemaTabla::Marcas(nombres.size()))))
            return Falla(venta.Falla(QStringLiteral("No se puede crear el cliente %1: %2").arg(clave, crea->lastError().text())));
        // Kept only once prepared. After a failure the next call starts over, which is why the
        // list of columns is cleared above.
        m_crea = std::move(crea);
    }
    for (int i = 0; i < columnas.size(); ++i) {
        // Each value is turned into what its column takes before it is bound. The first that does
        // not fit ends the creation, with the column, the value and the sale in the message.
        const ValorConvertido convertido = ConvierteParaColumna(columnas.at(i).second, *m_columnasNuevas.at(i));
        if (!convertido.valido)
            return Falla(venta.Falla(QStringLiteral("No se puede crear el cliente %1: %2 = \"%3\": %4.")
                                         .arg(clave, m_columnasNuevas.at(i)->nombre, columnas.at(i).second.toString(),
                                              convertido.motivo)));
        m_crea->bindValue(i, convertido.valor);
    }
    // The key is bound once more for the NOT EXISTS, after the columns: 23 of them take places 0
    // to 22 and this one 23, or 25 with the two dates. An insert that adds no row because the key
    // exists is a success as well.
    m_crea->bindValue(int(columnas.size()), venta.cliente);
    if (!m_crea->exec())
        return Falla(venta.Falla(QStringLiteral("No se pudo crear el cliente %1: %2").arg(clave, m_crea->lastError().text())));
    if (*m_conFechas)
        m_creadas.insert(clave, venta.Describe());
    return true;
}

// Gives the same names in the same order on every call once ConFechas has decided, since its
// callers take the names once and the values by position. A customer with no foreseen date
// therefore gets two nulls, not a shorter row. A null is not final: if a sale does date the
// customer, YaPuestas sees the difference and its key is written at the end.
QList<std::pair<QString, QVariant>> PasoClientes::ColumnasNuevas(const VentaEnProceso &venta, const QVariantList &copia) const
{
    QList<std::pair<QString, QVariant>> columnas = ColumnasDelClienteNuevo(venta, copia);
    if (!m_conFechas.value_or(false))
        return columnas;
    const std::optional<PrevisionSaldos::UltimasFechas> fechas = m_prevision->Fechas(venta.cliente.toString());
    // Only what a DATE column takes as it is; any other date waits for the writes at the end.
    const auto guardable = [](const QDate &fecha) {
        return fecha.isValid() && fecha >= QDate(1000, 1, 1) && fecha <= QDate(9999, 12, 31) ? QVariant(fecha) : QVariant();
    };
    columnas << std::pair{QStringLiteral("UltVta"), fechas ? guardable(fechas->venta) : QVariant()}
             << std::pair{QStringLiteral("UltPago"), fechas ? guardable(fechas->pago) : QVariant()};
    return columnas;
}

bool PasoClientes::ConFechas()
{
    if (m_conFechas)
        return *m_conFechas;
    // Set before the checks, so that any early return is remembered as a no and the schema is not
    // asked again.
    m_conFechas = false;
    const auto esquema = m_prevision ? EsquemaTabla::De(m_cnn, kTablaClientes) : nullptr;
    const ColumnaTabla *clave = esquema ? esquema->Busca(QStringLiteral("Clave")) : nullptr;
    if (!clave || clave->clase != ClaseColumna::Texto)
        return false;
    for (const QString &nombre : {QStringLiteral("UltVta"), QStringLiteral("UltPago")}) {
        const ColumnaTabla *columna = esquema->Busca(nombre);
        // A null inserted has to equal what leaving the column out would give; otherwise a
        // customer without payments would differ from one created without these columns.
        if (!columna || columna->clase != ClaseColumna::Fecha || !columna->nuloPorOmision)
            return false;
    }
    // A trigger or a check of the installation would see the dates at another moment.
    QSqlQuery otros(m_cnn);
    otros.setForwardOnly(true);
    // A server that refuses this query, or any trigger or check on the table, means no: the
    // customers are inserted without dates and those are all written at the end.
    if (!otros.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = "
                                   "DATABASE() AND EVENT_OBJECT_TABLE = 'clientes') + (SELECT COUNT(*) FROM "
                                   "information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE() AND "
                                   "TABLE_NAME = 'clientes')"))
        || !otros.next() || otros.value(0).toLongLong() != 0)
        return false;
    m_conFechas = true;
    return true;
}

// The two lists run in parallel: the place of the row that failed picks the sale to name in the
// error. A negative place means no single row is to blame, and the message then names no sale.
bool PasoClientes::ActualizaFechaCliente(const QString &stCampo, const QList<std::pair<QVariant, QDate>> &fechas,
                                         const QStringList &duenos)
{
    QList<QVariantList> filas;
    filas.reserve(fechas.size());
    // A date left empty (only a customer created here has one) is written as null.
    for (const auto &[clave, fecha] : fechas)
        filas << QVariantList{clave, fecha.isValid() ? QVariant(fecha) : QVariant()};
    ActualizacionPorLotes &actualiza = m_actualizaciones.De(m_cnn, kTablaClientes, QStringLiteral("Clave"), {stCampo});
    if (actualiza.Actualiza(filas))
        return true;
    const qsizetype fallida = actualiza.FilaFallida();
    const QString motivo = QStringLiteral("No se pudo poner %1 al cliente: %2").arg(stCampo, actualiza.Error());
    return Falla(fallida >= 0 ? QStringLiteral("No se pudo contabilizar %1. %2").arg(duenos.at(fallida), motivo) : motivo);
}
