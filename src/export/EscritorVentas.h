#pragma once
// Writes the chosen sales into a sales transfer file: the start marker, the four
// column lists, a section line whenever the kind changes, each sale's header
// record and its detail records in "Partida" order, the end marker.
//
// The rows are read when the file is written, in batches that a few threads
// read ahead on connections cloned from the caller's (or on the caller's own
// when the server refuses more). The file appears under its name only once it
// is complete: on any failure the target is left as it was.
#include "AvisosExportacion.h"
#include "CambioExportacion.h"
#include "TipoVenta.h"

#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>

struct ResultadoExportacion
{
    // Past this many entries changes are only counted, so memory stays flat.
    static constexpr qsizetype kMaximoCambios = 1000;

    qint64 escritas = 0;          // sales written (a sale deleted meanwhile is not)
    QList<ClaveVenta> ventas;     // the sales written, in file order
    QList<CambioExportacion> cambios;   // in file order
    qint64 cambiosSinListar = 0;  // beyond kMaximoCambios

    qint64 Cambiados() const { return cambios.size() + cambiosSinListar; }
    void Cambia(const CambioExportacion &cambio)
    {
        if (cambios.size() < kMaximoCambios)
            cambios << cambio;
        else
            ++cambiosSinListar;
    }
};

class EscritorVentas
{
public:
    // ventas in the order of the grid (invoices before delivery notes). avisos may
    // be null. Values take the text forms of `region`. False with Error() set;
    // the result then holds nothing.
    bool Escribe(const QString &archivo, const QSqlDatabase &cnn, const QList<ClaveVenta> &ventas,
                 AvisosExportacion *avisos, ResultadoExportacion *resultado, const QLocale &region = QLocale());

    // Spanish: what failed and where (the table and the server's reason; the file's
    // error). A value the file cannot carry as stored is no failure: see cambios.
    QString Error() const { return m_error; }

private:
    QString m_error;
};
