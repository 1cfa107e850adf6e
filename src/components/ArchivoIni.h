#pragma once
// The text of an INI file as it lies on disk: its lines with their own ends, its
// encoding (UTF-8, or Windows-1252 when the bytes are not valid UTF-8) and its
// byte-order mark. Section and key names match as Windows' own INI functions match
// them: blanks around them aside and without regard to case; the first section and
// the first key of a name are the ones read and written.
#include <QByteArray>
#include <QList>
#include <QString>

class ArchivoIni
{
public:
    explicit ArchivoIni(const QByteArray &bytes);

    // The empty text when the section or the key is missing.
    QString Valor(const QString &seccion, const QString &clave) const;

    // The file's bytes with the key set. Only that key's line changes, or one line is
    // added at the end of its section, or the section is added at the end; everything
    // else keeps its bytes. False when the file's encoding lacks a character of it.
    bool ConValor(const QString &seccion, const QString &clave, const QString &valor, QByteArray *bytes) const;

private:
    struct Linea
    {
        QByteArray bytes;       // with its line end
        QString seccion;        // the name of a section line, else null
        QString clave;          // the name of a key line, else null
        qsizetype inicioValor = 0;
        qsizetype finValor = 0;
    };
    struct Posicion
    {
        qsizetype seccion = -1;     // the section line
        qsizetype ultima = -1;      // its last key line (the section line when it has none)
        qsizetype clave = -1;       // the key's line
    };

    Linea Analiza(const QByteArray &bytes) const;
    Posicion Busca(const QString &seccion, const QString &clave) const;
    QString Decodifica(const QByteArray &bytes) const;
    bool Codifica(const QString &texto, QByteArray *bytes) const;
    QByteArray FinDeLinea() const;

    QByteArray m_bom;
    bool m_utf8 = true;
    QList<Linea> m_lineas;
};
