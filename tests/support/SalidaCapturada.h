#pragma once
// Standard output and standard error of this process caught in files while the
// object lives, for code that writes to them itself (the command line's orders
// run in-process).
#include <QByteArray>
#include <QTemporaryDir>

class SalidaCapturada
{
public:
    SalidaCapturada();
    ~SalidaCapturada();
    SalidaCapturada(const SalidaCapturada &) = delete;
    SalidaCapturada &operator=(const SalidaCapturada &) = delete;

    // Puts both streams back; what was written to each. Once.
    void Termina();
    QByteArray Salida() const { return m_salida; }
    QByteArray Errores() const { return m_errores; }

private:
    struct Flujo
    {
        int descriptor = -1;   // 1 or 2
        int original = -1;     // a copy of it, put back by Termina()
        QString ruta;
    };
    static Flujo Desvia(int descriptor, const QString &ruta);
    static QByteArray Restaura(const Flujo &flujo);

    QTemporaryDir m_carpeta;
    Flujo m_flujoSalida;
    Flujo m_flujoErrores;
    bool m_terminada = false;
    QByteArray m_salida;
    QByteArray m_errores;
};
