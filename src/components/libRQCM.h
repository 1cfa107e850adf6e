#pragma once
// INI access, number and date conversions and the keyboard rules of the entry boxes.
#include <QChar>
#include <QDate>
#include <QString>

class libRQCM
{
public:
    // Empty text when the file, section or key is missing. Files in UTF-8 or
    // Windows-1252; names without regard to case.
    QString LeeIni(const QString &seccion, const QString &clave, const QString &archivo) const;
    // Creates what is missing; keeps every other byte of the file, its encoding, line
    // ends, permissions and owner as they were. False when it cannot write.
    bool EscribeIni(const QString &seccion, const QString &clave, const QString &valor,
                    const QString &archivo) const;

    // Leading number of a text in the regional form; 0 for an empty or non-numeric text.
    static double rqVal(const QString &texto);
    // yyyy-MM-dd, to stand between single quotes.
    static QString FechaSQL(const QDate &fecha);

    // Input mask and display format of the date boxes, from the regional short date.
    static QString MascaraFecha();
    static QString FormatoFecha();

    // What the control should do after a key.
    enum class Accion { Ninguna, Siguiente, Anterior };
    // Enter moves on; filter "9" lets only digits through, "!" turns letters to capitals.
    // A cancelled character becomes QChar() (null).
    static Accion Enter(QChar &caracter, const QString &filtro = QString());
    // Up and down arrows (Qt key codes) move between controls; the key becomes 0 when consumed.
    static Accion Teclas(int &codigoTecla);
};
