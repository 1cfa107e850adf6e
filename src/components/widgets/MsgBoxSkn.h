#pragma once
// The program's message boxes: the skinned one and the plain system one.
// Codes are the system's: buttons 0 OK, 4 Yes/No; icons 16 critical, 32 question,
// 64 information; 256 second button default. Answers: 1 OK, 6 Yes, 7 No.
#include <QList>
#include <QString>

class QWidget;

class MsgBoxSkn
{
public:
    static constexpr int Aceptar = 1;
    static constexpr int Si = 6;
    static constexpr int No = 7;

    // Skinned modal box owned by `dueno` (the main window).
    static int Muestra(QWidget *dueno, const QString &mensaje, int botones, const QString &titulo, int opcion = 0);
    // Plain system box (start-up messages and the few fixed boxes).
    static int MuestraSistema(QWidget *dueno, const QString &mensaje, int botones, const QString &titulo);

    // Test seam: once answers are prepared (until Limpia) no box is shown; each call
    // records what it would have shown and takes the next answer (Enter on the default
    // button when the answer is 0 or none is left). Closing a box without a button gives
    // Cancel where there is one, else the last button (No).
    struct Registro
    {
        QString mensaje;
        QString titulo;
        int botones = 0;
        bool sistema = false;
        int opcion = 0;
    };
    static void PreparaRespuestas(const QList<int> &respuestas);
    static QList<Registro> Registrados();
    static void Limpia();
    static bool EnPrueba();
};
