#pragma once
// The customer of a posted sale: created from the sale's copy when missing, and
// given the sale's date as last sale (and, paid in cash, as last payment).
#include "BasesDD.h"
#include "ConjuntoDatos.h"
#include "ContabilizacionVenta.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>

class PasoClientes
{
public:
    explicit PasoClientes(const QSqlDatabase &cnn);

    // A customer with the sale's key is looked up; none found, one is created from
    // the sale's columns. An existing one (or several with that key) is not touched.
    bool Cliente(const VentaEnProceso &venta);
    // "UltVta" becomes the sale's date, and "UltPago" too for a cash sale.
    bool Fechas(const VentaEnProceso &venta);
    // Sets the date column stCampo ("UltVta" or "UltPago") of every customer with the key.
    bool ActualizaFechaCliente(const QDate &fecha, const QString &stCampo, const QVariant &clave);

    void Cierra() { BasesDD::CierraTabla(m_rsCliente); }
    QString Error() const { return m_error; }

private:
    bool Falla(const QString &motivo);

    QSqlDatabase m_cnn;
    BasesDD m_bases;
    ConjuntoDatos m_rsCliente;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_fechas;   // one update per column
    QString m_error;
};
