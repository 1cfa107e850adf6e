/*
 * Turns values into a form ready for binding, with texts and bytes gathered in one block per row.
 * De() picks the class from the variant's type and passes whatever has no class of its own to
 * Texto(), which writes UTF-8. Values refer to the block by offset, not by pointer, so they stay
 * right when the block grows and moves, but they mean nothing apart from the block they were added
 * to.
 */
#include "FilaEnlazable.h"

#include <QDateTime>
#include <QStringEncoder>

// A null variant leaves the default class, Nulo, whatever its type. bytes must point to a block,
// since texts and bytes are appended to it.
ValorEnlazable ValorEnlazable::De(const QVariant &valor, QByteArray *bytes)
{
    ValorEnlazable v;
    if (valor.isNull())
        return v;
    switch (valor.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        v.clase = Clase::Entero;
        v.entero = valor.toLongLong();
        return v;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        v.clase = Clase::SinSigno;
        // The 64 bits are kept as they are: 18446744073709551615 is stored as -1, and the class
        // SinSigno tells the reader to take them as unsigned.
        v.entero = static_cast<qint64>(valor.toULongLong());
        return v;
    case QMetaType::Double:
    case QMetaType::Float:
        v.clase = Clase::Real;
        v.real = valor.toDouble();
        return v;
    case QMetaType::QDate:
        v.clase = Clase::Fecha;
        v.fecha = valor.toDate();
        return v;
    case QMetaType::QTime:
        v.clase = Clase::Hora;
        v.hora = valor.toTime();
        return v;
    case QMetaType::QDateTime: {
        // The wall-clock date and time it holds, with no zone conversion.
        const QDateTime momento = valor.toDateTime();
        v.clase = Clase::FechaHora;
        v.fecha = momento.date();
        v.hora = momento.time();
        return v;
    }
    case QMetaType::QByteArray: {
        const QByteArray datos = valor.toByteArray();
        v.clase = Clase::Bytes;
        v.desde = bytes->size();
        v.largo = datos.size();
        bytes->append(datos);
        return v;
    }
    default:
        // A QString is read in place, without the copy toString() would hand over.
        return valor.typeId() == QMetaType::QString ? Texto(*static_cast<const QString *>(valor.constData()), bytes)
                                                     : Texto(valor.toString(), bytes);
    }
}

ValorEnlazable ValorEnlazable::Texto(QStringView texto, QByteArray *bytes)
{
    ValorEnlazable v;
    v.clase = Clase::Texto;
    v.desde = bytes->size();
    // Most texts are plain ASCII, whose UTF-8 is their own characters.
    const char16_t *letras = texto.utf16();
    // Counts the leading ASCII characters; only when that covers the whole text can each be copied
    // as one byte. An empty text also ends here, with length 0.
    qsizetype ascii = 0;
    while (ascii < texto.size() && letras[ascii] < 0x80)
        ++ascii;
    if (ascii == texto.size()) {
        bytes->resize(v.desde + ascii);
        char *destino = bytes->data() + v.desde;
        for (qsizetype i = 0; i < ascii; ++i)
            destino[i] = char(letras[i]);
        v.largo = ascii;
        return v;
    }
    QStringEncoder utf8(QStringEncoder::Utf8);
    // requiredSpace() is an upper bound, so the block is cut back afterwards to what was written.
    // "año" has three characters and takes four bytes: starting at 10, the block ends at 14.
    bytes->resize(v.desde + utf8.requiredSpace(texto.size()));
    char *fin = utf8.appendToBuffer(bytes->data() + v.desde, texto);
    v.largo = fin - (bytes->data() + v.desde);
    bytes->resize(v.desde + v.largo);
    return v;
}

void FilaEnlazable::AgregaTexto(QStringView texto)
{
    valores << ValorEnlazable::Texto(texto, &bytes);
}

void FilaEnlazable::Vacia()
{
    valores.resize(0);
    // resize(0) keeps the memory, which clear() would give back.
    bytes.resize(0);
}
