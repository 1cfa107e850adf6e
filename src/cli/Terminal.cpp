/*
 * Moves the command line's text to and from the console: UTF-8 bytes out through the C streams,
 * one line at a time in from standard input. Every output call ends in the same flushed write.
 * LeeLineaOculta wraps a SinEco around the reader that LeeLinea uses, so the echo is off just for
 * that line; outside Windows, SinEco shares the saved terminal mode with a signal handler.
 */
#include "Terminal.h"

#include <algorithm>
#include <cstdio>
#include <string>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

void Escribe(std::FILE *flujo, QByteArrayView bytes)
{
    // Written by length, so a null byte inside the text does not cut it short.
    std::fwrite(bytes.data(), 1, size_t(bytes.size()), flujo);
    std::fflush(flujo);
}

void Escribe(std::FILE *flujo, const QString &texto)
{
    Escribe(flujo, QByteArrayView(texto.toUtf8()));
}

// Through the C library's stream, as everything else here: the C++ streams are never
// started (their set-up costs every run, even those that never read a line).
std::optional<QString> LineaDeEntrada()
{
    std::string linea;
    int caracter;
    while ((caracter = std::getc(stdin)) != EOF && caracter != '\n')
        linea += char(caracter);
    // A last line without a line end still counts: "abc" and then the end of input gives abc, and
    // the next call the empty optional. An empty line gives an empty text.
    if (caracter == EOF && linea.empty())
        return std::nullopt;
    if (!linea.empty() && linea.back() == '\r')
        linea.pop_back();
    QString texto = QString::fromUtf8(linea.data(), qsizetype(linea.size()));
    std::fill(linea.begin(), linea.end(), '\0');
    return texto;
}

#if defined(Q_OS_WIN)

class SinEco
{
public:
    SinEco()
    {
        m_consola = GetStdHandle(STD_INPUT_HANDLE);
        m_activo = GetConsoleMode(m_consola, &m_modo)
                   && SetConsoleMode(m_consola, m_modo & ~DWORD(ENABLE_ECHO_INPUT));
    }
    ~SinEco()
    {
        if (!m_activo)
            return;
        SetConsoleMode(m_consola, m_modo);
        Escribe(stderr, QStringLiteral("\n"));   // the Enter was not shown either
    }

private:
    HANDLE m_consola = nullptr;
    DWORD m_modo = 0;
    bool m_activo = false;
};

#else

// Ctrl+C while the echo is off must not leave the terminal without echo.
termios modoOriginal;
volatile std::sig_atomic_t ecoApagado = 0;

extern "C" void RestauraEcoYTermina(int senal)
{
    if (ecoApagado)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &modoOriginal);
    // With the default action back, raising the signal again ends the program by that signal, not
    // by an ordinary exit.
    std::signal(senal, SIG_DFL);
    std::raise(senal);
}

class SinEco
{
public:
    SinEco()
    {
        if (tcgetattr(STDIN_FILENO, &modoOriginal) != 0)
            return;
        termios sinEco = modoOriginal;
        sinEco.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still shows the Enter, so no line end has to be written afterwards as on Windows.
        sinEco.c_lflag |= ECHONL;
        // The handlers go in after modoOriginal is filled, since that is the mode they put back.
        m_interrupcion = std::signal(SIGINT, RestauraEcoYTermina);
        m_terminacion = std::signal(SIGTERM, RestauraEcoYTermina);
        ecoApagado = tcsetattr(STDIN_FILENO, TCSAFLUSH, &sinEco) == 0;
    }
    ~SinEco()
    {
        if (ecoApagado)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &modoOriginal);
        ecoApagado = 0;
        std::signal(SIGINT, m_interrupcion);
        std::signal(SIGTERM, m_terminacion);
    }

private:
    void (*m_interrupcion)(int) = SIG_DFL;
    void (*m_terminacion)(int) = SIG_DFL;
};

#endif

} // namespace

namespace Terminal {

void PreparaConsola()
{
#if defined(Q_OS_WIN)
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
#endif
}

void EscribeSalida(const QString &texto)
{
    Escribe(stdout, texto);
}

void EscribeSalida(QByteArrayView utf8)
{
    Escribe(stdout, utf8);
}

void EscribeErrores(const QString &texto)
{
    Escribe(stderr, texto);
}

bool EntradaEsTerminal()
{
#if defined(Q_OS_WIN)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

bool ErroresEsTerminal()
{
#if defined(Q_OS_WIN)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

std::optional<QString> LeeLinea()
{
    return LineaDeEntrada();
}

std::optional<QString> LeeLineaOculta()
{
    if (!EntradaEsTerminal())
        return LineaDeEntrada();
    // The line is read before the destructor brings the echo back.
    SinEco sinEco;
    return LineaDeEntrada();
}

} // namespace Terminal
