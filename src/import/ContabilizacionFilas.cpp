/*
 * Gathers the new rows of one table as ready-to-bind values and stores them together in one insert
 * call. The constructor looks up the columns, Agrega turns each value into its bound form through
 * Enlaza, and Guarda hands the kept rows to the insert statement and forgets them. A failed column
 * lookup is kept as text and reported by the first Agrega. Objects made from a model have rows of
 * their own but share its insert statement, so two of them must not be stored at the same time.
 */
#include "ContabilizacionFilas.h"

#include "ConversionColumna.h"

#include <algorithm>
#include <limits>

FilasPorGuardar::FilasPorGuardar(const QSqlDatabase &cnn, const QString &tabla, const QStringList &columnas)
    : m_cnn(cnn)
    , m_tabla(tabla)
    , m_insercion(std::make_shared<std::unique_ptr<InsercionFilas>>())
{
    // A constructor cannot return a failure, so the reason stays in m_errorColumnas, which makes
    // Agrega refuse every row.
    m_esquema = EsquemaTabla::De(cnn, tabla, &m_errorColumnas);
    for (const QString &nombre : columnas) {
        const ColumnaTabla *columna = m_esquema ? m_esquema->Exige(nombre, &m_errorColumnas) : nullptr;
        m_columnas << columna;
        // The wider range is tried first. A column that refuses the qint32 extremes but takes the
        // qint16 ones gets -32768 to 32767; one that refuses both keeps the empty range 1 to 0.
        Rango directo = columna ? RangoDirecto<qint32>(*columna) : Rango();
        if (columna && directo.minimo > directo.maximo)
            directo = RangoDirecto<qint16>(*columna);
        m_enterosDirectos << directo;
    }
    m_leidos.resize(m_columnas.size());
}

// Rows, their names and the remembered texts start empty. The statement holder is copied as a
// pointer, so the insertion created by the first store serves the model and all its copies.
FilasPorGuardar::FilasPorGuardar(const FilasPorGuardar &modelo)
    : m_cnn(modelo.m_cnn)
    , m_tabla(modelo.m_tabla)
    , m_esquema(modelo.m_esquema)
    , m_columnas(modelo.m_columnas)
    , m_enterosDirectos(modelo.m_enterosDirectos)
    , m_errorColumnas(modelo.m_errorColumnas)
    , m_insercion(modelo.m_insercion)
{
    m_leidos.resize(m_columnas.size());
}

bool FilasPorGuardar::TomaFoliosDirectos(int i) const
{
    const Rango &directo = m_enterosDirectos.at(i);
    // The empty range (1 to 0) fails on its maximum, and so does the qint16 range, whose 32767 is
    // too small for a folio.
    return m_errorColumnas.isEmpty() && directo.minimo <= 1 && directo.maximo >= std::numeric_limits<qint32>::max();
}

void FilasPorGuardar::PonFolio(qsizetype fila, int i, qint32 folio)
{
    // Only the number is replaced. The value is already marked as a whole number because the one
    // kept there went through the direct range in Enlaza, and position i matches the column
    // because a row holds one value per column, in order.
    m_filas[fila].valores[i].entero = folio;
}

template<typename Entero>
FilasPorGuardar::Rango FilasPorGuardar::RangoDirecto(const ColumnaTabla &columna)
{
    const Rango todos{std::numeric_limits<Entero>::min(), std::numeric_limits<Entero>::max()};
    if (columna.clase != ClaseColumna::Entero)
        return Rango();
    // Only the two ends are tried: if the conversion gives both back unchanged as 64-bit whole
    // numbers, the numbers between them are taken to pass as well.
    for (const qlonglong extremo : {todos.minimo, todos.maximo}) {
        const ValorConvertido convertido = ConvierteParaColumna(QVariant::fromValue(Entero(extremo)), columna);
        if (!convertido.valido || convertido.valor.typeId() != QMetaType::LongLong
            || convertido.valor.toLongLong() != extremo)
            return Rango();
    }
    return todos;
}

ValorConvertido FilasPorGuardar::Convierte(int i, const QVariant &valor) const
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::Int || tipo == QMetaType::Short || tipo == QMetaType::LongLong) {
        const qlonglong numero = valor.toLongLong();
        const Rango &directo = m_enterosDirectos.at(i);
        if (numero >= directo.minimo && numero <= directo.maximo)
            return ValorConvertido{true, QVariant(numero), QString()};
    }
    return ConvierteParaColumna(valor, *m_columnas.at(i), m_region);
}

QVariant FilasPorGuardar::ComoLoGuarda(int i, const QVariant &valor) const
{
    // A column that was not found has nothing to convert for, so the value goes back as it came.
    if (!m_columnas.at(i))
        return valor;
    const ValorConvertido convertido = Convierte(i, valor);
    return convertido.valido ? convertido.valor : valor;
}

bool FilasPorGuardar::Enlaza(int i, const QVariant &valor, FilaEnlazable *fila, QString *motivo)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::Int || tipo == QMetaType::Short || tipo == QMetaType::LongLong) {
        const qlonglong numero = valor.toLongLong();
        const Rango &directo = m_enterosDirectos.at(i);
        // A number in the direct range is bound without the conversion. With the empty range 1 to
        // 0 no number passes, and the value goes on to the full conversion.
        if (numero >= directo.minimo && numero <= directo.maximo) {
            ValorEnlazable entero;
            entero.clase = ValorEnlazable::Clase::Entero;
            entero.entero = numero;
            fila->Agrega(entero);
            return true;
        }
    }
    const ColumnaTabla &columna = *m_columnas.at(i);
    // Only texts bound for a column that is not text are worth remembering, as they have to be
    // parsed; the rest is converted each time.
    if (tipo != QMetaType::QString || columna.clase == ClaseColumna::Texto)
        return EnlazaParaColumna(valor, columna, fila, motivo, m_region);
    const QString &texto = *static_cast<const QString *>(valor.constData());
    std::array<TextoLeido, 2> &leidos = m_leidos[i];
    for (const TextoLeido &leido : leidos) {
        // An unused slot has a null text, which Qt compares as equal to an empty one. Without the
        // null check an empty text would match a slot that holds no value.
        if (!leido.texto.isNull() && leido.texto == texto) {
            ValorEnlazable repetido = leido.valor;
            // A block value points at its bytes by offset within its own row, so the bytes are
            // appended to this row and the offset moved: if the row already holds 20 bytes, desde
            // becomes 20.
            if (repetido.EnBloque()) {
                repetido.desde = fila->bytes.size();
                fila->bytes.append(leido.bytes.constData(), leido.bytes.size());
            }
            fila->Agrega(repetido);
            return true;
        }
    }
    if (!EnlazaParaColumna(valor, columna, fila, motivo, m_region))
        return false;
    // The older slot comes to the front to be overwritten and the latest moves back: slots A, B
    // given C become C, A. A text that failed to convert never gets here, so it is not remembered.
    std::swap(leidos[0], leidos[1]);
    TextoLeido &leido = leidos[0];
    leido.texto = texto;
    leido.valor = fila->valores.last();
    leido.bytes.resize(0);
    if (leido.valor.EnBloque())
        leido.bytes.append(fila->bytes.constData() + leido.valor.desde, leido.valor.largo);
    return true;
}

bool FilasPorGuardar::Agrega(const QVariantList &valores, const QString &dueno, const QString &que, QString *error)
{
    const auto falla = [&](const QString &motivo) {
        *error = QStringLiteral("No se pudo contabilizar %1. No se puede guardar %2 en %3: %4").arg(dueno, que, m_tabla, motivo);
        return false;
    };
    if (!m_errorColumnas.isEmpty())
        return falla(m_errorColumnas);
    if (m_cuenta == m_filas.size())
        m_filas.emplaceBack();
    // A spare row from an earlier lot is emptied and reused. If a value fails below, m_cuenta
    // stays as it was and the next call overwrites the half-built row.
    FilaEnlazable &fila = m_filas[m_cuenta];
    fila.Vacia();
    QString motivo;
    for (int i = 0; i < valores.size(); ++i) {
        if (!Enlaza(i, valores.at(i), &fila, &motivo))
            return falla(QStringLiteral("%1 = \"%2\": %3.").arg(m_columnas.at(i)->nombre, valores.at(i).toString(), motivo));
    }
    // Rows of one sale come with the very same texts (literals, or one sale's own
    // description), not just equal ones.
    const auto mismo = [](const QString &a, const QString &b) { return a.constData() == b.constData() && a.size() == b.size(); };
    // Comparing addresses is enough: equal texts in different buffers only start another run, and
    // the copy held in m_nombres keeps its buffer alive, so the address cannot pass to another
    // text.
    if (m_nombres.isEmpty() || !mismo(m_nombres.last().dueno, dueno) || !mismo(m_nombres.last().que, que))
        m_nombres << Nombres{m_cuenta, dueno, que};
    ++m_cuenta;
    return true;
}

const FilasPorGuardar::Nombres &FilasPorGuardar::NombresDe(qsizetype fila) const
{
    // Finds the first run that starts after the row and steps back one: with runs starting at 0, 2
    // and 5, row 3 belongs to the run at 2. The step back is valid because the first row kept
    // starts a run at 0.
    const auto despues = std::upper_bound(m_nombres.cbegin(), m_nombres.cend(), fila,
                                          [](qsizetype f, const Nombres &nombres) { return f < nombres.desde; });
    return *(despues - 1);
}

bool FilasPorGuardar::Guarda(const LimitesServidor &limites, QString *error)
{
    // Past this point m_esquema is set, since Agrega keeps no row when the columns were not found.
    if (m_cuenta == 0)
        return true;
    std::unique_ptr<InsercionFilas> &insercion = *m_insercion;
    if (!insercion)
        insercion = std::make_unique<InsercionFilas>(m_cnn, m_esquema->Tabla(), limites);
    // The bound values carry each row whole.
    static const QVariantList kSinValores;
    const QList<const QVariantList *> filas(m_cuenta, &kSinValores);
    QList<const FilaEnlazable *> enlazables;
    enlazables.reserve(m_cuenta);
    // These pointers lead into m_filas, which must not grow until the insert has finished.
    for (qsizetype f = 0; f < m_cuenta; ++f)
        enlazables << &m_filas.at(f);
    QStringList rechazos;
    bool guardadas = insercion->Inserta(m_columnas, filas, enlazables, nullptr, &rechazos, nullptr);
    if (!guardadas)
        *error = insercion->Error();
    // Refusals come by row position, an empty text meaning none. The first one found ends the loop
    // and names the sale.
    for (qsizetype i = 0; guardadas && i < rechazos.size(); ++i) {
        if (!rechazos.at(i).isEmpty()) {
            const Nombres &nombres = NombresDe(i);
            *error = QStringLiteral("No se pudo contabilizar %1. No se pudo guardar %2 en %3: %4")
                         .arg(nombres.dueno, nombres.que, m_tabla, rechazos.at(i));
            guardadas = false;
        }
    }
    // The rows are forgotten after a failure too, so a second call would find nothing to store.
    Descarta();
    return guardadas;
}

void FilasPorGuardar::Descarta()
{
    // The row objects stay in m_filas as room for the next lot. Nulling the text is enough to free
    // a remembered slot, since its value is not looked at without it.
    m_cuenta = 0;
    for (std::array<TextoLeido, 2> &leidos : m_leidos) {
        for (TextoLeido &leido : leidos)
            leido.texto = QString();
    }
    m_nombres.clear();
}
