#pragma once
// Reads the batches of an export on one connection and writes each into the
// lines the file carries: its header records and their detail records in
// "Partida" order, sale after sale in the order given.
//
// A table whose columns the server's text forms tell all about is read through
// the client library; one with a column of another kind (reals, types unknown to
// the export) through Qt's driver, whose values those forms were made from.
//
// A connection belongs to the thread that opened it: so does its reader.
#include "BasesDD.h"
#include "CambioExportacion.h"
#include "ConsultaDirecta.h"
#include "ListaColumnas.h"
#include "LoteVentas.h"

#include <QByteArray>
#include <QByteArrayView>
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
    // A header row read: where its texts are. Its lines are rows of m_textosPartidas.
    struct EncabezadoLeido
    {
        qsizetype encabezado = 0;   // first of its texts in m_textosEncabezados
        qsizetype primeraPartida = 0;
        qsizetype partidas = 0;
    };

    // The texts of many rows in one block of UTF-8, one value after the other: a
    // batch's values are not held as tens of thousands of strings of their own. A
    // value carried otherwise than stored keeps why, by its place in the block.
    class Textos
    {
    public:
        void Limpia();
        // The next value is appended to the block, then Guarda().
        QByteArray &Bloque() { return m_bytes; }
        void Guarda();
        void GuardaCambiado(const QString &motivo);
        qsizetype Cuenta() const { return m_finales.size(); }
        // Valid while the block is unchanged.
        QByteArrayView Texto(qsizetype i) const;
        // Empty when value i is the value as stored.
        QString Motivo(qsizetype i) const { return m_motivos.isEmpty() ? QString() : m_motivos.value(i); }

    private:
        QByteArray m_bytes;
        QList<qsizetype> m_finales;
        QHash<qsizetype, QString> m_motivos;
    };

    // Where a record goes and what names it, for the list of changes.
    struct Registro
    {
        const ListaColumnas &lista;
        const Textos &textos;
        qsizetype desde;
        const CambioExportacion &cambio;   // the sale and table filled in; column, value and reason per value
    };

    // What is read of a table for a batch: "ventas" (the headers) or "partidas".
    struct Lectura
    {
        const ListaColumnas &lista;
        QString fuente;        // after FROM, with a '?' mark per sale
        QString fuenteFija;    // the same with the sales' keys written in
        QString que;
    };

    const ListaColumnas &Lista(const QString &tabla) const;
    // Each row's link value to `alLeer`, which says whether to keep it; the values
    // after the link column of a row kept go into `textos`.
    template<typename AlLeer>
    bool LeeFilas(const Lectura &lectura, const QVariantList &ids, ConjuntoDatos &rs, Textos &textos, AlLeer alLeer,
                  QString *error);
    bool LeeEncabezados(TipoVenta tipo, const QVariantList &ids, const QString &claves, QString *error);
    bool LeeDetalles(TipoVenta tipo, const QVariantList &ids, const QString &claves, QString *error);
    bool Escribe(const LoteVentas &lote, const QList<ClaveVenta> &ventas, EscritorTransferencia &escritor,
                 LoteEscrito *escrito);
    static bool EscribeRegistro(EscritorTransferencia &escritor, const QString &etiqueta, const Registro &registro,
                                QList<CambioExportacion> *cambios);
    QString TextoEncabezado(const EncabezadoLeido &venta, int columna) const;

    QSqlDatabase m_cnn;
    QList<ListaColumnas> m_listas;
    ColumnasExportacion::RegionExportacion m_region;
    BasesDD m_bases;
    ConsultaDirecta m_directa;
    // Kept from batch to batch: a full batch reuses the prepared selections.
    ConjuntoDatos m_encabezados;
    ConjuntoDatos m_detalles;
    // The texts of the batch in the order read, one row after the other.
    QHash<qint32, EncabezadoLeido> m_leidas;
    Textos m_textosEncabezados;
    Textos m_textosPartidas;
    QString m_motivo;
};
