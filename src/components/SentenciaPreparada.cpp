#include "SentenciaPreparada.h"

#include "EsperaServidor.h"
#include "ManejadorMysql.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <atomic>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {
// An invalid date or time leaves its parts at zero, so one function serves the three kinds; `tipo`
// tells the library which parts count.
void FijaMomento(MYSQL_TIME *momento, const QDate &fecha, const QTime &hora, enum_mysql_timestamp_type tipo)
{
    std::memset(momento, 0, sizeof(*momento));
    if (fecha.isValid()) {
        // One conversion from the day number for all three parts.
        int anio = 0;
        int mes = 0;
        int dia = 0;
        fecha.getDate(&anio, &mes, &dia);
        momento->year = unsigned(anio);
        momento->month = unsigned(mes);
        momento->day = unsigned(dia);
    }
    if (hora.isValid()) {
        momento->hour = unsigned(hora.hour());
        momento->minute = unsigned(hora.minute());
        momento->second = unsigned(hora.second());
        // The library counts in microseconds: 250 ms become 250000.
        momento->second_part = static_cast<unsigned long>(hora.msec()) * 1000;
    }
    momento->time_type = tipo;
}

// Signed and unsigned integers share one type here, so whoever binds the value must also set
// is_unsigned.
enum_field_types TipoDe(ValorEnlazable::Clase clase)
{
    switch (clase) {
    case ValorEnlazable::Clase::Nulo:
        return MYSQL_TYPE_NULL;
    case ValorEnlazable::Clase::Entero:
    case ValorEnlazable::Clase::SinSigno:
        return MYSQL_TYPE_LONGLONG;
    case ValorEnlazable::Clase::Real:
        return MYSQL_TYPE_DOUBLE;
    case ValorEnlazable::Clase::Fecha:
        return MYSQL_TYPE_DATE;
    case ValorEnlazable::Clase::Hora:
        return MYSQL_TYPE_TIME;
    case ValorEnlazable::Clase::FechaHora:
        return MYSQL_TYPE_DATETIME;
    case ValorEnlazable::Clase::Bytes:
        return MYSQL_TYPE_BLOB;
    case ValorEnlazable::Clase::Texto:
        break;
    }
    return MYSQL_TYPE_STRING;
}

// A date, a time or both, as the library takes them.
void FijaMomento(MYSQL_TIME *momento, const ValorEnlazable &valor)
{
    switch (valor.clase) {
    case ValorEnlazable::Clase::Fecha:
        return FijaMomento(momento, valor.fecha, QTime(), MYSQL_TIMESTAMP_DATE);
    case ValorEnlazable::Clase::Hora:
        return FijaMomento(momento, QDate(), valor.hora, MYSQL_TIMESTAMP_TIME);
    default:
        return FijaMomento(momento, valor.fecha, valor.hora, MYSQL_TIMESTAMP_DATETIME);
    }
}

// One buffer per mark, and the bytes of every text in one block: a statement
// carries thousands of values, and a buffer of its own for each would cost more
// than the server's work on them.
struct Dato
{
    union {
        long long entero = 0;
        double real;
        MYSQL_TIME momento;
    };
    const char *externos = nullptr;   // the block its bytes are in, when not `bytes`
    qsizetype desde = 0;   // where its bytes start in their block
    unsigned long largo = 0;
    my_bool nulo = 0;
};
// Many rows at once (ReservaFilas): the values as given, one after another, then
// per column its rows' values side by side (EjecutaFilas). A value given worked
// out already is only pointed at: no buffer of its own for each.
struct Celda
{
    ValorEnlazable valor;
    const char *externos = nullptr;   // the block its bytes are in, when not `bytes`
};

// What a statement needs from its first value to its execution. A thread runs one
// statement at a time, so its statements share one: the dozens of shapes an import
// prepares cost the room of the largest, not their sum. Reused from one execution
// to the next.
struct EspacioEnlace
{
    quint64 dueno = 0;   // the number of the statement whose values it holds; 0: none
    std::vector<MYSQL_BIND> enlaces;
    std::vector<Dato> datos;
    QByteArray bytes;
    // Row after row: mark c of row f is at f * marcas + c.
    std::vector<Celda> celdas;
    std::vector<MYSQL_TIME> momentos;
    std::vector<MYSQL_BIND> columnas;
    // This and the next three vectors go column after column: row f of mark c is at c * filas + f.
    std::vector<long long> fijos;   // integers, and reals by their bits
    std::vector<void *> punteros;   // dates, times, texts and bytes
    std::vector<unsigned long> largos;
    std::vector<char> indicadores;
};

EspacioEnlace &Espacio()
{
    thread_local EspacioEnlace espacio;
    return espacio;
}

// The room, for the values of statement `dueno` from now on; the values of another
// statement it held are dropped (that one then refuses to run).
EspacioEnlace &Toma(quint64 dueno, unsigned long marcas)
{
    EspacioEnlace &espacio = Espacio();
    if (espacio.dueno != dueno) {
        espacio.dueno = dueno;
        espacio.bytes.resize(0);
        // The binds set only the fields Asigna() sets; new ones start blank.
        if (espacio.enlaces.size() < marcas) {
            espacio.enlaces.resize(marcas, MYSQL_BIND{});
            espacio.datos.resize(marcas);
        }
    }
    return espacio;
}

// However a statement's run ends, the values it left in the room are used up; the room
// keeps what it reserved.
struct ValoresUsados
{
    quint64 dueno;
    ~ValoresUsados()
    {
        EspacioEnlace &espacio = Espacio();
        if (espacio.dueno != dueno)
            return;
        espacio.dueno = 0;
        espacio.celdas.resize(0);
        espacio.bytes.resize(0);
    }
};
} // namespace

struct SentenciaPreparada::Estado
{
    // Told apart by a number rather than by address: one made where another was is
    // not taken for it.
    const quint64 numero = [] {
        static std::atomic<quint64> ultimo{0};
        return ++ultimo;
    }();
    MYSQL *mysql = nullptr;
    unsigned long marcas = 0;   // of the statement itself
    unsigned long hilo = 0;   // the server's number for the connection it was prepared on
    MYSQL_STMT *sentencia = nullptr;
    bool porFilas = false;
    EjecucionEnServidor ejecucion;   // sent by Envia(), until Termina()
    bool enviada = false;

    ~Estado()
    {
        // The connection runs nothing else before the answer of a statement sent.
        if (ejecucion.EnCurso())
            TerminaEnServidor(&ejecucion);
        if (sentencia)
            mysql_stmt_close(sentencia);
    }
};

SentenciaPreparada::SentenciaPreparada(const QSqlDatabase &cnn)
    : m_cnn(cnn)
    , m_estado(std::make_unique<Estado>())
{
}

SentenciaPreparada::~SentenciaPreparada() = default;

// Takes the statement's error, or the connection's where the statement has none or could not even
// be created. It must run before the statement is closed, because the message is read from it. For
// instance, code 1062 gives a StatementError and 2006 a ConnectionError.
void SentenciaPreparada::Falla(const QString &paso)
{
    const Estado &e = *m_estado;
    unsigned int codigo = e.sentencia ? mysql_stmt_errno(e.sentencia) : 0;
    QString texto = e.sentencia ? QString::fromUtf8(mysql_stmt_error(e.sentencia)) : QString();
    if (codigo == 0 && e.mysql) {
        codigo = mysql_errno(e.mysql);
        texto = QString::fromUtf8(mysql_error(e.mysql));
    }
    // 2xxx are the client library's own: the connection itself failed.
    const QSqlError::ErrorType tipo = codigo >= 2000 && codigo < 3000 ? QSqlError::ConnectionError : QSqlError::StatementError;
    m_error = QSqlError(paso, texto, tipo, codigo ? QString::number(codigo) : QString());
}

bool SentenciaPreparada::PuedeEjecutarse()
{
    m_error = QSqlError();
    if (!Vigente()) {
        m_error = QSqlError(QStringLiteral("No hay conexión con la base de datos."), QString(), QSqlError::ConnectionError);
        return false;
    }
    if (m_estado->marcas == 0 || Espacio().dueno == m_estado->numero)
        return true;
    m_error = QSqlError(QStringLiteral("No se pudo ejecutar la sentencia"),
                        QStringLiteral("sus valores se perdieron: se dieron valores a otra sentencia antes de ejecutarla"),
                        QSqlError::StatementError);
    return false;
}

bool SentenciaPreparada::Prepara(const QString &sql)
{
    Estado &e = *m_estado;
    m_error = QSqlError();
    e.mysql = ManejadorMysql(m_cnn);
    if (!e.mysql) {
        m_error = QSqlError(QStringLiteral("No hay conexión con la base de datos."), QString(), QSqlError::ConnectionError);
        return false;
    }
    if (e.sentencia)
        mysql_stmt_close(e.sentencia);
    e.sentencia = mysql_stmt_init(e.mysql);
    if (!e.sentencia) {
        Falla(QStringLiteral("No se pudo preparar la sentencia"));
        return false;
    }
    const QByteArray texto = sql.toUtf8();
    if (PreparaEnServidor(e.sentencia, texto.constData(), texto.size()) != 0) {
        Falla(QStringLiteral("No se pudo preparar la sentencia"));
        mysql_stmt_close(e.sentencia);
        e.sentencia = nullptr;
        return false;
    }
    e.porFilas = false;
    e.hilo = mysql_thread_id(e.mysql);
    e.marcas = mysql_stmt_param_count(e.sentencia);
    return true;
}

// The handle's address alone is not enough, since a reconnection can keep or reuse it; the
// server's connection number then differs. The order of the tests matters: the stored handle is
// read only once it is known to be the connection's current one.
bool SentenciaPreparada::Vigente() const
{
    const Estado &e = *m_estado;
    return e.sentencia && e.mysql && ManejadorMysql(m_cnn) == e.mysql && mysql_thread_id(e.mysql) == e.hilo;
}

int SentenciaPreparada::Marcas() const
{
    return int(m_estado->marcas);
}

void SentenciaPreparada::Asigna(int marca, const QVariant &valor)
{
    Asigna(marca, ValorEnlazable::De(valor, &Toma(m_estado->numero, m_estado->marcas).bytes), nullptr);
}

void SentenciaPreparada::Asigna(int marca, const ValorEnlazable &valor, const char *bytes)
{
    Estado &e = *m_estado;
    EspacioEnlace &espacio = Toma(e.numero, e.marcas);
    if (e.porFilas) {
        espacio.celdas.at(size_t(marca)) = Celda{valor, bytes};
        return;
    }
    MYSQL_BIND &enlace = espacio.enlaces.at(size_t(marca));
    Dato &dato = espacio.datos.at(size_t(marca));
    // Only the fields set below change: the others are blank and the library binds
    // a copy. Blanking the whole bind for every value costs more.
    enlace.buffer = nullptr;
    enlace.buffer_length = 0;
    enlace.length = nullptr;
    enlace.is_unsigned = 0;
    dato.nulo = valor.clase == ValorEnlazable::Clase::Nulo;
    enlace.is_null = &dato.nulo;
    dato.externos = bytes;
    switch (valor.clase) {
    case ValorEnlazable::Clase::Nulo:
        enlace.buffer_type = MYSQL_TYPE_NULL;
        return;
    case ValorEnlazable::Clase::SinSigno:
        enlace.is_unsigned = 1;
        [[fallthrough]];
    case ValorEnlazable::Clase::Entero:
        dato.entero = valor.entero;
        enlace.buffer_type = MYSQL_TYPE_LONGLONG;
        enlace.buffer = &dato.entero;
        return;
    case ValorEnlazable::Clase::Real:
        dato.real = valor.real;
        enlace.buffer_type = MYSQL_TYPE_DOUBLE;
        enlace.buffer = &dato.real;
        return;
    case ValorEnlazable::Clase::Fecha:
    case ValorEnlazable::Clase::Hora:
    case ValorEnlazable::Clase::FechaHora:
        FijaMomento(&dato.momento, valor);
        enlace.buffer_type = TipoDe(valor.clase);
        enlace.buffer = &dato.momento;
        return;
    case ValorEnlazable::Clase::Bytes:
    case ValorEnlazable::Clase::Texto:
        enlace.buffer_type = valor.clase == ValorEnlazable::Clase::Bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
        dato.desde = valor.desde;
        dato.largo = static_cast<unsigned long>(valor.largo);
        // The statement's own block may still move while later values are added:
        // Ejecuta() points into it.
        enlace.buffer_length = dato.largo;
        enlace.length = &dato.largo;
        return;
    }
}

void SentenciaPreparada::Asigna(int marca, const FilaEnlazable &fila)
{
    Estado &e = *m_estado;
    const char *bytes = fila.bytes.constData();
    if (!e.porFilas) {
        for (const ValorEnlazable &valor : fila.valores)
            Asigna(marca++, valor, bytes);
        return;
    }
    EspacioEnlace &espacio = Toma(e.numero, e.marcas);
    Q_ASSERT(size_t(marca) + size_t(fila.valores.size()) <= espacio.celdas.size());
    Celda *celda = espacio.celdas.data() + marca;
    for (const ValorEnlazable &valor : fila.valores)
        *celda++ = Celda{valor, bytes};
}

bool SentenciaPreparada::Ejecuta()
{
    Envia();
    return Termina();
}

void SentenciaPreparada::Envia()
{
    Estado &e = *m_estado;
    // Its values are in the library's request once it is sent: the room is free again.
    const ValoresUsados usados{e.numero};
    e.enviada = false;
    if (!PuedeEjecutarse())
        return;
    EspacioEnlace &espacio = Espacio();
    for (size_t i = 0; i < e.marcas; ++i) {
        MYSQL_BIND &enlace = espacio.enlaces[i];
        if (enlace.buffer_type == MYSQL_TYPE_STRING || enlace.buffer_type == MYSQL_TYPE_BLOB) {
            const Dato &dato = espacio.datos[i];
            enlace.buffer = const_cast<char *>(dato.externos ? dato.externos : espacio.bytes.constData()) + dato.desde;
        }
    }
    if (e.marcas != 0 && mysql_stmt_bind_param(e.sentencia, espacio.enlaces.data()) != 0) {
        Falla(QStringLiteral("No se pudieron enlazar los valores"));
        return;
    }
    EmpiezaEnServidor(e.sentencia, &e.ejecucion);
    e.enviada = true;
}

bool SentenciaPreparada::Termina()
{
    Estado &e = *m_estado;
    if (!std::exchange(e.enviada, false))
        return false;
    if (TerminaEnServidor(&e.ejecucion) == 0)
        return true;
    Falla(QStringLiteral("No se pudo ejecutar la sentencia"));
    return false;
}

// Answers no when there is no handle or the library cannot tell the capabilities. The extended
// ones come as the upper half of a 64-bit set, hence the shift of the constant by 32.
bool SentenciaPreparada::AdmiteFilas(const QSqlDatabase &cnn)
{
    MYSQL *mysql = ManejadorMysql(cnn);
    unsigned long capacidades = 0;
    unsigned long extendidas = 0;
    if (!mysql || mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capacidades) != 0
        || mariadb_get_infov(mysql, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extendidas) != 0)
        return false;
    // A MySQL server lacks the command; MariaDB has it since 10.2.
    return !(capacidades & CLIENT_MYSQL) && (extendidas & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32));
}

void SentenciaPreparada::ReservaFilas(qsizetype filas)
{
    Estado &e = *m_estado;
    e.porFilas = true;
    EspacioEnlace &espacio = Toma(e.numero, e.marcas);
    espacio.celdas.resize(0);   // its room is kept for the next rows
    espacio.celdas.resize(size_t(filas) * e.marcas);
}

bool SentenciaPreparada::EjecutaFilas(bool *uniforme)
{
    Estado &e = *m_estado;
    *uniforme = true;
    EspacioEnlace &espacio = Espacio();
    const ValoresUsados usados{e.numero};
    // However it ends, the statement is left for one row again.
    struct AlTerminar
    {
        Estado &e;
        ~AlTerminar() { e.porFilas = false; }
    } alTerminar{e};
    if (!PuedeEjecutarse())
        return false;
    const size_t marcas = e.marcas;
    const size_t filas = marcas ? espacio.celdas.size() / marcas : 0;
    espacio.columnas.assign(marcas, MYSQL_BIND{});
    espacio.fijos.assign(marcas * filas, 0);
    espacio.punteros.assign(marcas * filas, nullptr);
    espacio.largos.assign(marcas * filas, 0);
    espacio.indicadores.assign(marcas * filas, char(STMT_INDICATOR_NONE));
    espacio.momentos.clear();
    espacio.momentos.reserve(marcas * filas);   // never moves while pointed at
    for (size_t c = 0; c < marcas; ++c) {
        MYSQL_BIND &columna = espacio.columnas[c];
        std::optional<ValorEnlazable::Clase> clase;
        for (size_t f = 0; f < filas; ++f) {
            const Celda &celda = espacio.celdas[f * marcas + c];
            const ValorEnlazable &valor = celda.valor;
            const size_t i = c * filas + f;
            if (valor.clase == ValorEnlazable::Clase::Nulo) {
                espacio.indicadores[i] = char(STMT_INDICATOR_NULL);
                continue;
            }
            if (!clase) {
                clase = valor.clase;
            } else if (*clase != valor.clase) {
                *uniforme = false;
                return false;
            }
            switch (valor.clase) {
            case ValorEnlazable::Clase::Nulo:
                break;
            case ValorEnlazable::Clase::Entero:
            case ValorEnlazable::Clase::SinSigno:
                espacio.fijos[i] = valor.entero;
                break;
            case ValorEnlazable::Clase::Real:
                std::memcpy(&espacio.fijos[i], &valor.real, sizeof(double));
                break;
            case ValorEnlazable::Clase::Fecha:
            case ValorEnlazable::Clase::Hora:
            case ValorEnlazable::Clase::FechaHora:
                FijaMomento(&espacio.momentos.emplace_back(), valor);
                espacio.punteros[i] = &espacio.momentos.back();
                break;
            case ValorEnlazable::Clase::Bytes:
            case ValorEnlazable::Clase::Texto:
                espacio.punteros[i] = const_cast<char *>(celda.externos ? celda.externos : espacio.bytes.constData()) + valor.desde;
                espacio.largos[i] = static_cast<unsigned long>(valor.largo);
                break;
            }
        }
        columna.buffer_type = clase ? TipoDe(*clase) : MYSQL_TYPE_STRING;   // every row null: a text
        columna.is_unsigned = clase == ValorEnlazable::Clase::SinSigno;
        const bool fijo = columna.buffer_type == MYSQL_TYPE_LONGLONG || columna.buffer_type == MYSQL_TYPE_DOUBLE;
        // The library takes numbers side by side, and the others by their addresses.
        columna.buffer = fijo ? static_cast<void *>(&espacio.fijos[c * filas]) : static_cast<void *>(&espacio.punteros[c * filas]);
        columna.length = &espacio.largos[c * filas];
        columna.u.indicator = &espacio.indicadores[c * filas];
    }
    unsigned int cuantas = static_cast<unsigned int>(filas);
    bool bien = mysql_stmt_attr_set(e.sentencia, STMT_ATTR_ARRAY_SIZE, &cuantas) == 0
                && (espacio.columnas.empty() || mysql_stmt_bind_param(e.sentencia, espacio.columnas.data()) == 0);
    if (!bien)
        Falla(QStringLiteral("No se pudieron enlazar los valores"));
    bien = bien && EjecutaEnServidor(e.sentencia) == 0;
    if (!bien && !m_error.isValid())
        Falla(QStringLiteral("No se pudo ejecutar la sentencia"));
    cuantas = 0;
    mysql_stmt_attr_set(e.sentencia, STMT_ATTR_ARRAY_SIZE, &cuantas);
    return bien;
}

// A full piece while there are enough rows, then the largest power of two that fits, so that few
// different sizes ever occur. With pieces of 500, 1200 rows go as 500, 500, 128, 64 and 8. It
// gives at least 1 for a count below `completas`, even zero, so the caller has to stop by itself
// when no rows are left.
qsizetype SentenciaPreparada::FilasPorPieza(qsizetype filas, qsizetype completas)
{
    if (filas >= completas)
        return completas;
    qsizetype potencia = 1;
    while (potencia * 2 <= filas)
        potencia *= 2;
    return potencia;
}

// The code of the last call on the connection, whichever statement made it; zero means no error,
// or no handle to ask.
unsigned int SentenciaPreparada::UltimoCodigo(const QSqlDatabase &cnn)
{
    MYSQL *mysql = ManejadorMysql(cnn);
    return mysql ? mysql_errno(mysql) : 0;
}

// Zero while nothing is prepared. Read it before preparing again, as the number belongs to the
// current statement.
qint64 SentenciaPreparada::UltimoId() const
{
    return m_estado->sentencia ? qint64(mysql_stmt_insert_id(m_estado->sentencia)) : 0;
}

qint64 SentenciaPreparada::FilasAfectadas() const
{
    return m_estado->sentencia ? qint64(mysql_stmt_affected_rows(m_estado->sentencia)) : 0;
}
