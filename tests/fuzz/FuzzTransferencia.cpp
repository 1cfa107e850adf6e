// Fuzz entry: a transfer file from another computer goes through the marker check,
// the quote repair of its copy, the import's reading of its column lists, and the
// reading of its records.
#include "ConversionColumna.h"
#include "EstadoImportacion.h"
#include "LecturaListas.h"
#include "LectorTransferencia.h"
#include "MarcasTransferencia.h"
#include "ReparacionComillas.h"
#include "RevisionMarcas.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryFile>
#include <cstdint>
#include <cstdlib>

namespace {
QString CarpetaTemporal()
{
    // Memory-backed where there is one: the fuzzer writes a file per input.
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

void Exige(bool condicion)
{
    if (!condicion)
        std::abort();
}

// After the repair no pattern is left, the size is the same and only quotes changed.
void CompruebaReparacion(const QByteArray &antes, const QByteArray &despues)
{
    Exige(antes.size() == despues.size());
    for (qsizetype i = 0; i < antes.size(); ++i)
        Exige(antes.at(i) == despues.at(i) || (antes.at(i) == '"' && despues.at(i) == '\xB4'));
    Exige(!despues.contains(QByteArrayLiteral("\"\" ")) && !despues.contains(QByteArrayLiteral("\"\"|")));
}

ColumnaTabla Columna(const QString &nombre, const QString &tipo, ClaseColumna clase, bool sinSigno = false,
                     qlonglong largoMaximo = -1, int precision = -1, int escala = -1)
{
    return {nombre, tipo, clase, sinSigno, largoMaximo, precision, escala, -1, QString(), false, QString(), false};
}

// One column of every kind the destination tables have.
const QList<ColumnaTabla> &Columnas()
{
    static const QList<ColumnaTabla> columnas = {
        Columna(QStringLiteral("Factura"), QStringLiteral("int"), ClaseColumna::Entero),
        Columna(QStringLiteral("Partida"), QStringLiteral("smallint"), ClaseColumna::Entero),
        Columna(QStringLiteral("Moneda"), QStringLiteral("int"), ClaseColumna::Entero, true),
        Columna(QStringLiteral("Subtotal"), QStringLiteral("decimal"), ClaseColumna::Decimal, false, -1, 14, 2),
        Columna(QStringLiteral("Cantidad"), QStringLiteral("decimal"), ClaseColumna::Decimal, false, -1, 12, 3),
        Columna(QStringLiteral("Saldo"), QStringLiteral("double"), ClaseColumna::Flotante),
        Columna(QStringLiteral("Fecha"), QStringLiteral("date"), ClaseColumna::Fecha),
        Columna(QStringLiteral("Modificado"), QStringLiteral("datetime"), ClaseColumna::FechaHora),
        Columna(QStringLiteral("Hora"), QStringLiteral("time"), ClaseColumna::Hora),
        Columna(QStringLiteral("Serie"), QStringLiteral("varchar"), ClaseColumna::Texto, false, 10),
        Columna(QStringLiteral("Observaciones"), QStringLiteral("text"), ClaseColumna::Texto, false, 65535),
        Columna(QStringLiteral("CBB"), QStringLiteral("longblob"), ClaseColumna::Bytes),
    };
    return columnas;
}

// A value from the file, as each kind of column would take it: either a value
// the column can hold or a reason.
void ConvierteValor(const QString &texto)
{
    for (const ColumnaTabla &columna : Columnas()) {
        const ValorConvertido convertido = ConvierteParaColumna(texto, columna);
        if (!convertido.valido) {
            Exige(!convertido.motivo.isEmpty());
            continue;
        }
        if (columna.clase == ClaseColumna::Texto && columna.largoMaximo >= 0)
            Exige(convertido.valor.toString().size() <= columna.largoMaximo);
        if (columna.clase == ClaseColumna::Entero && !convertido.valor.isNull()) {
            bool ok = false;
            const qlonglong n = convertido.valor.toLongLong(&ok);
            Exige(ok && (!columna.sinSigno || n >= 0));
        }
    }
}

// The structure the import reads: the import's own reading of the first line,
// the four column lists and the section line, then the records.
void RecorreArchivo(QByteArray datos)
{
    QBuffer buffer(&datos);
    buffer.open(QIODevice::ReadOnly);
    LectorTransferencia lector(&buffer, 4096);
    EstadoImportacion estado;
    bool sinVentas = false;
    QString error;
    if (!LeeListas(lector, estado, &sinVentas, &error)) {
        Exige(!error.isEmpty());
        return;
    }
    for (int lista = 0; lista < 4; ++lista)
        Exige(!estado.Campos(lista)->isEmpty());
    Exige(estado.byTipo == TipoVenta::Factura || estado.byTipo == TipoVenta::Remision);
    if (sinVentas)
        return;
    QString texto;
    qint64 antes = lector.BytesLeidos();
    while (lector.LeeItem(&texto)) {
        Exige(lector.BytesLeidos() > antes);
        if (Transferencia::EsLineaMarca(texto)) {
            if (texto == Transferencia::MarcaFin())
                return;
            estado.byTipo = TipoVenta::Remision;
        } else {
            const QStringList &campos = texto == Transferencia::EtiquetaEncabezado() ? estado.CamposVenta() : estado.CamposDetalle();
            QString valor;
            for (qsizetype i = 0; i < campos.size(); ++i) {
                if (!lector.LeeItem(&valor))
                    return;
                ConvierteValor(valor);
            }
        }
        antes = lector.BytesLeidos();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The regional forms the tests fix; values are read in them.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const QByteArray entrada(reinterpret_cast<const char *>(datos), qsizetype(largo));
    QTemporaryFile archivo(CarpetaTemporal() + QStringLiteral("/fuzz_qrx_XXXXXX"));
    if (!archivo.open())
        return 0;
    archivo.write(entrada);
    archivo.close();

    RevisaMarcas(archivo.fileName());

    QString error;
    // Small blocks so that matches across block ends are exercised too.
    Exige(ReparaComillas(archivo.fileName(), &error, {}, 7));
    QFile reparado(archivo.fileName());
    Exige(reparado.open(QIODevice::ReadOnly));
    const QByteArray despues = reparado.readAll();
    CompruebaReparacion(entrada, despues);

    RecorreArchivo(despues);
    return 0;
}
