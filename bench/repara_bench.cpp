// Repairs the double quotes of a copy in place, as the import run does with its
// temporary copy, so that the repair can be timed as a whole process.
//   repara_bench COPIA
#include "ReparacionComillas.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Uso: repara_bench COPIA\n");
        return 2;
    }
    QString error;
    if (!ReparaComillas(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
