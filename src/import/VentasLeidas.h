#pragma once
// The sales read by one import, in file order, kept small: 8 bytes per sale, its
// texts (UTF-8) in shared blocks, written against the same texts of the sale before
// (a series or a date that repeats costs nothing, an amount a few bytes), and each
// distinct reason once. A file of hundreds of thousands of sales so costs a few
// megabytes, where a list of VentaLeida would cost a hundred.
#include "VentaLeida.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <array>
#include <cstddef>
#include <deque>
#include <iterator>

class VentasLeidas
{
    static constexpr std::size_t kTextos = 7;
    using Textos = std::array<QByteArray, kTextos>;
    // Where the texts of the next sale start, and those of the one before.
    struct Lectura
    {
        qsizetype bloque = 0;
        qsizetype desde = 0;
        Textos textos;
    };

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
    TipoVenta Tipo(qsizetype i) const { return m_ventas.at(std::size_t(i)).remision ? TipoVenta::Remision : TipoVenta::Factura; }

    // Read-only walk in file order; each step gives a copy. A step reads one sale's
    // texts, where at(i) reads from the start of its run.
    class Iterador
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = VentaLeida;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = VentaLeida;

        Iterador(const VentasLeidas *ventas, qsizetype i) : m_ventas(ventas), m_i(i)
        {
            if (m_i < m_ventas->size())
                m_lectura = m_ventas->LecturaDe(m_i);
        }
        VentaLeida operator*() const { return m_ventas->Venta(m_i, m_lectura.textos); }
        Iterador &operator++()
        {
            if (++m_i < m_ventas->size())
                m_ventas->LeeSiguiente(m_i, m_lectura);
            return *this;
        }
        bool operator==(const Iterador &otro) const { return m_i == otro.m_i; }
        bool operator!=(const Iterador &otro) const { return m_i != otro.m_i; }

    private:
        const VentasLeidas *m_ventas;
        qsizetype m_i;
        Lectura m_lectura;
    };
    Iterador begin() const { return Iterador(this, 0); }
    Iterador end() const { return Iterador(this, size()); }

private:
    struct Registro
    {
        qint32 nuevoId = 0;
        quint32 motivo : 28 = 0;   // in m_motivos
        quint32 estado : 2 = 0;    // EstadoVenta
        quint32 contado : 1 = 0;
        quint32 remision : 1 = 0;  // TipoVenta::Remision
    };
    // Where the texts of a run of kVentasPorTramo sales start; the first of a run is
    // written against empty texts, so reading sale i starts at most that many back.
    struct Inicio
    {
        quint32 bloque = 0;
        quint32 desde = 0;
    };
    static constexpr qsizetype kVentasPorTramo = 16;

    quint32 Motivo(const QString &motivo);
    // Reads the texts of sale i, the one after those lectura holds.
    void LeeSiguiente(qsizetype i, Lectura &lectura) const;
    // Sale i read, from the start of its run.
    Lectura LecturaDe(qsizetype i) const;
    VentaLeida Venta(qsizetype i, const Textos &textos) const;

    // A deque grows a piece at a time: no copy of the whole list, no spare half.
    std::deque<Registro> m_ventas;
    std::deque<Inicio> m_inicios;   // one per kVentasPorTramo sales
    QList<QByteArray> m_bloques;
    Textos m_anteriores;   // of the last sale appended
    QList<QString> m_motivos{QString()};   // 0: none
    QHash<QString, quint32> m_numeroDeMotivo;
};
