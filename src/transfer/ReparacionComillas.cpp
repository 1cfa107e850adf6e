#include "ReparacionComillas.h"

#include <QByteArray>
#include <QFile>


namespace {

constexpr char kComillas = '"';
constexpr char kAcento = char(0xB4);

constexpr qsizetype kTramo = 64;

// False when no match starts in the kTramo positions from u (kTramo + 2 bytes readable).
// Written without branches so that the compiler tests the whole stretch in vector
// registers: a transfer file is full of double quotes, and a scan that stops at each
// of them is several times slower than copying the file.
bool PuedeHaberCoincidencia(const unsigned char *u)
{
    unsigned hay = 0;
    for (qsizetype i = 0; i < kTramo; ++i)
        hay |= unsigned(u[i] == kComillas) & unsigned(u[i + 1] == kComillas)
               & (unsigned(u[i + 2] == ' ') | unsigned(u[i + 2] == '|'));
    return hay != 0;
}

// Marks the matches that start in [0, hasta); the bytes after hasta are only looked at.
// A match leaves 0xB4 where the next window would start, so matches never overlap
// and one forward pass gives what a scan position by position gives.
bool ReparaBloque(char *datos, qsizetype hasta, qsizetype largo)
{
    bool cambio = false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(datos);
    for (qsizetype p = 0; p < hasta;) {
        if (p + kTramo <= hasta && p + kTramo + 2 <= largo && !PuedeHaberCoincidencia(bytes + p)) {
            p += kTramo;
            continue;
        }
        for (const qsizetype fin = qMin(p + kTramo, hasta); p < fin;) {
            if (p + 2 < largo && datos[p] == kComillas && datos[p + 1] == kComillas
                && (datos[p + 2] == ' ' || datos[p + 2] == '|')) {
                datos[p] = kAcento;
                datos[p + 1] = kAcento;
                cambio = true;
                p += 3;
            } else {
                ++p;
            }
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
