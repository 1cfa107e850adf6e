#include "EsperaServidor.h"

#include <QtGlobal>

#include <chrono>
#include <thread>
#include <utility>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#else
#include <cerrno>
#include <poll.h>
#endif

namespace {
// Long enough for a short statement; a long one costs this much processor time more.
constexpr std::chrono::microseconds kDespierto{200};
// The library's own calls run on this stack while they wait (with TLS among them).
constexpr size_t kPilaLlamada = 256 * 1024;

// With one processor, waiting awake only keeps the server from running.
bool ConVariosProcesadores()
{
    static const bool varios = std::thread::hardware_concurrency() > 1;
    return varios;
}

// The connection can make calls that return while the server works (set once per
// connection, the first time it is asked for).
bool SinBloqueo(MYSQL *mysql)
{
    if (!mysql || !ConVariosProcesadores())
        return false;
    my_bool tiene = 0;
    if (mysql_get_optionv(mysql, MYSQL_OPT_NONBLOCK, &tiene) == 0 && tiene)
        return true;
    size_t pila = kPilaLlamada;
    return mysql_optionsv(mysql, MYSQL_OPT_NONBLOCK, &pila) == 0
           && mysql_get_optionv(mysql, MYSQL_OPT_NONBLOCK, &tiene) == 0 && tiene;
}

#if defined(Q_OS_WIN)
using Sondeo = WSAPOLLFD;
// Winsock refuses to watch for out-of-band data: a failure shows as readable.
constexpr short kLectura = POLLRDNORM, kEscritura = POLLWRNORM, kExcepcion = 0;
int Sondea(Sondeo *sondeo, int plazo)
{
    return WSAPoll(sondeo, 1, plazo);
}
#else
using Sondeo = pollfd;
constexpr short kLectura = POLLIN, kEscritura = POLLOUT, kExcepcion = POLLPRI;
int Sondea(Sondeo *sondeo, int plazo)
{
    int listos = 0;
    do {
        listos = poll(sondeo, 1, plazo);
    } while (listos < 0 && errno == EINTR);
    return listos;
}
#endif

// Sleeps on the connection until what the call waits for happens.
int Duerme(MYSQL *mysql, int espera)
{
    Sondeo sondeo{};
    sondeo.fd = mysql_get_socket(mysql);
    if (espera & MYSQL_WAIT_READ)
        sondeo.events |= kLectura;
    if (espera & MYSQL_WAIT_WRITE)
        sondeo.events |= kEscritura;
    if (espera & MYSQL_WAIT_EXCEPT)
        sondeo.events |= kExcepcion ? kExcepcion : kLectura;
    const int plazo = espera & MYSQL_WAIT_TIMEOUT ? int(mysql_get_timeout_value_ms(mysql)) : -1;
    if (Sondea(&sondeo, plazo) == 0)
        return MYSQL_WAIT_TIMEOUT;
    int ocurrido = 0;
    if (sondeo.revents & (kLectura | POLLHUP | POLLERR))
        ocurrido |= MYSQL_WAIT_READ;
    if (sondeo.revents & (kEscritura | POLLERR))
        ocurrido |= MYSQL_WAIT_WRITE;
    if (sondeo.revents & kExcepcion)
        ocurrido |= MYSQL_WAIT_EXCEPT;
    // A failed poll lets the library try the socket and find the failure itself.
    return ocurrido ? ocurrido : espera & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
}

// The wait of a blocking call of the library, as poll() answers it: ready, run out
// (0) or failed.
int EsperaDeLaBiblioteca(my_socket socket, my_bool lectura, int plazo)
{
    Sondeo sondeo{};
    sondeo.fd = socket;
    sondeo.events = lectura ? kLectura : kEscritura;
    const auto hasta = std::chrono::steady_clock::now() + kDespierto;
    do {
        if (const int listos = Sondea(&sondeo, 0); listos != 0)
            return listos;
    } while (std::chrono::steady_clock::now() < hasta);
    // The library's own wait takes no time limit as none.
    return Sondea(&sondeo, plazo > 0 ? plazo : -1);
}

// Carries a call on until the library has its answer; `espera` is what it waits for.
template <typename Sigue>
int Termina(MYSQL *mysql, int espera, int resultado, Sigue sigue)
{
    const auto hasta = std::chrono::steady_clock::now() + kDespierto;
    while (espera != 0) {
        // Trying the socket again is all a call that waits on it does when resumed.
        const int socket = espera & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
        if (socket && std::chrono::steady_clock::now() < hasta)
            espera = sigue(&resultado, socket);
        else
            espera = sigue(&resultado, Duerme(mysql, espera));
    }
    return resultado;
}

template <typename Empieza, typename Sigue>
int Espera(MYSQL *mysql, Empieza empieza, Sigue sigue)
{
    int resultado = 0;
    const int espera = empieza(&resultado);
    return Termina(mysql, espera, resultado, sigue);
}
} // namespace

int PreparaEnServidor(MYSQL_STMT *sentencia, const char *texto, unsigned long largo)
{
    if (SinBloqueo(sentencia->mysql))
        return Espera(
            sentencia->mysql, [&](int *r) { return mysql_stmt_prepare_start(r, sentencia, texto, largo); },
            [&](int *r, int ocurrido) { return mysql_stmt_prepare_cont(r, sentencia, ocurrido); });
    return mysql_stmt_prepare(sentencia, texto, largo);
}

void DespiertaAlEsperar(MYSQL *mysql)
{
    if (mysql && ConVariosProcesadores())
        mysql_optionsv(mysql, MARIADB_OPT_IO_WAIT, &EsperaDeLaBiblioteca);
}

int EjecutaEnServidor(MYSQL_STMT *sentencia)
{
    EjecucionEnServidor ejecucion;
    EmpiezaEnServidor(sentencia, &ejecucion);
    return TerminaEnServidor(&ejecucion);
}

void EmpiezaEnServidor(MYSQL_STMT *sentencia, EjecucionEnServidor *ejecucion)
{
    ejecucion->sentencia = sentencia;
    ejecucion->resultado = 0;
    ejecucion->espera = 0;
    if (SinBloqueo(sentencia->mysql))
        ejecucion->espera = mysql_stmt_execute_start(&ejecucion->resultado, sentencia);
    else
        ejecucion->resultado = mysql_stmt_execute(sentencia);
}

int TerminaEnServidor(EjecucionEnServidor *ejecucion)
{
    MYSQL_STMT *sentencia = ejecucion->sentencia;
    const int espera = std::exchange(ejecucion->espera, 0);
    if (espera == 0)
        return ejecucion->resultado;
    ejecucion->resultado = Termina(sentencia->mysql, espera, ejecucion->resultado,
                                   [&](int *r, int ocurrido) { return mysql_stmt_execute_cont(r, sentencia, ocurrido); });
    return ejecucion->resultado;
}
