#pragma once
// Reads the batches of an export on one connection and writes each into the
// lines the file carries: its header records and their detail records in
// "Partida" order, sale after sale in the order given.
//
// A connection belongs to the thread that opened it: so does its reader.
#include "BasesDD.h"
#include "CambioExportacion.h"
#include "ListaColumnas.h"
#include "LoteVentas.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class EscritorTransferencia;

class LectorLotes
{
public:
    LectorLotes(const QSqlDatabase &cnn, const QList<ListaColumnas> &listas, const QLocale &region);
    LectorLotes(const LectorLotes &) = delete;
    LectorLotes &operator=(const LectorLotes &) = delete;

    LoteEscrito Lee(const LoteVentas &lote, const QList<ClaveVenta> &ventas);

private:
    // A header row read: where its texts are and what names it in the list of changes.
    struct EncabezadoLeido
    {
        QString serie;
        QString numero;
        qsizetype encabezado = 0;   // first of its texts in m_textosEncabezados
        // Its lines: rows of m_textosPartidas.
        qsizetype primeraPartida = 0;
        qsizetype partidas = 0;
    };

    // The texts of many rows in one block of characters, one value after the other:
    // a batch's values are not held as tens of thousands of strings of their own.
    // A value carried otherwise than stored keeps why, by its place in the block.
    class Textos
    {
    public:
        void Limpia();
        QString &Nuevo() { return m_nuevo; }   // filled by the caller, then Guarda()
        void Guarda();
        void GuardaCambiado(const QString &motivo);
        qsizetype Cuenta() const { return m_finales.size(); }
        // Valid while the block is unchanged.
        QString Texto(qsizetype i) const;
        // Empty when value i is the value as stored.
        QString Motivo(qsizetype i) const { return m_motivos.isEmpty() ? QString() : m_motivos.value(i); }

    private:
        QString m_caracteres;
        QList<qsizetype> m_finales;
        QHash<qsizetype, QString> m_motivos;
        QString m_nuevo;
    };

    // Where a record goes and what names it, for the list of changes.
    struct Registro
    {
        const ListaColumnas &lista;
        const Textos &textos;
        qsizetype desde;
        CambioExportacion cambio;   // the sale and table filled in; column, value and reason per value
    };

    const ListaColumnas &Lista(const QString &tabla) const;
    bool LeeEncabezados(TipoVenta tipo, const QVariantList &ids, QString *error);
    bool LeeDetalles(TipoVenta tipo, const QVariantList &ids, QString *error);
    // The row's values after the link column, into `textos`.
    void LeeValores(const ConjuntoDatos &rs, const ListaColumnas &lista, Textos &textos) const;
    bool Escribe(const LoteVentas &lote, const QList<ClaveVenta> &ventas, EscritorTransferencia &escritor,
                 LoteEscrito *escrito);
    static bool EscribeRegistro(EscritorTransferencia &escritor, const QString &etiqueta, const Registro &registro,
                                QList<CambioExportacion> *cambios);

    QSqlDatabase m_cnn;
    QList<ListaColumnas> m_listas;
    QLocale m_region;
    BasesDD m_bases;
    // Kept from batch to batch: a full batch reuses the prepared selections.
    ConjuntoDatos m_encabezados;
    ConjuntoDatos m_detalles;
    // The texts of the batch in the order read, one row after the other.
    QHash<qint32, EncabezadoLeido> m_leidas;
    Textos m_textosEncabezados;
    Textos m_textosPartidas;
};
