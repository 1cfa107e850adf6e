/*
 * Reads the head of a transfer file in one forward pass, leaving the reader just after the first
 * section line. LeeListas drives it and fills the state, LeeCuenta checks each count before it
 * sizes a list, and FinDentroDeLista words a failed read. On failure the lists already read stay
 * in the state.
 */
#include "LecturaListas.h"

#include "LectorTransferencia.h"
#include "MarcasTransferencia.h"

#include <QRegularExpression>

namespace {
QString FinDentroDeLista(const LectorTransferencia &lector, const QString &tabla)
{
    // The reader's own error comes first; without one, the failed read means the file ended.
    if (!lector.Error().isEmpty())
        return lector.Error();
    return QStringLiteral("El archivo termina dentro de la lista de columnas de %1 (línea %2).")
        .arg(tabla)
        .arg(lector.Linea());
}

// A count is a signed 16-bit whole number, and a list without columns cannot
// carry any record.
bool LeeCuenta(LectorTransferencia &lector, const QString &tabla, int *cuenta, QString *error)
{
    // Taken before the read, which may move the reader on to a later line.
    const qint64 linea = lector.Linea();
    QString texto;
    if (!lector.LeeItem(&texto)) {
        *error = FinDentroDeLista(lector, tabla);
        return false;
    }
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    bool valido = false;
    // toShort alone would accept "+5" or " 5", so the digits are checked first. "40000" passes
    // that check but overflows the short, and "0" is refused by the test below.
    const short n = digitos.match(texto).hasMatch() ? texto.toShort(&valido) : 0;
    if (!valido || n <= 0) {
        *error = QStringLiteral("La lista de columnas de %1 (línea %2) no da un número de columnas válido: "
                                "\"%3\" no es un número entero positivo de hasta 32767.")
                     .arg(tabla)
                     .arg(linea)
                     .arg(texto.left(40));
        return false;
    }
    *cuenta = n;
    return true;
}
} // namespace

bool LeeListas(LectorTransferencia &lector, EstadoImportacion &estado, bool *sinVentas, QString *error)
{
    QString texto;
    if (!lector.LeeLinea(&texto)) {
        *error = lector.Error().isEmpty() ? QStringLiteral("El archivo está vacío.") : lector.Error();
        return false;
    }
    const QStringList tablas = Transferencia::TablasDeListas();
    for (int lista = 0; lista < tablas.size(); ++lista) {
        // The name in the list head is not compared: the lists go by their place.
        if (!lector.LeeItem(&texto)) {
            *error = FinDentroDeLista(lector, tablas.at(lista));
            return false;
        }
        int n = 0;
        if (!LeeCuenta(lector, tablas.at(lista), &n, error))
            return false;
        QStringList &campos = *estado.Campos(lista);
        // Emptied first, so that names from an earlier read do not stay ahead of the new ones.
        campos.clear();
        campos.reserve(n);
        for (int i = 0; i < n; ++i) {
            if (!lector.LeeItem(&texto)) {
                *error = FinDentroDeLista(lector, tablas.at(lista));
                return false;
            }
            campos << texto;
        }
    }
    *sinVentas = false;
    if (!lector.LeeLinea(&texto)) {
        if (!lector.Error().isEmpty()) {
            *error = lector.Error();
            return false;
        }
        // A file that ends right after its lists is not an error here. Clearing the text keeps the
        // last column name from being compared as if it were the section line.
        texto.clear();
    }
    *sinVentas = texto == Transferencia::MarcaFin();
    // Any line not recognised as the invoice section gives Remision.
    estado.byTipo = Transferencia::EsLineaSeccionFacturas(texto) ? TipoVenta::Factura : TipoVenta::Remision;
    return true;
}
