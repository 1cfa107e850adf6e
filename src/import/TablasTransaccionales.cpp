/*
 * Asks the server in a single query which of the tables the import writes have an engine without
 * transactions, and builds the error message from the rows that come back; no rows means success.
 * Tables are looked for in the connection's current database, and one that does not exist there
 * gives no row, so it is not reported here.
 */
#include "TablasTransaccionales.h"

#include "EsquemaTabla.h"
#include "FallasServidor.h"
#include "MarcasTransferencia.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

bool RevisaTablasTransaccionales(const QSqlDatabase &cnn, QString *error)
{
    // What the import writes; the counters go on a connection of their own and
    // their numbers are never given back, so they may be of any engine.
    QStringList tablas = Transferencia::TablasDeListas();
    tablas << QStringLiteral("clientes") << QStringLiteral("edoctacli") << QStringLiteral("cxc")
           << QStringLiteral("anexopagosctes") << QStringLiteral("saldoscli");
    QSqlQuery consulta(cnn);
    consulta.setForwardOnly(true);
    // The LEFT JOIN keeps a table whose engine is NULL or missing from ENGINES, and COALESCE
    // counts it as 'NO', so an unknown engine is refused too. A MyISAM table gives a row, an
    // InnoDB one does not. Views have no engine and are kept out by TABLE_TYPE.
    bool bien = consulta.prepare(
        QStringLiteral("SELECT t.TABLE_NAME, t.ENGINE FROM information_schema.TABLES t LEFT JOIN information_schema.ENGINES e "
                       "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_TYPE = 'BASE TABLE' AND "
                       "t.TABLE_NAME IN (%1) AND COALESCE(e.TRANSACTIONS, 'NO') <> 'YES' ORDER BY t.TABLE_NAME")
            .arg(EsquemaTabla::Marcas(tablas.size())));
    for (qsizetype i = 0; bien && i < tablas.size(); ++i)
        consulta.bindValue(int(i), tablas.at(i));
    if (!bien || !consulta.exec()) {
        *error = QStringLiteral("No se pudo consultar el servidor: %1").arg(MotivoFalla(consulta.lastError()));
        return false;
    }
    QStringList nombres;
    QStringList conversiones;
    while (consulta.next()) {
        const QString tabla = consulta.value(0).toString();
        nombres << QStringLiteral("%1 (%2)").arg(tabla, consulta.value(1).toString());
        conversiones << QStringLiteral("ALTER TABLE %1 ENGINE=InnoDB;").arg(EsquemaTabla::Cita(tabla));
    }
    if (nombres.isEmpty())
        return true;
    *error = QStringLiteral("Estas tablas no pueden deshacer cambios (no son transaccionales), así que la importación "
                            "no podría dejar la base de datos como estaba si algo fallara: %1.\r\nConviértalas a InnoDB "
                            "antes de importar:\r\n%2")
                 .arg(nombres.join(QStringLiteral(", ")), conversiones.join(QStringLiteral("\r\n")));
    return false;
}
