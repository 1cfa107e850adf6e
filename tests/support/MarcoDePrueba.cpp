/*
 * CreaBase runs once and must come before Abre, which uses the database it made; each Abre is then
 * paired with a Cierra.
 */
#include "MarcoDePrueba.h"

#include "frmInicial.h"
#include <QtTest>

MarcoDePrueba::MarcoDePrueba(int boton)
    : m_boton(boton)
{
}

// Defined here because unique_ptr needs the complete frmInicial to delete it.
MarcoDePrueba::~MarcoDePrueba() = default;

void MarcoDePrueba::CreaBase(const QString &nombre)
{
    SoportePruebas::FijaRegion();
    m_base = std::make_unique<BaseDePrueba>(nombre);
}

void MarcoDePrueba::Abre(bool reinicia)
{
    if (reinicia)
        QVERIFY(m_base->Reinicia());

    m_programa = std::make_unique<ProgramaDePrueba>(m_base->Nombre());
    m_carpeta = std::make_unique<QTemporaryDir>();
    QVERIFY(ProgramaDePrueba::AbreEnMarco(m_ventana, m_boton));
}

void MarcoDePrueba::Cierra()
{
    // The window goes first, while the folders it was opened with still exist.
    m_ventana.reset();
    m_carpeta.reset();
    m_programa.reset();
}
