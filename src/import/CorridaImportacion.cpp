/*
 * Runs one import from the copied transfer file to the commit, or to a rollback when the run is a
 * trial. Ejecuta repeats EjecutaUnaVez while the failure is a lock, and the two share m_bloqueada
 * and m_error. Copying, quote repair and reading the column lists come before the transaction
 * opens, so a file that fails there leaves the tables untouched. After that the sales are stored,
 * posted, and the refused ones taken out again, all in that transaction. A failing step leaves
 * through one lambda that rolls back and makes the result agree with the database.
 */
#include "CorridaImportacion.h"

#include "BasesDD.h"
#include "ClientesPorCrear.h"
#include "Contabilizacion.h"
#include "DeArchivos.h"
#include "EsquemaTabla.h"
#include "FallasServidor.h"
#include "GuardadoVentas.h"
#include "LecturaListas.h"
#include "LecturaVentas.h"
#include "LiberacionAparte.h"
#include "LectorTransferencia.h"
#include "ReparacionComillas.h"
#include "ReservaFolios.h"
#include "RetiroVentas.h"
#include "TablasTransaccionales.h"

#include "SentenciaPreparada.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {
QString Encabezado()
{
    return QStringLiteral("No se importó ninguna venta: la base de datos quedó como estaba.");
}

// The posting pass's progress, as the run's own notices.
class AvisosDelPase : public AvisosContabilizacion
{
public:
    explicit AvisosDelPase(AvisosImportacion &avisos) : m_avisos(avisos) {}
    void Renglon(qint64 r, qint64 cuentaFilas) override
    {
        m_avisos.Estado(Texto(r, cuentaFilas));
        m_avisos.Avance(r, cuentaFilas - 1);
    }

private:
    AvisosImportacion &m_avisos;
};

// The working copy is removed however the run ends.
class CopiaDeTrabajo
{
public:
    explicit CopiaDeTrabajo(const QString &ruta) : m_archivo(ruta) {}
    ~CopiaDeTrabajo() { Borra(); }
    QFile &Archivo() { return m_archivo; }
    void Borra()
    {
        // Closed first because some platforms refuse to delete an open file. The run calls this
        // before posting; the destructor then repeats it and finds nothing to do unless the first
        // removal failed.
        m_archivo.close();
        if (QFile::exists(m_archivo.fileName()))
            QFile::remove(m_archivo.fileName());
    }

private:
    QFile m_archivo;
};
} // namespace

bool CorridaImportacion::CompruebaIntegridad(const QString &stArchivo, AvisosImportacion &avisos, QString *error)
{
    avisos.Estado(QStringLiteral("Comprobando integridad en los datos..."));
    const bool reparada =
        ReparaComillas(stArchivo, error, [&avisos](qint64 hecho, qint64 total) { avisos.Avance(hecho, total); });
    // The status text is cleared on success and on failure alike, before the caller looks at the
    // outcome.
    avisos.Estado(QString());
    return reparada;
}

bool CorridaImportacion::Ejecuta(const QString &archivo, const QString &rutaCopia, const QSqlDatabase &cnn,
                                 AvisosImportacion *avisos, bool prueba, ResultadoImportacion *resultado)
{
    // A deadlock or a lock wait that ran out is no fault of the file: the server
    // rolled the run back, and the same run a moment later usually goes through.
    for (int intento = 1;; ++intento) {
        m_bloqueada = false;
        if (EjecutaUnaVez(archivo, rutaCopia, cnn, avisos, prueba, resultado))
            return true;
        // A failure that is not a lock ends the run at once. The last attempt returns without a
        // pause, and m_error is the one that attempt left.
        if (!m_bloqueada || intento == kIntentos)
            return false;
        // This blocks the calling thread for the whole pause.
        QThread::msleep(kPausaMs * intento);
    }
}

bool CorridaImportacion::EjecutaUnaVez(const QString &archivo, const QString &rutaCopia, const QSqlDatabase &cnn,
                                       AvisosImportacion *avisos, bool prueba, ResultadoImportacion *resultado)
{
    // Each attempt starts with an empty error and result, so a retry carries over no sales or
    // counts from the attempt that was rolled back.
    m_error.clear();
    *resultado = ResultadoImportacion();
    // A plain base object takes the notices when the caller passes null, so the steps below need
    // no check.
    AvisosImportacion ninguno;
    AvisosImportacion &aviso = avisos ? *avisos : ninguno;
    // Whatever an earlier run listed is no part of this one, however this one ends.
    aviso.Limpia();
    bool enTransaccion = false;
    // Besides rolling back, this rewrites the result: with 120 sales read and 2 refused so far, it
    // ends as 0 imported and 120 refused, with no new clients. It returns false so that a step can
    // end with "return falla(...)".
    auto falla = [&](QString detalle) {
        // Asked before any other statement runs on the connection.
        m_bloqueada = cnn.isOpen() && EsBloqueo(SentenciaPreparada::UltimoCodigo(cnn));
        // Whichever step ran into it, a connection that is gone is said plainly.
        if (cnn.isOpen() && !detalle.contains(TextoConexionPerdida(), Qt::CaseInsensitive) && ConexionPerdida(cnn)) {
            QString causa = TextoConexionPerdida();
            causa[0] = causa.at(0).toUpper();
            detalle = causa + QStringLiteral(".\r\n") + detalle;
        }
        // A failure before the transaction opened has nothing to roll back. QSqlDatabase is a
        // handle, so the temporary made from the const cnn acts on the same connection.
        if (enTransaccion)
            QSqlDatabase(cnn).rollback();
        resultado->ventas.Revierte(QStringLiteral("la importación falló y se deshizo"));
        resultado->importadas = 0;
        resultado->rechazadas = resultado->leidas;
        resultado->clientesNuevos.clear();
        aviso.Estado(QString());
        aviso.Revertida();
        m_error = Encabezado() + QStringLiteral("\r\n\r\n") + detalle;
        return false;
    };

    DeArchivos archivos;
    if (!archivos.Copia(archivo, rutaCopia))
        return falla(QStringLiteral("No se pudo hacer la copia de trabajo %1 en la carpeta del programa: %2")
                         .arg(rutaCopia, archivos.Error()));
    CopiaDeTrabajo copia(rutaCopia);

    QString error;
    if (!CompruebaIntegridad(rutaCopia, aviso, &error))
        return falla(QStringLiteral("No se pudo revisar la copia de trabajo %1: %2").arg(rutaCopia, error));

    // Opened only after the repair, which works on the same file through its path.
    if (!copia.Archivo().open(QIODevice::ReadOnly))
        return falla(QStringLiteral("No se pudo abrir la copia de trabajo %1: %2")
                         .arg(rutaCopia, copia.Archivo().errorString()));
    LectorTransferencia lector(&copia.Archivo());
    EstadoImportacion estado;
    bool sinVentas = false;
    // The same reader goes on to LecturaVentas, so the lists must be read before the records.
    if (!LeeListas(lector, estado, &sinVentas, &error))
        return falla(QStringLiteral("El archivo %1 no se puede importar.\r\n%2").arg(archivo, error));

    if (!cnn.isOpen())
        return falla(BasesDD::SinConexion());
    if (!RevisaTablasTransaccionales(cnn, &error))
        return falla(error);
    LimitesServidor limites;
    if (!LimitesServidor::Lee(cnn, &limites, &error))
        return falla(QStringLiteral("No se pudo consultar el servidor: %1").arg(error));
    // Gap locks of the duplicate check need this level, whatever the server's default.
    QSqlQuery nivel(cnn);
    // Without SESSION, MySQL applies the level to the next transaction only, so this has to run
    // before transaction() and does not alter later ones.
    if (!nivel.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")))
        return falla(QStringLiteral("No se pudo preparar la transacción: %1").arg(MotivoFalla(nivel.lastError())));
    QSqlDatabase conexion(cnn);
    if (!conexion.transaction())
        return falla(QStringLiteral("No se pudo iniciar la transacción: %1").arg(MotivoFalla(conexion.lastError())));
    enTransaccion = true;

    // Shared by both halves of the run: GuardadoVentas takes folios from it while storing, and the
    // posting pass receives the same object.
    ReservaFolios reserva;
    // Must be built before EsquemaTabla::Aprende runs: its constructor calls Olvida, which would
    // discard columns learned earlier.
    GuardadoVentas guardado(cnn, limites, &aviso, resultado, &reserva);
    // The columns of every table the run writes, in one reading instead of one per table.
    EsquemaTabla::Aprende(cnn, {QStringLiteral("facturas"), QStringLiteral("facturasdetalle"), QStringLiteral("remisiones"),
                                QStringLiteral("remisionesdetalle"), QStringLiteral("clientes"), QStringLiteral("edoctacli"),
                                QStringLiteral("cxc"), QStringLiteral("anexopagosctes"), QStringLiteral("saldoscli")});
    // The batches stored are freed while the run goes on, and before it returns.
    LiberacionAparte liberacion;
    if (!sinVentas) {
        LecturaVentas lectura(lector, copia.Archivo().size(), estado, guardado, aviso, liberacion);
        if (!lectura.LeeVentas())
            return falla(lectura.Error());
    }
    // The reader still points at this file, so nothing may read from it after this line.
    copia.Borra();

    if (!ClientesPorCrear(cnn, resultado->ventas, &resultado->clientesNuevos, &error))
        return falla(error);
    aviso.Contabiliza();
    const VentasLeidas &ventas = resultado->ventas;
    AvisosDelPase avisosPase(aviso);
    PrevisionSaldos &prevision = guardado.Prevision();
    // The forecast has one entry per sale in the order of ventas, so i means the same sale in
    // both. Sales without a stored header answer false here.
    prevision.Calcula(cnn, QStringLiteral("edoctacli"), [&ventas](qsizetype i) { return ventas.NuevoId(i) != 0; });
    Contabilizacion pase(cnn, &prevision, &reserva, &limites);
    const auto porContabilizar = [&ventas](qsizetype i) {
        return VentaPorContabilizar{TablaDeVenta(ventas.Tipo(i)), ventas.NuevoId(i), i};
    };
    QList<VentaRechazada> rechazadas;
    // The third argument is one more than the number of sales, and AvisosDelPase::Renglon takes
    // one off the count it receives before showing progress.
    if (!pase.ProcesaVentas(ventas.size(), porContabilizar, ventas.size() + 1, &avisosPase, &rechazadas))
        return falla(pase.Error());
    QList<VentaRetirada> retiradas;
    // A sale the posting refuses does not fail the run. Its id is read before Rechaza marks it,
    // and the stored rows are removed together afterwards.
    for (const VentaRechazada &rechazada : std::as_const(rechazadas)) {
        retiradas << VentaRetirada{TablaDeVenta(ventas.Tipo(rechazada.indice)), ventas.NuevoId(rechazada.indice)};
        aviso.Rechazada(resultado->Rechaza(rechazada.indice, rechazada.motivo));
    }
    if (!RetiraVentas(cnn, retiradas, &error))
        return falla(error);
    aviso.Estado(QString());

    // A trial rolls back only here, after posting, so its result tells what a real run would have
    // stored and refused.
    if (prueba) {
        conexion.rollback();
    } else if (!conexion.commit()) {
        // A commit that got no answer may or may not have been kept: say so, not "unchanged".
        const QString motivo = MotivoFalla(conexion.lastError());
        // Called for its cleanup of the result and notices; the message it writes is replaced
        // below.
        falla(QString());
        m_bloqueada = false;   // it may have been kept: never run it again
        m_error = QStringLiteral("No se sabe si la importación quedó guardada: el servidor no confirmó la "
                                 "transacción.\r\n\r\n%1\r\n\r\nRevise las ventas en la base de datos. Importar de "
                                 "nuevo el mismo archivo no duplica ninguna: las que ya estén se rechazan.")
                      .arg(motivo);
        return false;
    }
    // Counted last, so sales withdrawn by a refused line or by the posting are left out.
    for (qsizetype i = 0; i < resultado->ventas.size(); ++i) {
        if (resultado->ventas.NuevoId(i) != 0)
            ++resultado->importadas;
    }
    return true;
}
