#include "clsImportar.h"

#include "frmInicial.h"

clsImportar::clsImportar(frmInicial &ventana)
    : m_ventana(ventana)
{
}

void clsImportar::CreaReja() {}
void clsImportar::PreparaMarco() {}
bool clsImportar::EligeArchivo() { return false; }
bool clsImportar::ValidaArchivo(const QString &) { return false; }
