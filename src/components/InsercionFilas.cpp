/*
 * Stores rows in one table with INSERT statements of many rows, and narrows a refusal down to the
 * row, and if asked to the column, that caused it. Inserta() cuts the rows into stretches by count
 * and bytes, which go either as one command over a one-row statement or as multi-row statements,
 * each filled while the server stores the one before. When a stretch fails, its rows are sent one
 * by one, and a row alone may be retried without the values refused. Only a fatal failure returns
 * false with m_error set. Prepared statements are kept by columns and row count and shared by all
 * these paths.
 */
#include "InsercionFilas.h"

#include "FallasServidor.h"

#include <QSet>
#include <QSqlError>
#include <algorithm>

namespace {
// A long statement of headers takes half a batch of sales (PreparacionVentas): the
// client library keeps 112 bytes for each of its marks while it is prepared, and
// longer statements save little more of the server's time.
constexpr qsizetype kFilasPorSentencia = 128;
// Preparing a statement of many marks costs about what running it does, so a table
// takes short ones until it has stored enough rows to reuse long ones many times.
// Short goes by marks: 32 rows of a header, more of a narrow table, whose long
// statement costs little to prepare and whose rows would otherwise take many runs.
constexpr qsizetype kMarcasPorSentenciaCorta = 1216;
constexpr qsizetype kFilasPorSentenciaCorta = 32;
constexpr qsizetype kFilasAntesDeLargas = 1000;
constexpr qsizetype kMarcasPorSentencia = 30000;   // the protocol allows 65535
// Short stretches go in pieces of powers of two (SentenciaPreparada::FilasPorPieza):
// a few shapes serve every batch, and preparing one costs more than running it.
constexpr qsizetype kSentenciasGuardadas = 12;
// While a table takes short statements, a call too small to fill its shape twice
// prepares a smaller one it runs this many times instead: preparing a few hundred
// marks costs several runs of a statement.
constexpr qsizetype kUsosParaPreparar = 4;

// An upper estimate of what a row adds to the packet: 16 bytes a value plus the contents of texts
// and bytes. A QString counts 3 bytes per UTF-16 unit, the most UTF-8 needs for one, so "año"
// counts 16 + 9 although it takes 4 bytes.
qint64 Tamano(const QVariantList &fila, const FilaEnlazable *enlazable)
{
    // A row given whole in its bound values has no list of its own.
    if (enlazable && fila.isEmpty())
        return 16 * qint64(enlazable->valores.size()) + enlazable->bytes.size();
    qint64 bytes = 0;
    for (const QVariant &valor : fila) {
        bytes += 16;
        const int tipo = valor.typeId();
        if (tipo == QMetaType::QString)
            bytes += 3 * static_cast<const QString *>(valor.constData())->size();
        else if (tipo == QMetaType::QByteArray)
            bytes += static_cast<const QByteArray *>(valor.constData())->size();
    }
    return bytes;
}
// The column a refusal of one value names ("Data too long for column 'Serie'",
// "Incorrect integer value: 'x' for column `base`.`tabla`.`Pagos` at row 1"), as a
// position in columnas; -1 when it names none of them.
int ColumnaNombrada(const QSqlError &falla, const QList<const ColumnaTabla *> &columnas)
{
    // Only these codes concern one value, so leaving out its column can help. A duplicate key or a
    // foreign key refuses the whole row and must give -1.
    static const QSet<QString> deUnValor = {QStringLiteral("1048"), QStringLiteral("1264"), QStringLiteral("1265"),
                                            QStringLiteral("1292"), QStringLiteral("1366"), QStringLiteral("1406")};
    if (!deUnValor.contains(falla.nativeErrorCode()))
        return -1;
    const QString texto = falla.databaseText();
    // The last "column " is taken because the refused value is quoted earlier in the message and
    // may hold that word itself. Case is ignored for messages that begin with "Column 'x' cannot
    // be null".
    const qsizetype donde = texto.lastIndexOf(QLatin1String("column "), -1, Qt::CaseInsensitive);
    if (donde < 0)
        return -1;
    QStringView resto = QStringView(texto).mid(donde + 7);
    QString nombre;
    if (resto.startsWith(QLatin1Char('\''))) {
        nombre = resto.mid(1, resto.indexOf(QLatin1Char('\''), 1) - 1).toString();
    } else if (resto.startsWith(QLatin1Char('`'))) {
        // `base`.`tabla`.`columna`: the last name quoted.
        const qsizetype fin = resto.indexOf(QLatin1String(" at row"));
        const QStringView citado = fin < 0 ? resto : resto.left(fin);
        // The search starts before the closing quote to find the opening one. In
        // `base`.`tabla`.`Pagos`, 22 characters long, it starts at 20 and finds 15, so the name is
        // the 5 characters from 16 on: Pagos.
        const qsizetype abre = citado.lastIndexOf(QLatin1Char('`'), citado.size() - 2);
        nombre = citado.mid(abre + 1, citado.size() - abre - 2).toString().replace(QStringLiteral("``"), QStringLiteral("`"));
    }
    for (int c = 0; c < columnas.size(); ++c) {
        if (columnas.at(c)->nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}
} // namespace

// Reads the server settings that decide how rows may be grouped. On failure *limites is left
// untouched and *error holds the reason.
bool LimitesServidor::Lee(const QSqlDatabase &cnn, LimitesServidor *limites, QString *error)
{
    QSqlQuery consulta(cnn);
    if (!consulta.exec(QStringLiteral(
            "SELECT @@innodb_autoinc_lock_mode, @@auto_increment_increment, @@max_allowed_packet"))
        || !consulta.next()) {
        *error = MotivoFalla(consulta.lastError());
        return false;
    }
    const int modo = consulta.value(0).toInt();
    // Modes 0 and 1 are taken to number the rows of one INSERT consecutively, which PonClaves()
    // depends on. In any other mode FilasPorSentencia() sends a single row per statement when the
    // keys are wanted.
    limites->clavesSeguidas = modo == 0 || modo == 1;
    limites->incremento = std::max<qint64>(1, consulta.value(1).toLongLong());
    // Half the packet, for the statement's own text and the protocol's overhead.
    limites->maxBytes = std::max<qint64>(64 * 1024, consulta.value(2).toLongLong() / 2);
    limites->filasEnBloque = SentenciaPreparada::AdmiteFilas(cnn);
    return true;
}

InsercionFilas::InsercionFilas(const QSqlDatabase &cnn, const QString &tabla, const LimitesServidor &limites)
    : m_cnn(cnn)
    , m_tabla(tabla)
    , m_limites(limites)
{
}

bool InsercionFilas::Inserta(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                             QList<qint64> *ids, QStringList *rechazos, QList<QList<ValorRechazado>> *sinValor)
{
    return Inserta(columnas, filas, {}, ids, rechazos, sinValor);
}

// Results are placed by the row's position in filas: its key in ids, 0 if it was not stored; the
// reason of its refusal in rechazos; the columns it was stored without in sinValor. True means the
// run can go on, not that every row was stored, so the caller has to look at rechazos. ids and
// sinValor may be null; enlazables is empty or has one entry per row.
bool InsercionFilas::Inserta(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                             const QList<const FilaEnlazable *> &enlazables, QList<qint64> *ids, QStringList *rechazos,
                             QList<QList<ValorRechazado>> *sinValor)
{
    m_error.clear();
    *rechazos = QStringList(filas.size(), QString());
    if (ids)
        *ids = QList<qint64>(filas.size(), 0);
    if (sinValor)
        *sinValor = QList<QList<ValorRechazado>>(filas.size());
    const Salidas salidas{ids, rechazos, sinValor, enlazables.isEmpty() ? nullptr : &enlazables};
    const bool enBloque = EnBloque(ids != nullptr);
    // Rows in one command run the one-row statement: no shape to pay for there.
    const qsizetype porSentencia = enBloque ? FilasPorSentencia(columnas.size(), ids != nullptr)
                                            : FilasDeLaLlamada(columnas, ids != nullptr, filas.size());
    // Counted after the statement size is chosen, so a first call of 5000 rows still takes short
    // statements. These are rows received, whether or not the server accepts them.
    m_filasRecibidas += filas.size();
    // The stretches one multi-row statement each takes; in one command, as many as fit.
    QList<std::pair<qsizetype, qsizetype>> bloque;
    QList<std::pair<qsizetype, qsizetype>> seguidos;   // one statement after another
    qint64 bytesBloque = 0;
    qsizetype desde = 0;
    while (desde < filas.size()) {
        qsizetype hasta = desde;
        qint64 bytes = 0;
        QList<qint64> hastaAqui;   // the bytes of the stretch up to each row
        while (hasta < filas.size() && hasta - desde < porSentencia) {
            const qint64 fila = Tamano(*filas.at(hasta), enlazables.isEmpty() ? nullptr : enlazables.at(hasta));
            // The first row of a stretch is taken whatever its size; otherwise a row above
            // maxBytes would never be sent and the outer loop would not advance.
            if (hasta > desde && bytes + fila > m_limites.maxBytes)
                break;
            bytes += fila;
            hastaAqui << bytes;
            ++hasta;
        }
        // The piece may be shorter than the rows that fit; those left over begin the next stretch.
        hasta = desde + SentenciaPreparada::FilasPorPieza(hasta - desde, porSentencia);
        if (!enBloque) {
            seguidos.append({desde, hasta});
            desde = hasta;
            continue;
        }
        // The stretch may just have been cut, so its bytes are read again at its real end: rows of
        // 100, 200 and 300 bytes cut to two count 300, not 600.
        bytes = hastaAqui.at(hasta - desde - 1);
        // One command has to fit the packet as well, so the stretches gathered so far are sent
        // before one that would pass the limit.
        if (!bloque.isEmpty() && bytesBloque + bytes > m_limites.maxBytes) {
            if (!InsertaEnBloque(columnas, filas, bloque, salidas))
                return false;
            bloque.clear();
            bytesBloque = 0;
        }
        bloque.append({desde, hasta});
        bytesBloque += bytes;
        desde = hasta;
    }
    if (!enBloque)
        return InsertaSeguidos(columnas, filas, seguidos, salidas);
    return bloque.isEmpty() || InsertaEnBloque(columnas, filas, bloque, salidas);
}

// Overlaps the two sides: while the server stores one stretch, the values of the next are bound.
// At most one statement is unanswered at a time, and its answer is read before another is prepared
// or sent, because the connection runs nothing else meanwhile.
bool InsercionFilas::InsertaSeguidos(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                                     const QList<std::pair<qsizetype, qsizetype>> &tramos, const Salidas &salidas)
{
    SentenciaPreparada *enviada = nullptr;   // its answer not read yet
    std::pair<qsizetype, qsizetype> deLaEnviada;
    for (const auto &[desde, hasta] : tramos) {
        // Preparing a statement needs the connection: only one prepared already takes
        // its values while the server stores the stretch before.
        SentenciaPreparada *siguiente = enviada ? Guardada(columnas, hasta - desde) : nullptr;
        if (siguiente)
            AsignaFilas(siguiente, filas, desde, hasta, salidas.enlazables);
        if (enviada) {
            bool otras = false;
            // The answer, with its keys, has to be read before the next Envia(): when both
            // stretches use the same statement, sending again would replace the id PonClaves()
            // needs.
            if (!Concluye(enviada, columnas, filas, deLaEnviada, salidas, &otras))
                return false;
            enviada = nullptr;
            // Its rows went one by one, and their statements took the values given.
            if (otras)
                siguiente = nullptr;
        }
        if (!siguiente) {
            QSqlError falla;
            // No statement is unanswered here, so the connection is free to prepare, and emptying
            // the store cannot destroy one in use.
            siguiente = Sentencia(columnas, hasta - desde, &falla);
            if (!siguiente) {
                if (!TrasLaFalla(columnas, filas, desde, hasta, falla, salidas))
                    return false;
                continue;
            }
            AsignaFilas(siguiente, filas, desde, hasta, salidas.enlazables);
        }
        siguiente->Envia();
        enviada = siguiente;
        deLaEnviada = {desde, hasta};
    }
    bool otras = false;
    return !enviada || Concluye(enviada, columnas, filas, deLaEnviada, salidas, &otras);
}

// Reads the answer of a statement sent by InsertaSeguidos(). *otras is set only when the stretch
// failed and other statements were run to save its rows; the caller must then drop the statement
// it had filled.
bool InsercionFilas::Concluye(SentenciaPreparada *sentencia, const QList<const ColumnaTabla *> &columnas,
                              const QList<const QVariantList *> &filas, std::pair<qsizetype, qsizetype> tramo,
                              const Salidas &salidas, bool *otras)
{
    if (sentencia->Termina()) {
        PonClaves(*sentencia, tramo.first, tramo.second, salidas.ids);
        return true;
    }
    *otras = true;
    // The failure is passed by value: the retries may destroy this statement along with the store.
    return TrasLaFalla(columnas, filas, tramo.first, tramo.second, sentencia->Error(), salidas);
}

qsizetype InsercionFilas::FilasPorSentencia(qsizetype columnas, bool conClaves) const
{
    if (conClaves && !m_limites.clavesSeguidas)
        return 1;
    // With 38 columns this gives 32 rows and with 10 columns 121; 5 columns would give 243 and are
    // held at 128, while 50 would give 24 and are raised to 32.
    const qsizetype corta = std::clamp<qsizetype>(kMarcasPorSentenciaCorta / std::max<qsizetype>(1, columnas),
                                                  kFilasPorSentenciaCorta, kFilasPorSentencia);
    const qsizetype tope = m_filasRecibidas < kFilasAntesDeLargas ? corta : kFilasPorSentencia;
    // The limit of marks matters for wide tables: 300 columns allow 100 rows instead of 128.
    return std::clamp<qsizetype>(kMarcasPorSentencia / std::max<qsizetype>(1, columnas), 1, tope);
}

qsizetype InsercionFilas::FilasDeLaLlamada(const QList<const ColumnaTabla *> &columnas, bool conClaves, qsizetype filas)
{
    const qsizetype completas = FilasPorSentencia(columnas.size(), conClaves);
    // The full size is used when the table is past its short stage, when the call fills it at
    // least twice, or when it is already prepared and costs nothing more. Otherwise, with 38
    // columns and 40 rows, 40 is under 2 × 32 and the size is worked out from 40 / 4 = 10 rows.
    if (m_filasRecibidas >= kFilasAntesDeLargas || filas >= 2 * completas || Guardada(columnas, completas))
        return completas;
    return SentenciaPreparada::FilasPorPieza(filas / kUsosParaPreparar, completas);
}

// One command over many rows yields no key for each of them, so it is used only when the caller
// wants none, the server admits it and the table numbers no rows itself.
bool InsercionFilas::EnBloque(bool conClaves)
{
    return !conClaves && m_limites.filasEnBloque && AdmiteBloque();
}

// Prepares in advance the statement a later Inserta() is expected to use. Once it is stored,
// FilasDeLaLlamada() picks the full size even for a small call.
void InsercionFilas::Anticipa(const QList<const ColumnaTabla *> &columnas, bool conClaves)
{
    // Rows in one command take the one-row statement; others, the statement of many rows.
    const bool enBloque = EnBloque(conClaves);
    const qsizetype filas = enBloque ? 1 : FilasPorSentencia(columnas.size(), conClaves);
    if (!enBloque && filas < 2)
        return;
    QSqlError falla;
    // A failure is dropped here: nothing is stored for that key, so Inserta() prepares it again
    // and reports what happens then.
    Sentencia(columnas, filas, &falla);
}

bool InsercionFilas::AdmiteBloque()
{
    // Asked once and kept for the life of the object. A table whose columns cannot be read counts
    // as not admitting it, which leaves the multi-row statements.
    if (!m_admiteBloque) {
        const std::shared_ptr<const EsquemaTabla> esquema = EsquemaTabla::De(m_cnn, m_tabla);
        m_admiteBloque = esquema && !esquema->ConAutoIncremento();
    }
    return *m_admiteBloque;
}

// Sends the stretches, which follow one another without gaps, as one command. If that is not
// possible or fails, each goes as its own multi-row statement, which leads to the row at fault.
bool InsercionFilas::InsertaEnBloque(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                                     const QList<std::pair<qsizetype, qsizetype>> &tramos, const Salidas &salidas)
{
    const qsizetype desde = tramos.first().first;
    const qsizetype hasta = tramos.last().second;
    QSqlError falla;
    bool uniforme = true;
    if (SentenciaPreparada *sentencia = hasta - desde > 1 ? Sentencia(columnas, 1, &falla) : nullptr) {
        sentencia->ReservaFilas(hasta - desde);
        AsignaFilas(sentencia, filas, desde, hasta, salidas.enlazables);
        if (sentencia->EjecutaFilas(&uniforme))
            return true;
        // When the rows are reported as not uniform, no error is taken from the statement, and the
        // stretches below are simply tried.
        if (uniforme)
            falla = sentencia->Error();
    }
    // Validity is checked first because EsFallaFatal() is true for any error on a closed
    // connection; with no failure at hand, the stretches bring the real one.
    if (falla.isValid() && EsFallaFatal(falla, m_cnn)) {
        m_error = QStringLiteral("No se pudo guardar en la tabla %1: %2").arg(m_tabla, MotivoFalla(falla));
        return false;
    }
    for (const auto &[inicio, fin] : tramos) {
        if (!InsertaTramo(columnas, filas, inicio, fin, salidas))
            return false;
    }
    return true;
}

// Binds the rows one after another, with marks numbered on across them: the second row of a
// 10-column statement starts at mark 10.
void InsercionFilas::AsignaFilas(SentenciaPreparada *sentencia, const QList<const QVariantList *> &filas, qsizetype desde,
                                 qsizetype hasta, const QList<const FilaEnlazable *> *enlazables)
{
    int marca = 0;
    for (qsizetype f = desde; f < hasta; ++f) {
        const QVariantList &fila = *filas.at(f);
        if (!enlazables) {
            for (const QVariant &valor : fila)
                sentencia->Asigna(marca++, valor);
            continue;
        }
        const FilaEnlazable &enlazable = *enlazables->at(f);
        // Bound values cover the end of a row and the list supplies what comes before: a list of
        // 10 with 7 bound values gives marks 0 to 2 from the list and 3 to 9 from the bound ones.
        // An empty list makes this negative, and the loop takes nothing from it.
        const qsizetype delante = fila.size() - enlazable.valores.size();
        for (qsizetype c = 0; c < delante; ++c)
            sentencia->Asigna(marca++, fila.at(c));
        sentencia->Asigna(marca, enlazable);
        marca += int(enlazable.valores.size());
    }
}

bool InsercionFilas::Ejecuta(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                             qsizetype desde, qsizetype hasta, QList<qint64> *ids, QSqlError *falla,
                             const QList<const FilaEnlazable *> *enlazables)
{
    SentenciaPreparada *sentencia = Sentencia(columnas, hasta - desde, falla);
    if (!sentencia)
        return false;
    AsignaFilas(sentencia, filas, desde, hasta, enlazables);
    if (!sentencia->Ejecuta()) {
        *falla = sentencia->Error();
        return false;
    }
    PonClaves(*sentencia, desde, hasta, ids);
    return true;
}

// MySQL reports the key of the first row of a multi-row INSERT, and the others are counted from
// it: first key 501 with an increment of 2 gives the third row 505. This holds only for
// consecutive keys, which FilasPorSentencia() sees to.
void InsercionFilas::PonClaves(const SentenciaPreparada &sentencia, qsizetype desde, qsizetype hasta, QList<qint64> *ids) const
{
    if (!ids)
        return;
    const qint64 primera = sentencia.UltimoId();
    for (qsizetype f = desde; f < hasta; ++f)
        (*ids)[f] = primera + (f - desde) * m_limites.incremento;
}

bool InsercionFilas::InsertaTramo(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                                  qsizetype desde, qsizetype hasta, const Salidas &salidas)
{
    QSqlError falla;
    if (Ejecuta(columnas, filas, desde, hasta, salidas.ids, &falla, salidas.enlazables))
        return true;
    return TrasLaFalla(columnas, filas, desde, hasta, falla, salidas);
}

// Decides what follows a failed stretch: a fatal failure ends the run, a single row goes to
// InsertaSinLoRechazado(), and several are sent again one at a time. Each of those comes back here
// as a single row if it fails, so the recursion goes no deeper. Sending them again relies on the
// failed INSERT having stored none of its rows, as InnoDB ensures.
bool InsercionFilas::TrasLaFalla(const QList<const ColumnaTabla *> &columnas, const QList<const QVariantList *> &filas,
                                 qsizetype desde, qsizetype hasta, QSqlError falla, const Salidas &salidas)
{
    if (EsFallaFatal(falla, m_cnn)) {
        m_error = QStringLiteral("No se pudo guardar en la tabla %1: %2").arg(m_tabla, MotivoFalla(falla));
        return false;
    }
    if (hasta - desde == 1)
        return InsertaSinLoRechazado(columnas, *filas.at(desde), desde, falla, salidas);
    for (qsizetype f = desde; f < hasta; ++f) {
        if (!InsertaTramo(columnas, filas, f, f + 1, salidas))
            return false;
    }
    return true;
}

// Retries one row, leaving out one more refused column each time, until the server takes it or the
// refusal names no remaining column. Every pass removes a column, so the loop ends. Without
// sinValor there is nowhere to report lost values, and the row is refused at once.
bool InsercionFilas::InsertaSinLoRechazado(const QList<const ColumnaTabla *> &columnas, const QVariantList &fila,
                                           qsizetype f, QSqlError falla, const Salidas &salidas)
{
    QList<const ColumnaTabla *> quedan = columnas;
    QVariantList valores = fila;
    // Keeps each remaining column's position in the caller's list. If columns 0 and 1 are refused
    // in turn, the second is found at 0 of those left, but is reported as 1.
    QList<int> posiciones;
    for (int c = 0; c < columnas.size(); ++c)
        posiciones << c;
    QList<ValorRechazado> rechazados;
    while (salidas.sinValor) {
        const int c = ColumnaNombrada(falla, quedan);
        if (c < 0)
            break;
        rechazados << ValorRechazado{posiciones.at(c), MotivoFalla(falla)};
        quedan.removeAt(c);
        valores.removeAt(c);
        posiciones.removeAt(c);
        // Ejecuta() places keys by row position, and this row is alone at 0, so its key is taken
        // here and then copied to f.
        QList<qint64> id(1, 0);
        if (Ejecuta(quedan, {&valores}, 0, 1, salidas.ids ? &id : nullptr, &falla)) {
            if (salidas.ids)
                (*salidas.ids)[f] = id.first();
            (*salidas.sinValor)[f] = rechazados;
            return true;
        }
        if (EsFallaFatal(falla, m_cnn)) {
            m_error = QStringLiteral("No se pudo guardar en la tabla %1: %2").arg(m_tabla, MotivoFalla(falla));
            return false;
        }
    }
    (*salidas.rechazos)[f] = MotivoFalla(falla);
    return true;
}

// Looks a statement up without preparing it, so it can be called while another is unanswered; null
// when that shape is not stored.
SentenciaPreparada *InsercionFilas::Guardada(const QList<const ColumnaTabla *> &columnas, qsizetype filas)
{
    return m_sentencias.value(Llave(columnas, filas)).get();
}

// Builds the key of a prepared statement, such as `Serie`,`Pagos`#32, and leaves the quoted names
// in m_nombresCitados for Sentencia() to use. Columns are compared by name, not by pointer. The
// table is not part of the key because the object serves only one.
QString InsercionFilas::Llave(const QList<const ColumnaTabla *> &columnas, qsizetype filas)
{
    // Most calls repeat the columns of the one before: only they are quoted again.
    const bool mismas = std::equal(columnas.cbegin(), columnas.cend(), m_columnasCitadas.cbegin(), m_columnasCitadas.cend(),
                                   [](const ColumnaTabla *columna, const QString &nombre) { return columna->nombre == nombre; });
    if (!mismas) {
        QStringList nombres;
        m_columnasCitadas.clear();
        for (const ColumnaTabla *columna : columnas) {
            nombres << EsquemaTabla::Cita(columna->nombre);
            m_columnasCitadas << columna->nombre;
        }
        m_nombresCitados = nombres.join(QLatin1Char(','));
    }
    return m_nombresCitados + QLatin1Char('#') + QString::number(filas);
}

// Returns the stored statement for these columns and row count, or prepares and stores it. The
// store owns it, and preparing a new one may empty the store, so a returned pointer must not be
// used after another call that prepares. On failure it returns null with *falla set and stores
// nothing.
SentenciaPreparada *InsercionFilas::Sentencia(const QList<const ColumnaTabla *> &columnas, qsizetype filas, QSqlError *falla)
{
    // Has to come before the text is built, since it brings m_nombresCitados up to date with these
    // columns.
    const QString llave = Llave(columnas, filas);
    if (auto guardada = m_sentencias.value(llave))
        return guardada.get();
    QString marcas = QStringLiteral("(") + EsquemaTabla::Marcas(columnas.size())
                     + QStringLiteral(")");
    QString valores;
    valores.reserve((marcas.size() + 1) * filas);
    for (qsizetype f = 0; f < filas; ++f) {
        if (f)
            valores += QLatin1Char(',');
        valores += marcas;
    }
    auto sentencia = std::make_shared<SentenciaPreparada>(m_cnn);
    if (!sentencia->Prepara(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(EsquemaTabla::Cita(m_tabla), m_nombresCitados, valores))) {
        *falla = sentencia->Error();
        return nullptr;
    }
    // The whole store is emptied instead of dropping one entry; shapes still in use are prepared
    // again when next needed.
    if (m_sentencias.size() >= kSentenciasGuardadas)
        m_sentencias.clear();
    m_sentencias.insert(llave, sentencia);
    return sentencia.get();
}
