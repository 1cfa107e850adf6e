/*
 * Takes a print of a database by listing its tables and asking for the columns, row count and
 * checksum of each, then compares two prints or writes one out. Query errors gather in m_error,
 * which the equality operator does not look at, so a comparison means something only when Error is
 * checked too, as VERIFICA_SIN_CAMBIOS does for the later print.
 */
#include "HuellaBase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
QString Identificador(const QString &nombre)
{
    // Table names cannot be bound as query values, so they are quoted into the text; a backtick
    // inside the name is doubled to keep it from ending the quotes.
    return QLatin1Char('`') + QString(nombre).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

QString Describe(const HuellaTabla &t)
{
    // The two texts go in with one call, so a percent sign inside the first is not taken for a
    // place marker.
    return QStringLiteral("%1 filas, suma %2, columnas %3").arg(t.filas).arg(t.suma, t.columnas);
}
} // namespace

HuellaBase HuellaBase::Toma(const QSqlDatabase &db, const QStringList &sin)
{
    HuellaBase huella;
    QSqlQuery tablas(db);
    if (!tablas.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                    "ORDER BY TABLE_NAME"))) {
        huella.m_error = tablas.lastError().text();
        return huella;
    }
    while (tablas.next()) {
        const QString tabla = tablas.value(0).toString();
        if (sin.contains(tabla))
            continue;
        HuellaTabla t;
        QSqlQuery q(db);
        // Joined here: the server's GROUP_CONCAT over information_schema has crashed it.
        q.prepare(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS "
                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
        q.addBindValue(tabla);
        QStringList columnas;
        if (q.exec()) {
            while (q.next())
                columnas << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        }
        t.columnas = columnas.join(QStringLiteral(", "));
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Identificador(tabla))) && q.next())
            t.filas = q.value(0).toLongLong();
        // The answer is one row with the table's name and then its checksum, hence column 1.
        if (q.exec(QStringLiteral("CHECKSUM TABLE %1").arg(Identificador(tabla))) && q.next())
            t.suma = q.value(1).toString();
        if (q.lastError().isValid())
            huella.m_error += tabla + QStringLiteral(": ") + q.lastError().text() + QLatin1Char('\n');
        huella.m_tablas.insert(tabla, t);
    }
    return huella;
}

QString HuellaBase::Diferencias(const HuellaBase &otra) const
{
    QString texto;
    // Names from both sides, so that a table found in only one print is visited as well. Each name
    // is in at least one map, which makes the iterators used below valid.
    QStringList nombres = m_tablas.keys() + otra.m_tablas.keys();
    nombres.removeDuplicates();
    for (const QString &tabla : std::as_const(nombres)) {
        const auto a = m_tablas.constFind(tabla);
        const auto b = otra.m_tablas.constFind(tabla);
        if (a == m_tablas.cend())
            texto += QStringLiteral("\n%1: tabla nueva (%2)").arg(tabla, Describe(*b));
        else if (b == otra.m_tablas.cend())
            texto += QStringLiteral("\n%1: tabla desaparecida").arg(tabla);
        else if (!(*a == *b))
            texto += QStringLiteral("\n%1: antes %2; después %3").arg(tabla, Describe(*a), Describe(*b));
    }
    return texto;
}

QString HuellaBase::Esquema() const
{
    QString texto;
    for (auto t = m_tablas.cbegin(); t != m_tablas.cend(); ++t)
        texto += t.key() + QStringLiteral(": ") + t->columnas + QLatin1Char('\n');
    return texto;
}
