#pragma once
// The program's description, a plain text file beside the program, and the small menu
// of general options that the main window pops up from its logo.
#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;

class frmDescripcion : public QWidget
{
    Q_OBJECT
public:
    // Loading applies the saved position and size; the window is not shown yet.
    explicit frmDescripcion(QWidget *parent = nullptr);

    // Shows the window, modeless. The first time the text is read; when the file is
    // missing the user is told and the window closes instead.
    void Muestra();

    QPlainTextEdit *rtbTexto = nullptr;
    QMenu *mnUno = nullptr;
    QAction *mnDescrip = nullptr;
    QAction *mnEditINI = nullptr;

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    bool bPrimeraVez = true;
};
