/*
 * Foresees customers' running balances from a list of sales and hands them out as the sales are
 * posted. Agrega packs one sale into a Registro whose place in m_registros is the sale's index,
 * Calcula reads the statement table and walks the records, and DelCargo checks a posted sale
 * against its record and answers from m_saldos. A customer whose balance is in doubt is marked
 * fuera, and a table that does not qualify leaves m_calculada false; either way DelCargo and
 * SaldoFinal answer empty. Calcula must follow the last Agrega, and SaldoFinal the last DelCargo.
 */
#include "PrevisionSaldos.h"

#include "EsquemaTabla.h"

#include <QSqlQuery>
#include <algorithm>

namespace {
constexpr qsizetype kClavesPorConsulta = 500;
// What is left of the 32 bits of Registro::marcas after the 6 that hold the scale and the cash
// mark.
constexpr qint64 kDiaMaximo = (qint64(1) << 26) - 1;

// The key as every collation with trailing blanks compares it; where blanks count,
// taking two keys for one only leaves both to the recalculation.
QString SinBlancosFinales(QString clave)
{
    qsizetype largo = clave.size();
    while (largo > 0 && clave.at(largo - 1) == QLatin1Char(' '))
        --largo;
    clave.truncate(largo);
    return clave;
}

// A derived table of `cuantas` rows of bound values: each row's place ("n"), then
// one value per name.
QString Filas(qsizetype cuantas, const QStringList &nombres)
{
    // Filas(2, {"clave"}) gives "SELECT ? AS n, ? AS clave UNION ALL SELECT ?, ?": a union takes
    // its column names from its first row. cuantas must be at least 1, and the names go into the
    // SQL as they are, so they must be plain identifiers.
    QString primera = QStringLiteral("SELECT ? AS n");
    for (const QString &nombre : nombres)
        primera += QStringLiteral(", ? AS ") + nombre;
    QStringList filas(1, primera);
    filas += QStringList(cuantas - 1, QStringLiteral("SELECT ?") + QStringLiteral(", ?").repeated(nombres.size()));
    return filas.join(QStringLiteral(" UNION ALL "));
}

// A character set or collation name, as it may stand in SQL unquoted.
bool EsNombreSimple(const QString &nombre)
{
    // These names are pasted into the statement, not bound, so a name with other characters, or an
    // empty one, is refused.
    return !nombre.isEmpty() && std::all_of(nombre.cbegin(), nombre.cend(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    });
}
} // namespace

struct PrevisionSaldos::Columnas
{
    int escalaCargo = 0;
    int escalaPago = 0;
    qint64 limite = 0;   // a balance must stay below this many units of the scale (10^digits)
};

void PrevisionSaldos::Agrega(const QVariant &cliente, const QVariant &fecha, const QVariant &subtotal,
                             const QVariant &iva, const QVariant &impuestoAd, const QVariant &formaPago)
{
    const QDate dia = fecha.toDate();
    // Day 0 has to stay out because diaVenta and diaPago use it for none, and a day above
    // kDiaMaximo would lose its top bits in marcas.
    if (cliente.isNull() || fecha.isNull() || !dia.isValid() || dia.toJulianDay() <= 0 || dia.toJulianDay() > kDiaMaximo)
        return AgregaSinDatos();
    std::optional<CantidadExacta> total = CantidadExacta();
    // A null amount counts as unknown, not as zero, and a sum that Suma cannot give ends the same
    // way: the sale keeps its place with nothing foreseen.
    for (const QVariant *parte : {&subtotal, &iva, &impuestoAd}) {
        const std::optional<CantidadExacta> cantidad = parte->isNull() ? std::nullopt : CantidadExacta::De(*parte);
        total = cantidad ? total->Suma(*cantidad) : std::nullopt;
        if (!total)
            return AgregaSinDatos();
    }
    const QString clave = cliente.toString();
    // Keys are told apart by their exact spelling here, so "A1" and "a1" become two customers
    // until ApartaClavesIguales compares them as the table does. The index is the key's place in
    // m_claves, and later in m_clientes.
    auto indice = m_indices.constFind(clave);
    if (indice == m_indices.cend()) {
        indice = m_indices.insert(clave, qint32(m_claves.size()));
        m_claves << clave;
    }
    Registro registro;
    registro.digitos = total->Digitos();
    registro.cliente = *indice;
    // Day 2460000, scale 2 and cash give 157440000 + 4 + 1 = 157440005; Dia, Escala and Contado
    // undo it.
    registro.marcas = quint32(dia.toJulianDay()) << 6 | quint32(total->Escala()) << 1
                      | (formaPago.toString() == QStringLiteral("E") ? 1u : 0u);
    m_registros << registro;
}

void PrevisionSaldos::AgregaSinDatos()
{
    // The empty record keeps later sales at their own index.
    m_registros << Registro();
}

void PrevisionSaldos::Aparta(qint32 cliente)
{
    if (cliente >= 0 && cliente < m_clientes.size())
        m_clientes[cliente].fuera = true;
}

bool PrevisionSaldos::Admite(const QSqlDatabase &cnn, const QString &tabla, Columnas *columnas)
{
    const auto esquema = EsquemaTabla::De(cnn, tabla);
    if (!esquema)
        return false;
    const ColumnaTabla *clave = esquema->Busca(QStringLiteral("Clave"));
    const ColumnaTabla *fecha = esquema->Busca(QStringLiteral("Fecha"));
    const ColumnaTabla *cargo = esquema->Busca(QStringLiteral("CantidadCargo"));
    const ColumnaTabla *pago = esquema->Busca(QStringLiteral("CantidadPago"));
    const ColumnaTabla *anterior = esquema->Busca(QStringLiteral("SaldoAnterior"));
    const ColumnaTabla *actual = esquema->Busca(QStringLiteral("SaldoActual"));
    // Balances worked out here are exact only where the server adds decimals exactly
    // and keeps every decimal of the amounts.
    for (const ColumnaTabla *columna : {cargo, pago, anterior, actual}) {
        if (!columna || columna->clase != ClaseColumna::Decimal)
            return false;
    }
    // Dates kept as text order as the text does, not as the days do.
    const bool fechaDeDias = fecha && (fecha->clase == ClaseColumna::Fecha || fecha->clase == ClaseColumna::FechaHora);
    if (!clave || clave->clase != ClaseColumna::Texto || !fechaDeDias || anterior->escala != actual->escala
        || cargo->escala > actual->escala || pago->escala > actual->escala || actual->escala > 18)
        return false;
    m_escala = actual->escala;
    columnas->escalaCargo = cargo->escala;
    columnas->escalaPago = pago->escala;
    // Amounts hold at most 18 digits, so wider columns take any balance worked out here.
    const int cifras = qMin(qMin(anterior->precision, actual->precision), 18);
    if (cifras <= m_escala)
        return false;
    // For DECIMAL(12,2) the limit is 10^12 hundredths, so the greatest balance let in is
    // 9999999999.99. With 18 digits at most, the limit fits a qint64.
    columnas->limite = 1;
    for (int i = 0; i < cifras; ++i)
        columnas->limite *= 10;
    return true;
}

bool PrevisionSaldos::ApartaClavesIguales(const QSqlDatabase &cnn, const QString &tabla)
{
    const auto esquema = EsquemaTabla::De(cnn, tabla);
    const ColumnaTabla *columna = esquema ? esquema->Busca(QStringLiteral("Clave")) : nullptr;
    if (!columna)
        return false;
    const QString juego = columna->juego;
    const QString orden = columna->orden;
    if (!EsNombreSimple(juego) || !EsNombreSimple(orden))
        return false;
    // The collation's own sort key: two keys it takes for one have the same (its digest
    // has a length the server knows before it sees the key).
    QHash<QByteArray, qint32> porPeso;
    // porPeso outlives the blocks, so a key of the first 500 is still matched with one of the
    // next.
    for (qsizetype desde = 0; desde < m_claves.size(); desde += kClavesPorConsulta) {
        const qsizetype cuantas = qMin(kClavesPorConsulta, m_claves.size() - desde);
        QSqlQuery pesos(cnn);
        pesos.setForwardOnly(true);
        if (!pesos.prepare(QStringLiteral("SELECT k.n, MD5(WEIGHT_STRING(CONVERT(k.clave USING %1) COLLATE %2)) FROM (%3) k")
                               .arg(juego, orden, Filas(cuantas, {QStringLiteral("clave")}))))
            return false;
        for (qsizetype i = 0; i < cuantas; ++i) {
            pesos.addBindValue(i);
            pesos.addBindValue(SinBlancosFinales(m_claves.at(desde + i)));
        }
        if (!pesos.exec())
            return false;
        while (pesos.next()) {
            const qsizetype i = pesos.value(0).toLongLong();
            if (i < 0 || i >= cuantas)
                return false;
            const qint32 c = qint32(desde + i);
            const QVariant valor = pesos.value(1);
            // Without a weight the key cannot be compared, so its customer is left out.
            if (valor.isNull()) {
                Aparta(c);
                continue;
            }
            const QByteArray peso = valor.toByteArray();
            const auto otra = porPeso.constFind(peso);
            if (otra == porPeso.cend()) {
                porPeso.insert(peso, c);
            } else {
                // The map keeps the first customer of a weight. With a collation that ignores
                // case, "A1" and "a1" are both left out, and a third equal spelling meets that
                // first one here again.
                Aparta(*otra);
                Aparta(c);
            }
        }
    }
    return true;
}

bool PrevisionSaldos::LeeInicios(const QSqlDatabase &cnn, const QString &tabla)
{
    // Rows come back numbered by place in this list, not by customer; customers already out or
    // without stored sales are not asked for.
    QList<qint32> porLeer;
    for (qint32 c = 0; c < m_clientes.size(); ++c) {
        if (!m_clientes.at(c).fuera && m_clientes.at(c).previstas > 0)
            porLeer << c;
    }
    // The balance after the customer's last movement, and whether any is dated on
    // or after its first new one (those would need their balances written again).
    const QString sql = QStringLiteral("SELECT k.n, (SELECT p.`SaldoActual` FROM %1 p WHERE p.`Clave` = k.clave "
                                       "ORDER BY p.`Fecha` DESC, p.`ID` DESC LIMIT 1), "
                                       "EXISTS(SELECT 1 FROM %1 p WHERE p.`Clave` = k.clave AND p.`Fecha` >= k.primera) "
                                       "FROM (%2) k")
                            .arg(EsquemaTabla::Cita(tabla));
    for (qsizetype desde = 0; desde < porLeer.size(); desde += kClavesPorConsulta) {
        const qsizetype cuantas = qMin(kClavesPorConsulta, porLeer.size() - desde);
        QSqlQuery inicios(cnn);
        inicios.setForwardOnly(true);
        // Decimals then arrive as text; as doubles they could lose digits before CantidadExacta
        // sees them.
        inicios.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!inicios.prepare(sql.arg(Filas(cuantas, {QStringLiteral("clave"), QStringLiteral("primera")}))))
            return false;
        for (qsizetype i = 0; i < cuantas; ++i) {
            const qint32 c = porLeer.at(desde + i);
            inicios.addBindValue(i);
            inicios.addBindValue(m_claves.at(c));
            inicios.addBindValue(m_clientes.at(c).primera);
        }
        if (!inicios.exec())
            return false;
        while (inicios.next()) {
            const qsizetype i = inicios.value(0).toLongLong();
            if (i < 0 || i >= cuantas)
                return false;
            Cliente &cliente = m_clientes[porLeer.at(desde + i)];
            const QVariant saldo = inicios.value(1);
            // A customer with no movement yet gives null and starts from zero.
            const std::optional<CantidadExacta> inicio = saldo.isNull() ? CantidadExacta() : CantidadExacta::De(saldo);
            if (inicios.value(2).toLongLong() != 0 || !inicio || inicio->Escala() > m_escala)
                cliente.fuera = true;
            else
                cliente.saldo = *inicio;
        }
    }
    return true;
}

void PrevisionSaldos::Recorre(const std::function<bool(qsizetype)> &guardada, const Columnas &columnas)
{
    QList<qint32> orden;
    for (qsizetype i = 0; i < m_registros.size(); ++i) {
        const Registro &r = m_registros.at(i);
        if (r.cliente >= 0 && !m_clientes.at(r.cliente).fuera && guardada(i))
            orden << qint32(i);
    }
    // The last comparison, by place in the list, makes the order total, so sales of one day stay
    // in list order although std::sort is not stable.
    std::sort(orden.begin(), orden.end(), [this](qint32 a, qint32 b) {
        const Registro &ra = m_registros.at(a);
        const Registro &rb = m_registros.at(b);
        if (ra.cliente != rb.cliente)
            return ra.cliente < rb.cliente;
        if (Dia(ra) != Dia(rb))
            return Dia(ra) < Dia(rb);
        return a < b;
    });
    m_saldos = QList<qint64>(m_registros.size(), 0);
    // In units of the balance scale: 12.5 at scale 2 is 1250. A balance that DigitosEn cannot give
    // at that scale, or that reaches the limit on either side, is turned down, as the column could
    // not hold it.
    const auto cabe = [&](const CantidadExacta &saldo, qint64 *digitos) {
        const std::optional<qint64> d = saldo.DigitosEn(m_escala);
        if (!d || *d >= columnas.limite || *d <= -columnas.limite)
            return false;
        *digitos = *d;
        return true;
    };
    for (const qint32 i : std::as_const(orden)) {
        const Registro &r = m_registros.at(i);
        Cliente &cliente = m_clientes[r.cliente];
        if (cliente.fuera)
            continue;
        // From 100.00, a credit sale of 50.00 notes 10000 and moves the balance to 150.00; a cash
        // sale of 20.00 then notes 15000 and leaves 150.00. Its 170.00 must fit all the same, for
        // it is the balance after the charge.
        const std::optional<CantidadExacta> despues = cliente.saldo.Suma(Total(r));
        qint64 antes = 0, digitosDespues = 0;
        if (!despues || !cabe(cliente.saldo, &antes) || !cabe(*despues, &digitosDespues)) {
            cliente.fuera = true;
            continue;
        }
        m_saldos[i] = antes;
        // A cash sale's payment takes back what its charge added.
        if (!Contado(r))
            cliente.saldo = *despues;
    }
}

void PrevisionSaldos::Calcula(const QSqlDatabase &cnn, const QString &tablaEdoCta,
                              const std::function<bool(qsizetype)> &guardada)
{
    // Cleared first, so the early returns below leave DelCargo and SaldoFinal without answers.
    m_calculada = false;
    m_clientes = QList<Cliente>(m_claves.size());
    // Done before the table is looked at, so Fechas answers even when no balance can be foreseen.
    // Later sales overwrite earlier ones: the dates kept are those last in the list, not the
    // latest days.
    for (qsizetype i = 0; i < m_registros.size(); ++i) {
        const Registro &r = m_registros.at(i);
        if (r.cliente < 0 || !guardada(i))
            continue;
        Cliente &cliente = m_clientes[r.cliente];
        cliente.diaVenta = Dia(r);
        if (Contado(r))
            cliente.diaPago = Dia(r);
    }
    Columnas columnas;
    if (m_claves.isEmpty() || !Admite(cnn, tablaEdoCta, &columnas))
        return;
    for (qsizetype i = 0; i < m_registros.size(); ++i) {
        const Registro &r = m_registros.at(i);
        if (r.cliente < 0 || !guardada(i))
            continue;
        Cliente &cliente = m_clientes[r.cliente];
        ++cliente.previstas;
        const QDate dia = QDate::fromJulianDay(Dia(r));
        // The earliest day, wherever it stands in the list: LeeInicios looks for movements on or
        // after it.
        if (!cliente.primera.isValid() || dia < cliente.primera)
            cliente.primera = dia;
        // A total with more decimals than the columns keep would be stored rounded.
        if (Escala(r) > columnas.escalaCargo || (Contado(r) && Escala(r) > columnas.escalaPago))
            cliente.fuera = true;
    }
    // In this order, because LeeInicios skips the customers whose keys clash.
    if (!ApartaClavesIguales(cnn, tablaEdoCta) || !LeeInicios(cnn, tablaEdoCta))
        return;
    Recorre(guardada, columnas);
    m_calculada = true;
}

std::optional<PrevisionSaldos::Saldos> PrevisionSaldos::DelCargo(qsizetype indice, const QString &cliente,
                                                                 const QDate &fecha, const CantidadExacta &total,
                                                                 bool contado)
{
    if (!m_calculada || indice < 0 || indice >= m_registros.size())
        return std::nullopt;
    const Registro &r = m_registros.at(indice);
    const qint32 c = m_indices.value(cliente, -1);
    if (c < 0 || r.cliente != c || m_clientes.at(c).fuera || Dia(r) != fecha.toJulianDay() || Contado(r) != contado
        || !(Total(r) == total)) {
        // Both the customer posted to and the one foreseen are in doubt from here on: a sale
        // foreseen for B and posted to A changes the two balances.
        Aparta(c);
        Aparta(r.cliente);
        return std::nullopt;
    }
    const CantidadExacta antes = CantidadExacta::DeDigitos(m_saldos.at(indice), m_escala);
    const std::optional<CantidadExacta> despues = antes.Suma(total);
    if (!despues) {
        Aparta(c);
        return std::nullopt;
    }
    // Counted per call, so a sale should come here once; a second call would push vistas past
    // previstas and SaldoFinal would stay empty.
    ++m_clientes[c].vistas;
    return Saldos{antes, *despues};
}

std::optional<CantidadExacta> PrevisionSaldos::SaldoFinal(const QString &cliente) const
{
    const qint32 c = m_indices.value(cliente, -1);
    if (!m_calculada || c < 0)
        return std::nullopt;
    const Cliente &datos = m_clientes.at(c);
    // datos.saldo already holds all the foreseen sales, so with two of three posted it would run
    // ahead of the table.
    if (datos.fuera || datos.vistas != datos.previstas)
        return std::nullopt;
    return datos.saldo;
}

std::optional<PrevisionSaldos::UltimasFechas> PrevisionSaldos::Fechas(const QString &cliente) const
{
    const qint32 c = m_indices.value(cliente, -1);
    // m_calculada is not asked for, as these dates come from the sales alone; before Calcula the
    // list is empty and the size test answers.
    if (c < 0 || c >= m_clientes.size() || m_clientes.at(c).diaVenta == 0)
        return std::nullopt;
    const Cliente &datos = m_clientes.at(c);
    return UltimasFechas{QDate::fromJulianDay(datos.diaVenta),
                         datos.diaPago != 0 ? QDate::fromJulianDay(datos.diaPago) : QDate()};
}

PrevisionSaldos PrevisionSaldos::CopiaAparte() const
{
    PrevisionSaldos copia = *this;
    // Assigning only shares the lists until one side writes. DelCargo writes to m_clientes alone,
    // so that list is copied now and the others may stay shared.
    copia.m_clientes.detach();
    return copia;
}
