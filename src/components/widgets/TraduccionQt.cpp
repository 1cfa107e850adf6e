/*
 * Answers Qt's requests for texts from its Spanish translation, held inside, and rewrites the word
 * for a file in what it finds. Carga has to run first, since until then the inner translator has
 * nothing to offer. Texts it lacks are looked up in a small fixed table.
 */
#include "TraduccionQt.h"

#include <QHash>
#include <QLibraryInfo>

namespace {

// What the file dialog shows in English even with the Spanish translation.
const QHash<QString, QString> &SinTraducir()
{
    static const QHash<QString, QString> textos{
        {QStringLiteral("Folder"), QStringLiteral("Carpeta")},
        {QStringLiteral("File Folder"), QStringLiteral("Carpeta")},
        {QStringLiteral("Drive"), QStringLiteral("Unidad")},
        {QStringLiteral("File"), QStringLiteral("Archivo")},
        {QStringLiteral("%1 File"), QStringLiteral("Archivo %1")},
        {QStringLiteral("Shortcut"), QStringLiteral("Acceso directo")},
        {QStringLiteral("Alias"), QStringLiteral("Alias")},
    };
    return textos;
}

// One word for a file across the program and Qt's dialogs.
QString ConArchivo(QString texto)
{
    // The replacement is case-sensitive, so each way of writing the word has its own pair.
    static const std::pair<const char *, const char *> cambios[] = {
        {"ficheros", "archivos"}, {"Ficheros", "Archivos"}, {"fichero", "archivo"}, {"Fichero", "Archivo"},
        {"FICHERO", "ARCHIVO"},
    };
    for (const auto &[de, a] : cambios)
        texto.replace(QLatin1String(de), QLatin1String(a));
    return texto;
}

} // namespace

bool TraduccionQt::Carga()
{
    return m_qt.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString TraduccionQt::translate(const char *contexto, const char *fuente, const char *desambiguacion, int n) const
{
    const QString traducido = m_qt.translate(contexto, fuente, desambiguacion, n);
    if (!traducido.isEmpty())
        return ConArchivo(traducido);
    // Looked up by source text alone, whatever the context. An unknown text gives a null string,
    // which tells Qt there is no translation here.
    return SinTraducir().value(QString::fromUtf8(fuente));
}
