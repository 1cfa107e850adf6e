#!/usr/bin/env python3
"""Fills a host database for the benchmarks: writes SQL to standard output.

  genera_ventas.py ventas --ventas N [--clientes C] [--semilla S] [--prefijo C] [--sin-pulgadas]
      N sales of both kinds (invoices and delivery notes, about five lines each),
      credit and cash, for C customers, dated 2023-01-02 to 2024-12-30, plus the
      customers themselves.
  genera_ventas.py historial --cliente CLAVE [--movimientos M] [--semilla S]
      One customer with M account statement movements before 2023 (charges and
      payments with their running balances), its balance row and the counters
      past the numbers used.

The same arguments always give the same rows. Pipe the output into `mariadb`
on a database that already holds sql/esquema.sql.
"""
import argparse
import datetime
import random
import sys

FILAS_POR_INSERT = 500
INICIO = datetime.date(2023, 1, 2)
DIAS = (datetime.date(2024, 12, 30) - INICIO).days

NOMBRES = ["José", "María", "Juan", "Guadalupe", "Francisco", "Verónica", "Jesús", "Mónica",
           "Raúl", "Inés", "Martín", "Sofía", "Ramón", "Begoña", "Andrés", "Lucía", "Joaquín",
           "Elena", "Tomás", "Rocío", "Héctor", "Ángela", "Víctor", "Noemí", "Óscar", "Dolores"]
APELLIDOS = ["Hernández", "García", "Martínez", "López", "González", "Pérez", "Rodríguez",
             "Sánchez", "Ramírez", "Gómez", "Díaz", "Vázquez", "Jiménez", "Núñez", "Muñoz",
             "Ordóñez", "Peña", "Castañeda", "Ibáñez", "Méndez", "Domínguez", "Álvarez", "Cortés"]
NEGOCIOS = ["Ferretería", "Abarrotes", "Materiales", "Papelería", "Tlapalería", "Construcciones",
            "Distribuidora", "Comercializadora", "Refaccionaria"]
NOMBRES_NEGOCIO = ["La Única", "El Águila", "San José", "Peñasco", "Los Álamos", "Del Bajío",
                   "La Montaña", "El Señor de los Milagros", "Guadalupana", "Hermanos Núñez"]
CALLES = ["Av. Benito Juárez", "Calle Hidalgo", "Blvd. Adolfo López Mateos", "Calle Morelos",
          "Av. Revolución", "Calle Allende", "Privada de los Pinos", "Calzada Independencia",
          "Calle Niños Héroes", "Av. Constitución"]
COLONIAS = ["Centro", "Jardines del Bosque", "Lomas de Chapultepec", "San Ángel", "La Joya",
            "Ampliación Guadalupe", "Fraccionamiento Las Américas", "Barrio de Santiago"]
CIUDADES = [("Mérida", "Yucatán"), ("Querétaro", "Querétaro"), ("León", "Guanajuato"),
            ("Morelia", "Michoacán"), ("Monterrey", "Nuevo León"), ("Toluca", "Estado de México"),
            ("San Luis Potosí", "San Luis Potosí"), ("Culiacán", "Sinaloa"), ("Mazatlán", "Sinaloa"),
            ("Tuxtla Gutiérrez", "Chiapas"), ("Cancún", "Quintana Roo"), ("Zacatecas", "Zacatecas")]
VENDEDORES = ["Rubén Ochoa", "Susana Peña", "Iván Cárdenas", "Marisol Ibáñez", "Ernesto Uribe"]
USUARIOS = ["ADMIN", "CAJA1", "CAJA2", "VENTAS"]
ARTICULOS = [
    ("Cemento gris de 50 kg", "SACO", 189.5),
    ("Varilla corrugada de 3/8 por 12 m", "PZA", 142.0),
    ("Martillo de uña de 16 oz, mango de fibra", "PZA", 215.9),
    ("Pintura vinílica blanca, cubeta de 19 L", "CUB", 1349.0),
    ("Cable eléctrico calibre 12, rollo de 100 m", "ROL", 1890.0),
    ("Tornillo de cabeza hexagonal ¼ por 2", "CAJA", 96.4),
    ("Llave de paso de ½ de bronce", "PZA", 158.75),
    ("Impermeabilizante acrílico térmico", "CUB", 1120.0),
    ("Arena de río cernida", "M3", 420.0),
    ("Azulejo cerámico de 20 por 30, caja de 1.5 m²", "CAJA", 265.3),
    ("Pegamento para piso, saco de 20 kg", "SACO", 148.0),
    ("Manguera reforzada de ¾, 15 m", "PZA", 329.0),
    ("Cinta métrica de 5 m con freno", "PZA", 89.9),
    ("Clavo estándar de 2½, caja de 1 kg", "KG", 47.5),
    ("Brocha de cerda natural de 4", "PZA", 64.0),
    ("Lámpara LED de 9 W luz cálida", "PZA", 38.9),
    ("Taladro percutor de ½ con maletín", "PZA", 1799.0),
    ("Silicón transparente para baño", "PZA", 72.5),
]
# Inch marks as older files carry them: two double quotes followed by a blank.
PULGADAS = [
    ("Tubo galvanizado de 1\"\" x 6 m", "PZA", 512.0),
    ("Codo de PVC de 2\"\" a 90°", "PZA", 18.6),
]
OBSERVACIONES = ["Entrega en almacén, planta baja", "Pago con transferencia; confirmar depósito",
                 "Cliente recoge en sucursal Mérida", "Factura con descuento por volumen, 5%",
                 "Llamar antes de entregar: después de las 15:00", "Revisión de mercancía al recibir"]


def texto(valor):
    if valor is None:
        return "NULL"
    if isinstance(valor, str):
        return "'" + valor.replace("\\", "\\\\").replace("'", "\\'") + "'"
    if isinstance(valor, float):
        return repr(valor)
    if isinstance(valor, (datetime.date, datetime.time, datetime.datetime)):
        return "'" + valor.isoformat(sep=" ") + "'" if isinstance(valor, datetime.datetime) \
            else "'" + valor.isoformat() + "'"
    return str(valor)


class Insercion:
    """Multi-row INSERTs of at most FILAS_POR_INSERT rows."""

    def __init__(self, salida, tabla, columnas):
        self.salida = salida
        self.cabeza = "INSERT INTO `%s` (%s) VALUES\n" % (tabla, ",".join("`%s`" % c for c in columnas))
        self.filas = []

    def agrega(self, valores):
        self.filas.append("(" + ",".join(texto(v) for v in valores) + ")")
        if len(self.filas) >= FILAS_POR_INSERT:
            self.vacia()

    def vacia(self):
        if self.filas:
            self.salida.write(self.cabeza + ",\n".join(self.filas) + ";\n")
            self.filas = []


def rfc(azar):
    letras = "".join(azar.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(4))
    return "%s%02d%02d%02d%s" % (letras, azar.randint(50, 99), azar.randint(1, 12), azar.randint(1, 28),
                                 "".join(azar.choice("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789") for _ in range(3)))


def cliente(azar, clave):
    if azar.random() < 0.4:
        nombre = "%s %s" % (azar.choice(NEGOCIOS), azar.choice(NOMBRES_NEGOCIO))
    else:
        nombre = "%s %s %s" % (azar.choice(NOMBRES), azar.choice(APELLIDOS), azar.choice(APELLIDOS))
    ciudad, estado = azar.choice(CIUDADES)
    calle = azar.choice(CALLES)
    exterior = str(azar.randint(1, 2500))
    interior = azar.choice([None, None, "A", "3", "Local 2"])
    descuento = azar.choice([0.0, 0.0, 0.0, 2.5, 5.0])
    return {
        "Clave": clave, "Nombre": nombre,
        "Domicilio": "%s %s%s" % (calle, exterior, ", int. " + interior if interior else ""),
        "Colonia": azar.choice(COLONIAS), "CP": "%05d" % azar.randint(1000, 99999),
        "Ciudad": ciudad, "Estado": estado,
        "Telefono": "(%03d) %03d-%04d" % (azar.randint(200, 999), azar.randint(100, 999), azar.randint(0, 9999)),
        "RFC": rfc(azar), "Vendedor": azar.choice(VENDEDORES),
        "Desc1": descuento, "Calle": calle, "NumExterior": exterior, "NumInterior": interior,
        "ReferenciaDomic": azar.choice([None, "Frente al mercado", "Esquina con Zaragoza, portón café"]),
        "Localidad": ciudad, "Pais": "México",
    }


COLUMNAS_CLIENTE = ["Clave", "Nombre", "Domicilio", "Colonia", "CP", "Ciudad", "Estado", "Telefono",
                    "RFC", "FechaRegistro", "Vendedor", "Precio", "Desc1", "Calle", "NumExterior",
                    "NumInterior", "ReferenciaDomic", "Localidad", "Pais"]
COLUMNAS_VENTA = ["Id", "Factura", "Serie", "Cliente", "Fecha", "Hora", "Nombre", "Domicilio", "Colonia",
                  "CP", "Ciudad", "Estado", "Telefono", "RFC", "Vendedor", "Moneda", "Subtotal", "IVA",
                  "ImpuestoAd", "Usuario", "FormaPago", "Vence", "Pagos", "Desc1", "Desc2", "Desc3", "Desc4",
                  "Desc5", "Calle", "NumExterior", "NumInterior", "ReferenciaDomic", "Localidad", "Pais",
                  "FolioPago", "Saldo", "Observaciones", "Modificado"]
COLUMNAS_LINEA = ["ID", "Partida", "Articulo", "Descripcion", "Unidad", "Cantidad", "Precio", "Importe",
                  "Observaciones"]


def centavos(x):
    return round(x + 1e-9, 2)


def ventas(args, salida):
    azar = random.Random(args.semilla)
    clientes = [cliente(azar, "%s%05d" % (args.prefijo, i + 1)) for i in range(args.clientes)]
    inserta = Insercion(salida, "clientes", COLUMNAS_CLIENTE)
    for c in clientes:
        inserta.agrega([c["Clave"], c["Nombre"], c["Domicilio"], c["Colonia"], c["CP"], c["Ciudad"], c["Estado"],
                        c["Telefono"], c["RFC"], datetime.date(2022, 6, 1), c["Vendedor"], 1, c["Desc1"],
                        c["Calle"], c["NumExterior"], c["NumInterior"], c["ReferenciaDomic"], c["Localidad"],
                        c["Pais"]])
    inserta.vacia()

    articulos = ARTICULOS + (PULGADAS if args.pulgadas else [])
    tablas = {
        "facturas": (Insercion(salida, "facturas", COLUMNAS_VENTA),
                     Insercion(salida, "facturasdetalle", COLUMNAS_LINEA)),
        "remisiones": (Insercion(salida, "remisiones", COLUMNAS_VENTA),
                       Insercion(salida, "remisionesdetalle", COLUMNAS_LINEA)),
    }
    ids = {"facturas": 0, "remisiones": 0}
    numeros = {"A": 0, "B": 0, "R": 0}
    folio = 0
    for i in range(args.ventas):
        tabla = "facturas" if azar.random() < 0.6 else "remisiones"
        serie = azar.choice(["A", "A", "B"]) if tabla == "facturas" else "R"
        ids[tabla] += 1
        numeros[serie] += 1
        folio += 1
        c = clientes[azar.randrange(len(clientes))]
        # Dates grow with the Id, as they do in a real installation.
        fecha = INICIO + datetime.timedelta(days=(i * DIAS) // max(1, args.ventas - 1))
        hora = datetime.time(azar.randint(8, 19), azar.randint(0, 59), azar.randint(0, 59))
        contado = azar.random() < 0.45
        pagos = 1 if contado else azar.choice([1, 2, 3, 4, 6])
        vence = fecha if contado else fecha + datetime.timedelta(days=azar.choice([15, 30, 45, 60, 90]))

        subtotal = 0.0
        for partida in range(1, azar.randint(3, 7) + 1):
            k = azar.randrange(len(articulos))
            descripcion, unidad, precio = articulos[k]
            precio = round(precio * azar.uniform(0.9, 1.1), 4)
            cantidad = float(azar.choice([1, 2, 3, 5, 10, 12, 25])) if unidad != "M3" \
                else round(azar.uniform(0.5, 6.0), 3)
            importe = centavos(cantidad * precio)
            subtotal += importe
            tablas[tabla][1].agrega([ids[tabla], partida, "ART-%05d" % (k * 37 + 1001),
                                     descripcion, unidad, cantidad, precio, importe,
                                     azar.choice([None, None, None, "Surtir de bodega 2"])])
        subtotal = centavos(subtotal)
        iva = centavos(subtotal * 0.16)
        adicional = centavos(subtotal * 0.03) if azar.random() < 0.05 else 0.0
        total = centavos(subtotal + iva + adicional)
        modificado = datetime.datetime.combine(fecha, hora) + datetime.timedelta(minutes=azar.randint(0, 600))
        tablas[tabla][0].agrega([
            ids[tabla], numeros[serie], serie, c["Clave"], fecha, hora, c["Nombre"], c["Domicilio"], c["Colonia"],
            c["CP"], c["Ciudad"], c["Estado"], c["Telefono"], c["RFC"], c["Vendedor"], 1, subtotal, iva,
            adicional, azar.choice(USUARIOS), "E" if contado else "C", vence, pagos, c["Desc1"], 0.0, 0.0, 0.0,
            0.0, c["Calle"], c["NumExterior"], c["NumInterior"], c["ReferenciaDomic"], c["Localidad"], c["Pais"],
            folio, 0.0 if contado else total, azar.choice([None, None] + OBSERVACIONES), modificado])
    for cabeza, lineas in tablas.values():
        cabeza.vacia()
        lineas.vacia()


def historial(args, salida):
    azar = random.Random(args.semilla)
    c = cliente(azar, args.cliente)
    salida.write("INSERT INTO `clientes` (%s) VALUES (%s);\n" % (
        ",".join("`%s`" % k for k in COLUMNAS_CLIENTE),
        ",".join(texto(v) for v in [c["Clave"], c["Nombre"], c["Domicilio"], c["Colonia"], c["CP"], c["Ciudad"],
                                    c["Estado"], c["Telefono"], c["RFC"], datetime.date(2012, 3, 1),
                                    c["Vendedor"], 1, c["Desc1"], c["Calle"], c["NumExterior"],
                                    c["NumInterior"], c["ReferenciaDomic"], c["Localidad"], c["Pais"]])))
    inserta = Insercion(salida, "edoctacli", ["ID", "IdMoneda", "Folio", "Fecha", "Hora", "Clave", "CantidadCargo",
                                              "CantidadPago", "SaldoAnterior", "SaldoActual", "Concepto",
                                              "Usuario"])
    inicio = datetime.date(2013, 1, 2)
    dias = (datetime.date(2022, 12, 30) - inicio).days
    saldo = 0.0
    folio = 0
    for i in range(args.movimientos):
        fecha = inicio + datetime.timedelta(days=(i * dias) // max(1, args.movimientos - 1))
        hora = "%02d:%02d" % (azar.randint(8, 19), azar.randint(0, 59))
        if i % 2 == 0 or saldo <= 0:
            folio += 1
            importe = centavos(azar.uniform(150, 25000))
            cargo, pago = importe, 0.0
            concepto = "CARGO POR FACTURA A%d" % folio
        else:
            importe = centavos(min(saldo, azar.uniform(150, 25000)))
            cargo, pago = 0.0, importe
            concepto = "PAGO POR FACTURA A%d" % folio
        anterior = saldo
        saldo = centavos(saldo + cargo - pago)
        inserta.agrega([i + 1, 1, folio, fecha, hora, c["Clave"], cargo, pago, anterior, saldo, concepto,
                        azar.choice(USUARIOS)])
    inserta.vacia()
    salida.write("INSERT INTO `saldoscli` (`Clave`, `Saldo`) VALUES (%s, %r);\n" % (texto(c["Clave"]), saldo))
    salida.write("UPDATE `contadores` SET `Ultimo` = %d WHERE `Nombre` = 'Foliote';\n" % args.movimientos)
    salida.write("UPDATE `contadores` SET `Ultimo` = %d WHERE `Nombre` = 'Movimiento';\n" % folio)


def main():
    analisis = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ordenes = analisis.add_subparsers(dest="orden", required=True)
    v = ordenes.add_parser("ventas")
    v.add_argument("--ventas", type=int, required=True)
    v.add_argument("--clientes", type=int, default=300)
    v.add_argument("--semilla", type=int, default=20240131)
    v.add_argument("--prefijo", default="C")
    v.add_argument("--sin-pulgadas", dest="pulgadas", action="store_false",
                   help="no inch marks (two double quotes and a blank) in line descriptions")
    h = ordenes.add_parser("historial")
    h.add_argument("--cliente", required=True)
    h.add_argument("--movimientos", type=int, default=10000)
    h.add_argument("--semilla", type=int, default=20240131)
    args = analisis.parse_args()
    salida = sys.stdout
    salida.write("SET NAMES utf8mb4;\nSET autocommit=0;\nSET unique_checks=0;\n")
    (ventas if args.orden == "ventas" else historial)(args, salida)
    salida.write("COMMIT;\n")


if __name__ == "__main__":
    main()
