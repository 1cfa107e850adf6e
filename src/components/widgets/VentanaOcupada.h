#pragma once
// The main window takes no input while long work runs (optionally showing the
// hourglass), and gets it back however that work ends.
#include <QApplication>
#include <QWidget>

class VentanaOcupada
{
public:
    explicit VentanaOcupada(QWidget &ventana, bool conRelojDeArena = false)
        : m_ventana(ventana)
        , m_reloj(conRelojDeArena)
    {
        m_ventana.setEnabled(false);
        if (m_reloj)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~VentanaOcupada()
    {
        if (m_reloj)
            QApplication::restoreOverrideCursor();
        m_ventana.setEnabled(true);
    }
    VentanaOcupada(const VentanaOcupada &) = delete;
    VentanaOcupada &operator=(const VentanaOcupada &) = delete;

private:
    QWidget &m_ventana;
    bool m_reloj;
};
