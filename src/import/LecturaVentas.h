#pragma once
// The record loop of an import: reads the records of the open copy up to the
// end marker, has every header and detail record stored and tells the front end
// how far it is. One thread reads the records, a few convert them, and the
// connection stores the batch before meanwhile, so the server and the program work
// at the same time. The batches stored are freed on another thread.
#include "AvisosImportacion.h"
#include "ColaAcotada.h"
#include "EstadoImportacion.h"
#include "LoteImportacion.h"
#include "TandaRegistros.h"

#include <QString>

class GuardadoVentas;
class LectorTransferencia;
class LiberacionAparte;
class PreparacionVentas;
class TurnoEnOrden;

class LecturaVentas
{
public:
    // lector stands just after the first section line; tamano is the copy's
    // size in bytes, for the progress. liberacion frees the batches stored, and
    // must outlive this object.
    LecturaVentas(LectorTransferencia &lector, qint64 tamano, EstadoImportacion &estado, GuardadoVentas &guardado,
                  AvisosImportacion &avisos, LiberacionAparte &liberacion);

    // False with Error() when the file ends inside a record or before its end
    // marker, or when storing failed in a way that ends the run.
    bool LeeVentas();
    QString Error() const { return m_error; }

private:
    // The reading thread's part: every record up to the end marker into batches of records.
    bool LeeRegistros(ColaAcotada<TandaRegistros> &tandas);
    bool LeeCampos(TandaRegistros &tanda, qsizetype valores, qint64 lineaRegistro);
    // A converting thread's part: batches of records converted, then put in batches
    // of sales in the order of the file.
    void ConvierteTandas(ColaAcotada<TandaRegistros> &tandas, PreparacionVentas &preparacion, TurnoEnOrden &turno,
                         ColaAcotada<LoteImportacion> &lotes);
    void AvisaAvance(const LoteImportacion &lote);

    LectorTransferencia &m_lector;
    qint64 m_tamano;
    EstadoImportacion &m_estado;
    GuardadoVentas &m_guardado;
    AvisosImportacion &m_avisos;
    LiberacionAparte &m_liberacion;
    QString m_error;   // of the reading thread until it ends
};
