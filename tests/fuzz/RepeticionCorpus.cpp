// Replays every file of the given folders through the fuzz entry point, so the corpus
// and every crash once found keep running as an ordinary test.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo);

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int archivos = 0;
    for (int i = 1; i < argc; ++i) {
        QDirIterator it(QString::fromLocal8Bit(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile archivo(it.next());
            if (!archivo.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "No se puede leer %s\n", qPrintable(archivo.fileName()));
                return 1;
            }
            const QByteArray datos = archivo.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(datos.constData()), size_t(datos.size()));
            ++archivos;
        }
    }
    std::printf("%d archivos repetidos\n", archivos);
    return archivos > 0 ? 0 : 1;
}
