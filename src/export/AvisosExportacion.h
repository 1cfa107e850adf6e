#pragma once
// What the writing of a transfer file tells its front end while it works.
#include <QString>
#include <QtGlobal>

class AvisosExportacion
{
public:
    virtual ~AvisosExportacion() = default;

    // Sale k of n (k from 1, in the order given) is being read and written.
    virtual void Avance(qint64 k, qint64 n, const QString &tabla, qint32 id)
    {
        (void)k;
        (void)n;
        (void)tabla;
        (void)id;
    }
};
