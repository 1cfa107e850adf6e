#pragma once
// A result set: the rows a query selected, read forward.
#include "EsquemaTabla.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>

class ConjuntoDatos
{
public:
    ConjuntoDatos() = default;
    ConjuntoDatos(const ConjuntoDatos &) = delete;
    ConjuntoDatos &operator=(const ConjuntoDatos &) = delete;

    bool Abierto() const { return m_abierto; }
    const QString &Tabla() const { return m_tabla; }

    // Columns of the selection.
    int CuentaColumnas() const { return int(m_columnas.size()); }
    QString NombreColumna(int i) const { return m_columnas.at(i).nombre; }
    QMetaType TipoColumna(int i) const { return m_columnas.at(i).tipo; }
    int IndiceColumna(const QString &nombre) const;   // case-insensitive, -1 when missing

    // The current row. Decimals come as exact texts ("116.00").
    bool FinDeFilas() const { return m_fin; }
    bool Siguiente();
    QVariant Valor(int i) const;
    QVariant Valor(const QString &nombre) const;

    QString Error() const { return m_error; }
    void Cierra();

private:
    friend class BasesDD;
    // Names and types of the selection, taken once per opening: they are asked for every value.
    struct ColumnaSeleccion
    {
        QString nombre;
        QMetaType tipo;
        bool decimalComoTexto = false;   // selected as its text; reported as the driver reports a decimal
    };
    void FijaColumnas(const QSqlRecord &registro, const QList<bool> &decimales);

    QSqlDatabase m_cnn;
    QString m_tabla;
    QString m_fuente;             // what the prepared selection was made from
    QString m_columnasPedidas;
    std::unique_ptr<QSqlQuery> m_consulta;
    QList<ColumnaSeleccion> m_columnas;
    bool m_abierto = false;
    bool m_fin = true;
    std::shared_ptr<const EsquemaTabla> m_esquema;
    QString m_error;
};
