/*
 * Cuts a record's values out of the bytes its batch shares and decodes them, and empties the batch
 * for reuse.
 */
#include "TandaRegistros.h"

#include "Cp1252.h"

QStringList TandaRegistros::Valores(const RegistroLeido &registro) const
{
    QStringList valores;
    valores.reserve(registro.valores);
    // With finales 3, 3, 8 the values start at 0, 3 and 3, the second one empty.
    qsizetype desde = registro.primerValor == 0 ? 0 : finales.at(registro.primerValor - 1);
    for (qsizetype i = registro.primerValor; i < registro.primerValor + registro.valores; ++i) {
        const qsizetype hasta = finales.at(i);
        valores << Cp1252::Decodifica(bytes.constData() + desde, hasta - desde);
        desde = hasta;
    }
    return valores;
}

void TandaRegistros::Vacia()
{
    numero = 0;
    registros.resize(0);
    bytes.resize(0);
    finales.resize(0);
    fin = Fin::Sigue;
}
