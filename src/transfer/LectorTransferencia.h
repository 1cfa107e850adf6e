#pragma once
// Reads the lines and items of a sales transfer file (Windows-1252) from a
// device, a block at a time: memory does not grow with the file, only with the
// longest line or item, and that is capped.
//
// A line ends at CR or CR LF; a LF alone is part of the line. Items are
// separated by commas and line ends alike (CR, CR LF or LF); blanks before an
// item are skipped. A quoted item runs to the first double quote that a comma,
// a line end or the end of the file follows, so it may span line breaks and a
// stray double quote inside it stays part of the text.
//
// Both reads return false at the end of the file and on errors; Error() is
// empty in the first case and says what went wrong, and where, in the second.
#include "MarcasTransferencia.h"

#include <QByteArray>
#include <QString>

class QIODevice;

class LectorTransferencia
{
public:
    static constexpr qsizetype kLargoMaximo = Transferencia::kLargoMaximoItem;

    explicit LectorTransferencia(QIODevice *dispositivo, qsizetype largoMaximo = kLargoMaximo);

    bool LeeLinea(QString *linea);
    bool LeeItem(QString *item);
    // The same item with its bytes as the file has them, appended to *bytes: decoding
    // can then wait, and happen on another thread.
    bool LeeItem(QByteArray *bytes);

    // The item just read ended its line: a line end or the end of the file came
    // after it, not a comma.
    bool FinDeLinea() const { return m_finDeLinea; }
    // Nothing is left to read: end of the file, or an error stopped the reading.
    bool Fin() const;
    qint64 BytesLeidos() const { return m_consumidos; }
    // Line (1-based) where the next read starts.
    qint64 Linea() const { return m_linea; }
    QString Error() const { return m_error; }

private:
    bool Rellena();
    bool Disponible(qsizetype desplazamiento);
    char Caracter(qsizetype desplazamiento) const { return m_datos.at(m_pos + desplazamiento); }
    void Consume(qsizetype largo);
    void ConsumeSeparador();
    // Where the next item's text lies, from m_pos: *desde, *largo bytes; *hasta bytes
    // are consumed before its separator.
    bool UbicaItem(qsizetype *desde, qsizetype *largo, qsizetype *hasta);
    bool UbicaItemEntreComillas(qsizetype *desde, qsizetype *largo, qsizetype *hasta);
    bool UbicaItemSinComillas(qsizetype *largo, qsizetype *hasta);
    void PasaItem(qsizetype hasta);
    bool FallaPorLargo();

    QIODevice *m_dispositivo;
    qsizetype m_maximo;
    QByteArray m_datos;
    qsizetype m_pos = 0;
    bool m_agotado = false;
    qint64 m_consumidos = 0;
    qint64 m_linea = 1;
    bool m_finDeLinea = false;
    QString m_error;
};
