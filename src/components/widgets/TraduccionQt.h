#pragma once
// Qt's own dialogs in the program's Spanish: Qt's Spanish translation, with "archivo"
// where it says "fichero" and the few names it leaves in English (a folder's type).
#include <QTranslator>

class TraduccionQt : public QTranslator
{
public:
    // False when Qt's Spanish translation is not installed; the texts stay Qt's own.
    bool Carga();

    QString translate(const char *contexto, const char *fuente, const char *desambiguacion = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_qt.isEmpty(); }

private:
    QTranslator m_qt;
};
