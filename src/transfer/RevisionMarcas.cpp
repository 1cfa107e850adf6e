#include "RevisionMarcas.h"

#include "Cp1252.h"
#include "MarcasTransferencia.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

constexpr qint64 kTamanoBloque = 256 * 1024;

QByteArray Bytes(const QString &texto)
{
    QByteArray bytes;
    Cp1252::Codifica(texto, &bytes);
    return bytes;
}

// Goes through the lines (ending at CR or CR LF) keeping only their first bytes:
// the markers are short, so a longer line is never one of them.
class RecorridoDeLineas
{
public:
    explicit RecorridoDeLineas(QFile *archivo) : m_archivo(archivo) {}

    // False at the end of the file or on a read error (Fallo() tells which).
    bool Siguiente(QByteArray *comienzo, qsizetype maximo)
    {
        comienzo->resize(0);   // keeps its memory: clear() would free it on every line
        bool algo = false;
        for (;;) {
            if (m_pos == m_bloque.size() && !Rellena())
                return algo && !m_fallo;
            const char *inicio = m_bloque.constData() + m_pos;
            const qsizetype disponibles = m_bloque.size() - m_pos;
            if (m_saltaLF) {
                m_saltaLF = false;
                if (*inicio == '\n') {
                    ++m_pos;
                    continue;
                }
            }
            algo = true;
            const void *cr = std::memchr(inicio, '\r', size_t(disponibles));
            const qsizetype largo = cr ? static_cast<const char *>(cr) - inicio : disponibles;
            if (comienzo->size() < maximo)
                comienzo->append(inicio, qMin(largo, maximo - comienzo->size()));
            m_pos += largo;
            if (cr) {
                ++m_pos;
                m_saltaLF = true;
                return true;
            }
        }
    }

    bool Fallo() const { return m_fallo; }

private:
    bool Rellena()
    {
        // Into the same block each time: a new one would be fresh memory to touch for every block.
        m_bloque.resize(kTamanoBloque);
        const qint64 leidos = m_archivo->read(m_bloque.data(), kTamanoBloque);
        m_bloque.resize(qMax<qint64>(leidos, 0));
        m_pos = 0;
        m_fallo = m_fallo || leidos < 0 || (leidos == 0 && m_archivo->error() != QFileDevice::NoError);
        return !m_bloque.isEmpty();
    }

    QFile *m_archivo;
    QByteArray m_bloque;
    qsizetype m_pos = 0;
    bool m_saltaLF = false;
    bool m_fallo = false;
};

} // namespace

ResultadoMarcas RevisaMarcas(const QString &ruta, qint64 *encabezados)
{
    qint64 cuenta = 0;
    if (encabezados)
        *encabezados = 0;
    if (QFileInfo(ruta).isDir())
        return ResultadoMarcas::NoLegible;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return ResultadoMarcas::NoLegible;

    const QByteArray inicio = Bytes(Transferencia::MarcaInicio());
    const QByteArray fin = Bytes(Transferencia::MarcaFin());
    // One byte more than a marker tells a longer line apart.
    const QByteArray encabezado = '"' + Bytes(Transferencia::EtiquetaEncabezado()) + "\",";
    const qsizetype maximo = qMax(qMax(inicio.size(), fin.size()) + 1, encabezado.size());

    RecorridoDeLineas lineas(&archivo);
    QByteArray linea;
    if (!lineas.Siguiente(&linea, maximo))
        return lineas.Fallo() ? ResultadoMarcas::NoLegible : ResultadoMarcas::SinMarcaInicio;
    if (linea != inicio)
        return ResultadoMarcas::SinMarcaInicio;
    while (lineas.Siguiente(&linea, maximo)) {
        if (linea == fin) {
            if (encabezados)
                *encabezados = cuenta;
            return ResultadoMarcas::Valido;
        }
        if (linea.startsWith(encabezado))
            ++cuenta;
    }
    return lineas.Fallo() ? ResultadoMarcas::NoLegible : ResultadoMarcas::SinMarcaFin;
}
