#pragma once
// Writes the lines and items of a sales transfer file: Windows-1252, one byte
// per character, every line ending with CR LF, no byte-order mark.
//
// Every call returns false once something went wrong; Error() then says what.
// In a name or a fixed text, a character that Windows-1252 lacks refuses the
// whole item (nothing of it is written) and CaracterInvalido() holds it; in a
// value it is written "?". Output is buffered: Termina() writes the rest and
// must be called (and checked) before the device is closed.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QIODevice;

class EscritorTransferencia
{
public:
    explicit EscritorTransferencia(QIODevice *dispositivo);
    EscritorTransferencia(const EscritorTransferencia &) = delete;
    EscritorTransferencia &operator=(const EscritorTransferencia &) = delete;

    bool EscribeMarcaInicio();
    bool EscribeMarcaFin();
    bool EscribeSeccion(const QString &tabla);
    // The characters as they are, then CR LF.
    bool EscribeLinea(const QString &linea);
    // A text item that continues the line: the item, a comma.
    bool EscribeTexto(const QString &texto);
    // A text item that ends the line: the item, CR LF.
    bool EscribeTextoFinal(const QString &texto);
    // The table name as a text item, a comma, n as a number item, CR LF.
    bool EscribeEncabezadoLista(const QString &tabla, int n);
    // A value as a text item that continues the line or, when `final`, ends it. A
    // character that Windows-1252 lacks is written "?", as a Windows program writing
    // its ANSI code page does, and Sustituidos() names it.
    bool EscribeValor(const QString &texto, bool final);
    // The same from the value's UTF-8, encoded straight into the file's bytes.
    bool EscribeValorUtf8(QByteArrayView texto, bool final);
    // The characters that the last value written took as "?", each once, in order.
    const QStringList &Sustituidos() const { return m_sustituidos; }
    // Why a value holds "?": its characters and their codes.
    static QString MotivoSustitucion(const QStringList &caracteres);

    // Writes what is still buffered and flushes the device.
    bool Termina();

    QString Error() const { return m_error; }
    // The character (one or two UTF-16 units) that Windows-1252 lacks; empty otherwise.
    QString CaracterInvalido() const { return m_caracterInvalido; }

private:
    enum class Comillas { Tal, ComoAcento };
    enum class Faltantes { Rechaza, Sustituye };
    bool Agrega(const QString &texto, Comillas comillas, Faltantes faltantes = Faltantes::Rechaza);
    bool AgregaTexto(const QString &texto, char terminacion, Faltantes faltantes = Faltantes::Rechaza);
    bool AgregaUtf8(QByteArrayView texto);
    bool CierraTexto(char terminacion);
    bool Vacia();
    bool Descarga();

    QIODevice *m_dispositivo;
    QByteArray m_pendiente;
    QString m_error;
    QString m_caracterInvalido;
    QStringList m_sustituidos;
};
