#pragma once
// The fixed texts of a sales transfer file: marker lines, section lines, record
// tags and the order of its four column lists.
#include <QChar>
#include <QString>
#include <QStringList>

namespace Transferencia {

// U+00A0 (byte 0xA0) opens and closes every marker and section line.
inline constexpr QChar kSeparadorMarca = QChar(0x00A0);
// What a double quote inside a value travels as (byte 0xB4, "´").
inline constexpr QChar kAcentoComillas = QChar(0x00B4);
// The longest item (characters between its quotes) that the reader takes and the
// writer writes: one limit for both sides, so no file is written that fails its import.
inline constexpr qsizetype kLargoMaximoItem = 16 * 1024 * 1024;

inline QString MarcaInicio() { return QStringLiteral("\u00A0qRX\u00A0"); }
inline QString MarcaFin() { return QStringLiteral("\u00A0Qrx\u00A0"); }

inline QString TablaFacturas() { return QStringLiteral("facturas"); }
inline QString TablaRemisiones() { return QStringLiteral("remisiones"); }
// "facturas" -> "facturasdetalle".
inline QString TablaDetalle(const QString &tablaEncabezado) { return tablaEncabezado + QStringLiteral("detalle"); }

// The column lists always come in this order, whatever the file carries.
inline QStringList TablasDeListas()
{
    return {TablaFacturas(), TablaDetalle(TablaFacturas()), TablaRemisiones(), TablaDetalle(TablaRemisiones())};
}

inline QString LineaSeccion(const QString &tabla) { return kSeparadorMarca + tabla + kSeparadorMarca; }
inline bool EsLineaSeccionFacturas(const QString &linea) { return linea == LineaSeccion(TablaFacturas()); }
// Marker and section lines read as one item starting with U+00A0.
inline bool EsLineaMarca(const QString &item) { return item.startsWith(kSeparadorMarca); }

inline QString EtiquetaEncabezado() { return QStringLiteral("M"); }
inline QString EtiquetaDetalle() { return QStringLiteral("D"); }

} // namespace Transferencia
