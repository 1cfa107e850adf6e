#!/usr/bin/env python3
"""Writes the sample data of the demo installation: datos1.sql (sales of three months),
datos2.sql (destination with some customers) and datos3.sql (a few rows for the
maintenance command). The output is committed; run this only to change the samples.
Always the same output: a fixed seed and a generator of our own."""

from datetime import date, datetime, time, timedelta
from decimal import ROUND_HALF_UP, Decimal
from pathlib import Path

CARPETA = Path(__file__).resolve().parent
POR_INSERT = 50


class Azar:
    """Linear congruential generator: the same sequence on every machine and version."""

    def __init__(self, semilla):
        self.estado = semilla

    def siguiente(self):
        self.estado = (self.estado * 6364136223846793005 + 1442695040888963407) % 2**64
        return self.estado >> 33

    def entero(self, minimo, maximo):
        return minimo + self.siguiente() % (maximo - minimo + 1)

    def elige(self, opciones):
        return opciones[self.siguiente() % len(opciones)]

    def probabilidad(self, p):
        return self.siguiente() % 1000 < p * 1000


CLIENTES = [
    # Clave, Nombre, Calle, Num. ext., Num. int., Colonia, CP, Ciudad, Estado, Teléfono, RFC, Vendedor
    ("C001", "Ferretería El Águila, S.A. de C.V.", "Av. Constituyentes", "145", "B", "Centro", "76000",
     "Querétaro", "Querétaro", "442 212 3344", "FEA990101AB1", "Luis Ángel"),
    ("C002", "Materiales Núñez", "Calle Hidalgo", "88", "", "San Juan de Dios", "37004", "León",
     "Guanajuato", "477 713 9020", "MNU050312QW3", "Sofía"),
    ("C003", "Tlapalería \"La Güera", "Priv. de los Álamos", "12", "", "Las Águilas", "78280",
     "San Luis Potosí", "San Luis Potosí", "444 817 5566", "GUEL710822HS9", "Ramón"),
    ("C004", "José María Peña Ibáñez", "Calle Morelos", "301", "4", "Chapultepec", "58260", "Morelia",
     "Michoacán", "443 315 0101", "PEIJ680430K21", "Luis Ángel"),
    ("C005", "Construcciones del Bajío, S. de R.L.", "Blvd. Adolfo López Mateos", "2050", "", "Jardines del Moral",
     "37160", "León", "Guanajuato", "477 779 4400", "CBA120605T55", "Sofía"),
    ("C006", "Distribuidora Ortiz & Hijos", "Av. Vallarta", "5120", "", "Camino Real", "45040", "Zapopan",
     "Jalisco", "33 3629 1188", "DOH030917LM2", "Ramón"),
    ("C007", "Plomería Ruíz", "Calle Juárez", "17", "", "El Carmen", "38080", "Celaya", "Guanajuato",
     "461 612 2230", "RUCJ800115AA7", "Luis Ángel"),
    ("C008", "Eléctrica Martínez", "Calle 5 de Mayo", "920", "", "Centro", "20000", "Aguascalientes",
     "Aguascalientes", "449 915 7070", "EMA100228R34", "Sofía"),
    ("C009", "Acabados Cañón", "Av. Guerrero", "455", "2-A", "Los Olivos", "36520", "Irapuato", "Guanajuato",
     "462 626 8181", "ACA151110PP0", "Ramón"),
    ("C010", "Refaccionaria Güemes", "Calle Zaragoza", "63", "", "La Piedad", "76150", "Querétaro", "Querétaro",
     "442 224 6060", "RGU090404ZX8", "Luis Ángel"),
    ("C011", "María de la Luz Echeverría Sáenz", "Calle Pípila", "7", "", "Marfil", "36250", "Guanajuato",
     "Guanajuato", "473 733 1212", "EESL750919MN4", "Sofía"),
    ("C012", "Pinturas y Barnices Ávila, S.A.", "Periférico Sur", "7800", "", "Santa María Tequepexpan",
     "45601", "Tlaquepaque", "Jalisco", "33 3631 4545", "PBA020814HG6", "Ramón"),
]

ARTICULOS = [
    # Artículo, Descripción, Unidad, Precio, fraccionable
    ("TUB-PVC-12", "Tubo PVC hidráulico 1/2\" x 6 m", "PZA", "48.50", False),
    ("CEM-GRIS-50", "Cemento gris, saco de 50 kg", "SACO", "245.00", False),
    ("VAR-38", "Varilla corrugada 3/8\"", "PZA", "112.30", False),
    ("CAB-THW-12", "Cable THW calibre 12, rollo de 100 m", "ROLLO", "1290.00", False),
    ("PIN-VIN-19", "Pintura vinílica blanca 19 L", "CUBETA", "1450.00", False),
    ("CLA-2", "Clavo estándar 2\"", "KG", "38.90", True),
    ("LLA-NAR-12", "Llave de nariz ½ pulgada", "PZA", "165.00", False),
    ("TOR-HEX-38", "Tornillo hexagonal 3/8 x 2\", caja c/50", "CAJA", "310.00", False),
    ("CIN-AIS", "Cinta de aislar negra", "PZA", "18.50", False),
    ("IMP-ACR-5", "Impermeabilizante acrílico 5 años, 19 L", "CUBETA", "1890.00", False),
    ("MAN-JAR-34", "Manguera para jardín ¾\" x 15 m", "PZA", "289.00", False),
    ("FOC-LED-9", "Foco LED 9 W luz cálida", "PZA", "42.00", False),
    ("SIL-TRA", "Silicón transparente 280 ml", "PZA", "79.90", False),
    ("BRO-ACE-14", "Broca para acero ¼\"", "PZA", "35.60", False),
    ("ARE-RIO", "Arena de río", "M3", "420.00", True),
    ("GRA-34", "Grava ¾\"", "M3", "460.00", True),
    ("YES-40", "Yeso, bulto de 40 kg", "BULTO", "135.00", False),
    ("CHA-INOX", "Chapa de acero inoxidable para puerta", "PZA", "389.00", False),
    ("PEG-AZU-20", "Pegazulejo gris 20 kg", "SACO", "115.00", False),
    ("TIN-1100", "Tinaco 1,100 L tricapa", "PZA", "2650.00", False),
]

OBSERVACIONES = [
    "Entregar en obra, después de las 10:00",
    "Pago con cheque del Banco del Norte",
    "Cliente recoge en mostrador",
    "Llamar antes de entregar: 442 212 3344",
    "Material para la obra \"Los Sauces",
    "Sin descuento, precio de lista",
]

COLUMNAS_VENTA = ("Id", "Factura", "Serie", "Cliente", "Fecha", "Hora", "Nombre", "Domicilio", "Colonia", "CP",
                  "Ciudad", "Estado", "Telefono", "RFC", "Vendedor", "Moneda", "Subtotal", "IVA", "ImpuestoAd",
                  "Usuario", "FormaPago", "Vence", "Pagos", "Desc1", "Desc2", "Desc3", "Desc4", "Desc5", "Calle",
                  "NumExterior", "NumInterior", "ReferenciaDomic", "Localidad", "Pais", "FolioPago", "Saldo",
                  "Observaciones", "Modificado", "CBB")
COLUMNAS_DETALLE = ("ID", "Partida", "Articulo", "Descripcion", "Unidad", "Cantidad", "Precio", "Importe",
                    "Observaciones")
COLUMNAS_CLIENTE = ("Clave", "Nombre", "Domicilio", "Colonia", "CP", "Ciudad", "Estado", "Telefono", "Telefono1",
                    "RFC", "FechaRegistro", "Vendedor", "Precio", "Desc1", "Desc2", "Desc3", "Desc4", "Desc5",
                    "Calle", "NumExterior", "NumInterior", "ReferenciaDomic", "Localidad", "Pais", "UltVta",
                    "UltPago")

CENTAVO = Decimal("0.01")


class Binario(bytes):
    """A LONGBLOB value, written as a hexadecimal literal."""


def literal(valor):
    if valor is None:
        return "NULL"
    if isinstance(valor, Binario):
        return "X'" + valor.hex().upper() + "'"
    if isinstance(valor, (int, Decimal)):
        return str(valor)
    if isinstance(valor, datetime):
        return "'" + valor.strftime("%Y-%m-%d %H:%M:%S") + "'"
    if isinstance(valor, (date, time)):
        return "'" + valor.isoformat() + "'"
    return "'" + str(valor).replace("\\", "\\\\").replace("'", "''") + "'"


def inserts(tabla, columnas, filas):
    lineas = []
    for inicio in range(0, len(filas), POR_INSERT):
        grupo = filas[inicio:inicio + POR_INSERT]
        lineas.append("INSERT INTO `%s` (%s) VALUES\n" % (tabla, ", ".join("`%s`" % c for c in columnas)))
        lineas.append(",\n".join("(" + ", ".join(literal(v) for v in fila) + ")" for fila in grupo) + ";\n")
    return "".join(lineas)


def fila_cliente(cliente, registro, ultima_venta=None, ultimo_pago=None):
    clave, nombre, calle, exterior, interior, colonia, cp, ciudad, estado, telefono, rfc, vendedor = cliente
    domicilio = calle + " " + exterior + ((" int. " + interior) if interior else "")
    return (clave, nombre, domicilio, colonia, cp, ciudad, estado, telefono, "", rfc, registro, vendedor,
            1, Decimal("0.00"), Decimal("0.00"), Decimal("0.00"), Decimal("0.00"), Decimal("0.00"), calle,
            exterior, interior, "", ciudad, "México", ultima_venta, ultimo_pago)


def dias_habiles(desde, hasta):
    dia = desde
    while dia <= hasta:
        if dia.weekday() != 6:
            yield dia
        dia += timedelta(days=1)


def ventas(azar, cuantas, desde, hasta, serie_factura, serie_remision, primer_folio):
    """Sales spread over the business days of the period, in date order; both kinds."""
    dias = list(dias_habiles(desde, hasta))
    fechas = sorted(azar.elige(dias) for _ in range(cuantas))
    tablas = {"facturas": ([], []), "remisiones": ([], [])}
    folio = {"facturas": primer_folio, "remisiones": primer_folio // 2}
    for fecha in fechas:
        tabla = "facturas" if azar.probabilidad(0.6) else "remisiones"
        encabezados, detalles = tablas[tabla]
        ident = len(encabezados) + 1
        cliente = azar.elige(CLIENTES)
        hora = time(azar.entero(9, 18), azar.entero(0, 59), azar.entero(0, 59))
        subtotal = Decimal("0.00")
        for partida in range(1, azar.entero(1, 6) + 1):
            articulo, descripcion, unidad, precio, fraccion = azar.elige(ARTICULOS)
            if fraccion:
                cantidad = Decimal(azar.entero(250, 12000)) / 1000
            else:
                cantidad = Decimal(azar.entero(1, 40))
            precio = Decimal(precio)
            importe = (cantidad * precio).quantize(CENTAVO, ROUND_HALF_UP)
            subtotal += importe
            detalles.append((ident, partida, articulo, descripcion, unidad, cantidad.quantize(Decimal("0.001")),
                             precio.quantize(Decimal("0.0001")), importe, None))
        iva = (subtotal * Decimal("0.16")).quantize(CENTAVO, ROUND_HALF_UP)
        contado = azar.probabilidad(0.4)
        if contado:
            forma, vence, pagos, saldo = "E", fecha, 1, Decimal("0.00")
        else:
            plazo, pagos = azar.elige([(15, 1), (30, 1), (30, 2), (45, 3), (60, 4), (90, 3)])
            forma, vence, saldo = "C", fecha + timedelta(days=plazo), subtotal + iva
        clave, nombre, calle, exterior, interior, colonia, cp, ciudad, estado, telefono, rfc, vendedor = cliente
        domicilio = calle + " " + exterior + ((" int. " + interior) if interior else "")
        observaciones = azar.elige(OBSERVACIONES) if azar.probabilidad(0.15) else ""
        modificado = datetime.combine(fecha, hora) + timedelta(minutes=azar.entero(1, 90))
        # Some invoices carry their stamp image; it is never transferred.
        cbb = Binario(b"\x89PNG\r\n\x1a\n" + bytes([ident % 256]) * 16) if tabla == "facturas" and ident % 25 == 0 else None
        encabezados.append((ident, folio[tabla], serie_factura if tabla == "facturas" else serie_remision, clave,
                            fecha, hora, nombre, domicilio, colonia, cp, ciudad, estado, telefono, rfc, vendedor, 1,
                            subtotal, iva, Decimal("0.00"), azar.elige(["ADMIN", "CAJA1", "CAJA2"]), forma, vence,
                            pagos, Decimal("0.00"), Decimal("0.00"), Decimal("0.00"), Decimal("0.00"),
                            Decimal("0.00"), calle, exterior, interior, "", ciudad, "México", None, saldo,
                            observaciones, modificado, cbb))
        folio[tabla] += 1
    return tablas


def escribe(nombre, comentario, partes):
    texto = "-- " + comentario + "\n-- Generated by generar.py: edit that script, not this file.\n\n" + "".join(partes)
    (CARPETA / nombre).write_text(texto, encoding="utf-8")


def archivo_con_ventas(nombre, comentario, tablas, clientes, contadores):
    partes = [inserts("clientes", COLUMNAS_CLIENTE, clientes)]
    for tabla, (encabezados, detalles) in tablas.items():
        if encabezados:
            partes.append(inserts(tabla, COLUMNAS_VENTA, encabezados))
            partes.append(inserts(tabla + "detalle", COLUMNAS_DETALLE, detalles))
    partes.append("UPDATE `contadores` SET `Ultimo` = %d WHERE `Nombre` = 'Foliote';\n" % contadores[0])
    partes.append("UPDATE `contadores` SET `Ultimo` = %d WHERE `Nombre` = 'Movimiento';\n" % contadores[1])
    escribe(nombre, comentario, partes)


def clientes_con_ultima_venta(tablas):
    ultima = {}
    for encabezados, _ in tablas.values():
        for venta in encabezados:
            ultima[venta[3]] = max(ultima.get(venta[3], venta[4]), venta[4])
    return [fila_cliente(c, date(2024, 3, 1) + timedelta(days=17 * i), ultima.get(c[0]))
            for i, c in enumerate(CLIENTES)]


def main():
    azar = Azar(20260901)
    origen = ventas(azar, 320, date(2026, 9, 1), date(2026, 11, 30), "A", "R", 1001)
    archivo_con_ventas("datos1.sql", "Demo source installation: sales of September to November 2026.", origen,
                       clientes_con_ultima_venta(origen), (350, 910))

    destino = [fila_cliente(c, date(2023, 6, 5) + timedelta(days=40 * i), date(2026, 8, 28))
               for i, c in enumerate(CLIENTES) if c[0] in ("C001", "C004", "C007", "C010")]
    escribe("datos2.sql", "Demo destination installation: some customers, no sales yet.", [
        inserts("clientes", COLUMNAS_CLIENTE, destino),
        inserts("saldoscli", ("Clave", "Saldo"), [(c[0], Decimal("0.00")) for c in destino]),
        "UPDATE `contadores` SET `Ultimo` = 1500 WHERE `Nombre` = 'Foliote';\n",
        "UPDATE `contadores` SET `Ultimo` = 8200 WHERE `Nombre` = 'Movimiento';\n",
    ])

    mantenimiento = ventas(Azar(20261201), 8, date(2026, 12, 1), date(2026, 12, 5), "M", "N", 1)
    archivo_con_ventas("datos3.sql", "Demo installation for the maintenance command: a few sales to empty.",
                       mantenimiento, clientes_con_ultima_venta(mantenimiento)[:3], (10, 20))


if __name__ == "__main__":
    main()
