#include "ReparacionComillas.h"

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace {

constexpr char kComillas = '"';
constexpr char kAcento = char(0xB4);

// Marks the matches that start in [0, hasta); the bytes after hasta are only looked at.
// A match leaves 0xB4 where the next window would start, so matches never overlap
// and one forward pass gives what a scan position by position gives.
bool ReparaBloque(char *datos, qsizetype hasta, qsizetype largo)
{
    bool cambio = false;
    for (qsizetype p = 0; p < hasta;) {
        const void *encontrado = std::memchr(datos + p, kComillas, size_t(hasta - p));
        if (!encontrado)
            break;
        p = static_cast<const char *>(encontrado) - datos;
        if (p + 2 < largo && datos[p + 1] == kComillas && (datos[p + 2] == ' ' || datos[p + 2] == '|')) {
            datos[p] = kAcento;
            datos[p + 1] = kAcento;
            cambio = true;
            p += 3;
        } else {
            ++p;
        }
    }
    return cambio;
}

} // namespace

bool ReparaComillas(const QString &rutaCopia, QString *error,
                    const std::function<void(qint64, qint64)> &avance, qint64 tamanoBloque)
{
    Q_ASSERT(tamanoBloque > 0);
    QFile copia(rutaCopia);
    if (!copia.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        *error = QStringLiteral("No se pudo abrir la copia «%1»: %2").arg(rutaCopia, copia.errorString());
        return false;
    }
    const qint64 total = copia.size();
    QByteArray bloque;
    for (qint64 desde = 0; desde < total; desde += tamanoBloque) {
        // Two bytes beyond the block let a match that starts at its end be seen.
        const qint64 largo = qMin(tamanoBloque + 2, total - desde);
        bloque.resize(largo);
        if (!copia.seek(desde) || copia.read(bloque.data(), largo) != largo) {
            *error = QStringLiteral("No se pudo leer la copia «%1»: %2").arg(rutaCopia, copia.errorString());
            return false;
        }
        if (ReparaBloque(bloque.data(), qMin(tamanoBloque, largo), largo)
            && (!copia.seek(desde) || copia.write(bloque) != largo)) {
            *error = QStringLiteral("No se pudo escribir la copia «%1»: %2").arg(rutaCopia, copia.errorString());
            return false;
        }
        if (avance)
            avance(qMin(desde + tamanoBloque, total), total);
    }
    if (!copia.flush()) {
        *error = QStringLiteral("No se pudo escribir la copia «%1»: %2").arg(rutaCopia, copia.errorString());
        return false;
    }
    return true;
}
