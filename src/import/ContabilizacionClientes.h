#pragma once
// The customers of posted sales: created from a sale's copy when missing, and
// given the sale's date as last sale (and, paid in cash, as last payment). The
// dates are written once per customer, at the end of the pass; a customer created
// with the dates its stored sales foresee needs no second write when the pass
// leaves those same dates.
#include "ActualizacionPorLotes.h"
#include "ContabilizacionFilas.h"
#include "ContabilizacionVenta.h"
#include "EsquemaTabla.h"
#include "InsercionFilas.h"
#include "LecturaEncabezados.h"
#include "PrevisionSaldos.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>

class PasoClientes
{
public:
    // prevision: the sales' foreseen dates, for the customers created; may be null.
    explicit PasoClientes(const QSqlDatabase &cnn, const PrevisionSaldos *prevision = nullptr);

    // The customer step of every sale of the list, as if the sales were posted one
    // after another in that order; their dates wait for Confirma.
    bool Contabiliza(const QList<VentaEnProceso> &ventas, const LimitesServidor &limites);
    // The dates of the sales of the last Contabiliza count: their lot is posted.
    void Confirma();
    // Writes the dates of every customer of the confirmed sales: those of the last
    // sale posted, and of the last one paid in cash.
    bool ActualizaFechas();
    // Sets the date column stCampo ("UltVta" or "UltPago") of every customer with
    // each key. fechas: key and date, latest sale first (the first date given for a
    // customer is the one that stays; an invalid date empties it); duenos: the sale of
    // each, for messages.
    bool ActualizaFechaCliente(const QString &stCampo, const QList<std::pair<QVariant, QDate>> &fechas,
                               const QStringList &duenos);

    QString Error() const { return m_error; }

    // The keys known to have a customer, to go back to when the writes since are undone.
    QSet<QString> Conocidos() const { return m_conocidas; }
    void VuelveA(const QSet<QString> &conocidos) { m_conocidas = conocidos; }

private:
    // Which of the keys some customer already has, as the table compares keys.
    bool Existentes(const QList<QVariant> &claves, QList<bool> *existen);
    // Creates the customers of the sales (first sales of keys no customer has) together.
    bool CreaJuntos(const QList<const VentaEnProceso *> &ventas, const LimitesServidor &limites);
    // Keys of the list that the table takes for the same one.
    bool Repetidas(const QList<QVariant> &claves, QList<QVariant> *repetidas);
    // Creates the sale's customer, from its copy of the customer, unless one with its key exists by now.
    bool Crea(const VentaEnProceso &venta, const QVariantList &copia);
    bool Falla(const QString &motivo);
    // A new customer's columns and values, its foreseen dates included when those go in.
    QList<std::pair<QString, QVariant>> ColumnasNuevas(const VentaEnProceso &venta, const QVariantList &copia) const;
    // Whether new customers go in with their foreseen dates: the columns are dates that
    // start empty and nothing of the installation (triggers, checks) acts on them.
    bool ConFechas();

    // The last sale of a key (as the sale spells it): its place in the pass, so that
    // spellings the table takes for one key are written latest first.
    struct UltimaFecha
    {
        qint64 orden = 0;
        QVariant clave;
        QDate fecha;
        QString dueno;
    };
    using FechasPorClave = QHash<QString, UltimaFecha>;
    bool EscribeFechas(const QString &stCampo, const FechasPorClave &fechas, const QSet<QString> &omitidas = {});

    // The customers the keys find, each with its dates and the keys that find it.
    struct ClienteHallado
    {
        QVariant ultVta, ultPago;
        bool dispares = false;   // rows of one key with different dates
        QList<qsizetype> claves;   // places in the keys asked
    };
    bool Hallados(const QStringList &claves, QHash<QString, ClienteHallado> *hallados);
    // The same, comparing every key with every customer it may find.
    bool HalladosUnoAUno(const QStringList &claves, QHash<QString, ClienteHallado> *hallados);
    // The customer of a row read (key, dates first), kept in *hallados.
    static ClienteHallado &Anota(QHash<QString, ClienteHallado> *hallados, const QSqlQuery &fila);
    // Keys whose customers, all created by this pass, hold already the date the pass
    // leaves them in "UltVta" (deVenta) or "UltPago"; *anula: created customers whose
    // date there the pass leaves empty.
    QSet<QString> YaPuestas(const QStringList &claves, const QHash<QString, ClienteHallado> &hallados,
                            const FechasPorClave &fechas, bool deVenta, QList<std::pair<QVariant, QDate>> *anula,
                            QStringList *duenosAnula) const;

    QSqlDatabase m_cnn;
    const PrevisionSaldos *m_prevision = nullptr;
    std::optional<bool> m_conFechas;
    QHash<QString, QString> m_creadas;   // keys created with foreseen dates, and the sale of each
    QSet<QString> m_conocidas;   // keys known to have a customer, as the sales spell them
    LecturaEncabezados m_copias;   // the sales' copies of their customers
    std::shared_ptr<const EsquemaTabla> m_clientes;
    std::unique_ptr<FilasPorGuardar> m_nuevos;
    ActualizacionesGuardadas m_actualizaciones;
    std::unique_ptr<QSqlQuery> m_crea;
    QList<const ColumnaTabla *> m_columnasNuevas;
    qint64 m_vistas = 0;   // sales of the pass so far
    FechasPorClave m_ventas, m_pagos;   // confirmed
    // Of the last Contabiliza, in the order of its sales: the hash takes them on Confirma.
    QList<std::pair<QString, UltimaFecha>> m_ventasLote, m_pagosLote;
    QString m_error;
};
