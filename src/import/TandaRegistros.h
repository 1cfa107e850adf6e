#pragma once
// Records of the file as read, a few hundred at a time, on their way from the thread
// that reads the file to the threads that convert them. Their values keep the file's
// bytes: reading only finds where each value lies, decoding is left to the converting.
#include "TipoVenta.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

struct RegistroLeido
{
    bool detalle = false;
    TipoVenta tipo = TipoVenta::Factura;
    qint32 venta = 0;          // the number in the file of the header it is or belongs to
    qint64 bytesLeidos = 0;    // how far the file is read once it is
    qsizetype primerValor = 0;   // its first value among those of the batch
    qsizetype valores = 0;
};

struct TandaRegistros
{
    // How the reading went after the last record.
    enum class Fin : quint8 { Sigue, Marca, Error };

    quint64 numero = 0;   // its place among the batches of the file, 0 for the first
    QList<RegistroLeido> registros;
    QByteArray bytes;           // the values one after another, in Windows-1252
    QList<qsizetype> finales;   // where each value ends in bytes: the next one starts there
    Fin fin = Fin::Sigue;

    // A value more for the record being read: its bytes are in bytes already.
    void CierraValor() { finales << bytes.size(); }
    QStringList Valores(const RegistroLeido &registro) const;
    // Empty again, its room kept for the next records.
    void Vacia();
};
