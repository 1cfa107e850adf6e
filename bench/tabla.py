#!/usr/bin/env python3
"""Prints the table of a benchmark run (Markdown) from the "clave valor" lines of corre.sh.

  tabla.py RESULTADOS HUMO N...
"""
import sys


def main():
    archivo, humo, tamanos = sys.argv[1], sys.argv[2] == "1", [int(n) for n in sys.argv[3:]]
    r = {}
    for linea in open(archivo):
        clave, valor = linea.split()
        r[clave] = float(valor)

    filas = []

    def fila(cifra, programa, base, meta=None, forma="%.3f"):
        razon = programa / base if base else float("inf")
        if meta is None or humo:
            veredicto = ""
        else:
            veredicto = "sí" if razon <= meta else "NO"
        filas.append([cifra, forma % programa, forma % base if base is not None else "", "%.2f" % razon,
                      "≤ %g" % meta if meta is not None else "", veredicto])

    for n in tamanos:
        fila("Exportación de %d ventas, s (base: mariadb-dump)" % n, r["exporta_%d" % n], r["volcado_%d" % n], 1.2)
    for n in tamanos:
        fila("Importación de %d ventas, s (base: carga con mariadb)" % n, r["importa_%d" % n],
             r["carga_%d" % n], 1)
    for n in tamanos:
        fila("Importación de %d ventas, s (base: LOAD DATA LOCAL INFILE)" % n, r["importa_%d" % n],
             r["local_%d" % n], 2)
    chico, grande = tamanos[0], tamanos[-1]
    if grande != chico:
        for etapa, nombre in (("exporta", "Exportación"), ("importa", "Importación")):
            fila("%s, ms por venta: %d ventas (base: %d ventas)" % (nombre, grande, chico),
                 1000 * r["%s_%d" % (etapa, grande)] / grande, 1000 * r["%s_%d" % (etapa, chico)] / chico, 1.3)
    ventas = r["ventas_historial"]
    fila("Importación de %d ventas de un cliente, ms por venta: con %d movimientos previos (base: cliente nuevo)"
         % (ventas, r["movimientos"]), 1000 * r["importa_historial"] / ventas,
         1000 * r["importa_nuevo"] / ventas, 1.3)
    fila("Reparación de comillas de una copia de %d MB (%d casos), s (base: cp)"
         % (r["repara_mb"], r["repara_casos"]), r["repara"], r["cp"], 2)

    def cumple(valor, meta):
        return "" if humo else ("sí" if valor < meta else "NO")

    for n in tamanos:
        mb = r["rss_%d" % n] / 1024
        filas.append(["Memoria máxima de la importación de %d ventas, MB" % n, "%.1f" % mb, "", "",
                      "< 100" if n == grande else "", cumple(mb, 100) if n == grande else ""])
    # From the smallest size, and between the two largest: the first includes what
    # only fills up once (statements kept, buffers of a whole lot), the second not.
    for desde in sorted({chico, tamanos[-2] if len(tamanos) > 2 else chico}):
        if desde == grande:
            continue
        crece = (r["rss_%d" % grande] - r["rss_%d" % desde]) / 1024 / (grande - desde) * 1000
        filas.append(["Crecimiento de la memoria de la importación de %d a %d ventas, MB por 1000 ventas"
                      % (desde, grande), "%.3f" % crece, "", "", "< 0.1", cumple(crece, 0.1)])

    cabeza = ["Cifra", "Programa", "Base", "Razón", "Meta", "Cumple"]
    anchos = [max(len(f[i]) for f in filas + [cabeza]) for i in range(len(cabeza))]

    def imprime(f):
        print("| " + " | ".join(c.ljust(anchos[i]) if i == 0 else c.rjust(anchos[i]) for i, c in enumerate(f))
              + " |")

    imprime(cabeza)
    print("|" + "|".join(("-" * (a + 1)) + ("-" if i == 0 else ":") for i, a in enumerate(anchos)) + "|")
    for f in filas:
        imprime(f)
    if humo:
        print("\n(Corrida de humo: N pequeño y una sola corrida; las metas no se juzgan.)")


if __name__ == "__main__":
    main()
