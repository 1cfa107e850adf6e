#pragma once
// The sales read by one import, in file order, kept small: 16 bytes per sale, its
// texts (UTF-8) in shared blocks and each distinct reason once. A file of hundreds
// of thousands of sales so costs a few megabytes, where a list of VentaLeida would
// cost a hundred.
#include "VentaLeida.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <cstddef>
#include <deque>
#include <iterator>

class VentasLeidas
{
public:
    qsizetype size() const { return qsizetype(m_ventas.size()); }
    bool isEmpty() const { return m_ventas.empty(); }
    // A copy: changing it changes nothing here (see PonResultado).
    VentaLeida at(qsizetype i) const;
    VentaLeida last() const { return at(size() - 1); }
    // Sales come in file order: venta.renglon is its place, size() + 1.
    void append(const VentaLeida &venta);
    VentasLeidas &operator<<(const VentaLeida &venta)
    {
        append(venta);
        return *this;
    }
    // Sale i takes the new Id, state and reason of venta; its texts stay.
    void PonResultado(qsizetype i, const VentaLeida &venta);
    // A run that was rolled back: no sale has an Id, the imported ones are refused with that reason.
    void Revierte(const QString &motivo);

    // What at(i) would give, without making the texts.
    qint32 NuevoId(qsizetype i) const { return m_ventas.at(std::size_t(i)).nuevoId; }
    TipoVenta Tipo(qsizetype i) const { return m_ventas.at(std::size_t(i)).tipo; }

    // Read-only walk in file order; each step gives a copy.
    class Iterador
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = VentaLeida;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = VentaLeida;

        Iterador(const VentasLeidas *ventas, qsizetype i) : m_ventas(ventas), m_i(i) {}
        VentaLeida operator*() const { return m_ventas->at(m_i); }
        Iterador &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const Iterador &otro) const { return m_i == otro.m_i; }
        bool operator!=(const Iterador &otro) const { return m_i != otro.m_i; }

    private:
        const VentasLeidas *m_ventas;
        qsizetype m_i;
    };
    Iterador begin() const { return Iterador(this, 0); }
    Iterador end() const { return Iterador(this, size()); }

private:
    struct Registro
    {
        qint32 nuevoId = 0;
        quint32 bloque = 0;
        quint32 motivo = 0;   // in m_motivos
        quint16 desde = 0;    // where its texts start in the block
        TipoVenta tipo = TipoVenta::Factura;
        quint8 estadoYContado = 0;   // EstadoVenta, and kContado when paid in cash

        static constexpr quint8 kContado = 0x80;
        EstadoVenta Estado() const { return EstadoVenta(estadoYContado & ~kContado); }
        bool Contado() const { return estadoYContado & kContado; }
        void Pon(EstadoVenta estado, bool contado) { estadoYContado = quint8(quint8(estado) | (contado ? kContado : 0)); }
    };
    quint32 Motivo(const QString &motivo);

    // A deque grows a piece at a time: no copy of the whole list, no spare half.
    std::deque<Registro> m_ventas;
    QList<QByteArray> m_bloques;
    QList<QString> m_motivos{QString()};   // 0: none
    QHash<QString, quint32> m_numeroDeMotivo;
};
