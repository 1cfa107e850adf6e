/*
 * Loads the bytes of a transfer file into a database: lists first, then the server's limits, then
 * the sales in one transaction. A failure before that transaction opens returns with ok still
 * false.
 */
#include "CargaPrueba.h"

#include "GuardadoVentas.h"
#include "InsercionFilas.h"
#include "LecturaListas.h"
#include "LecturaVentas.h"
#include "LectorTransferencia.h"
#include "LiberacionAparte.h"

#include <QBuffer>

CargaPrueba CargaPrueba::Ejecuta(const QSqlDatabase &cnn, const QByteArray &archivo)
{
    CargaPrueba carga;
    QByteArray bytes = archivo;
    QBuffer dispositivo(&bytes);
    dispositivo.open(QIODevice::ReadOnly);
    LectorTransferencia lector(&dispositivo);
    EstadoImportacion estado;
    bool sinVentas = false;
    if (!LeeListas(lector, estado, &sinVentas, &carga.error))
        return carga;
    LimitesServidor limites;
    if (!LimitesServidor::Lee(cnn, &limites, &carga.error))
        return carga;
    // Copies of a QSqlDatabase share one connection, so this transaction covers what is written
    // through cnn, which is const and cannot call transaction() itself.
    QSqlDatabase conexion(cnn);
    conexion.transaction();
    GuardadoVentas guardado(cnn, limites, &carga.avisos, &carga.resultado);
    LiberacionAparte liberacion;
    LecturaVentas lectura(lector, bytes.size(), estado, guardado, carga.avisos, liberacion);
    // When sinVentas is set, LeeVentas is skipped and the load counts as good.
    carga.ok = sinVentas || lectura.LeeVentas();
    if (carga.ok) {
        conexion.commit();
    } else {
        carga.error = lectura.Error();
        conexion.rollback();
    }
    return carga;
}
