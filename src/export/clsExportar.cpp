#include "clsExportar.h"

#include "frmInicial.h"

clsExportar::clsExportar(frmInicial &ventana)
    : m_ventana(ventana)
{
}

void clsExportar::CreaReja() {}
void clsExportar::PreparaMarco() {}
void clsExportar::BuscarVentas() {}
void clsExportar::TextoPasar(const QString &) {}
void clsExportar::MarcarDesmarcar(int) {}
bool clsExportar::EligeArchivo() { return false; }
