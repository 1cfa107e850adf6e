#pragma once
// The real columns of a table, learned once per table and connection.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlQuery;

enum class ClaseColumna { Texto, Entero, Decimal, Flotante, Fecha, FechaHora, Hora, Bytes, Otra };

struct ColumnaTabla
{
    QString nombre;        // as the table spells it
    QString tipo;          // the server's data type, lower case ("int", "decimal", ...)
    ClaseColumna clase = ClaseColumna::Otra;
    bool sinSigno = false;
    qlonglong largoMaximo = -1;   // characters of a CHAR or VARCHAR column, -1 when unbounded
    int precision = -1;           // digits of a decimal column
    int escala = -1;              // decimals of a decimal column
    qlonglong bytesMaximos = -1;  // bytes of a TEXT column (the server counts those), -1 otherwise
    QString juego;                // character set of a text column, lower case ("utf8mb4", "latin1")
    bool autoIncremento = false;  // the server numbers its rows
    QString orden;                // collation of a text column, as the server names it
    bool nuloPorOmision = false;  // takes nulls, and a row that leaves it out gets one
};

class EsquemaTabla
{
public:
    // Null with *error set when the table does not exist or cannot be read.
    static std::shared_ptr<const EsquemaTabla> De(const QSqlDatabase &cnn, const QString &tabla,
                                                  QString *error = nullptr);
    // Forget what was learned on a connection (it was closed or reopened).
    static void Olvida(const QSqlDatabase &cnn);
    // Learns the tables named in one reading, for De() to find them later; a table
    // this cannot read is left for De() to ask about and explain.
    static void Aprende(const QSqlDatabase &cnn, const QStringList &tablas);

    const QString &Tabla() const { return m_tabla; }
    int Cuenta() const { return int(m_columnas.size()); }
    const ColumnaTabla &Columna(int i) const { return m_columnas.at(i); }
    bool ConAutoIncremento() const;
    // Case-insensitive; null when the table lacks the column.
    const ColumnaTabla *Busca(const QString &nombre) const;
    // The same, for a column the program itself needs: null with *error saying so.
    const ColumnaTabla *Exige(const QString &nombre, QString *error) const;

    // A name quoted as an identifier.
    static QString Cita(const QString &identificador);
    // "?,?,?": the marks of that many bound values.
    static QString Marcas(qsizetype cuantas);

private:
    // The columns read, from the first column of the reading on.
    static ColumnaTabla ColumnaDe(const QSqlQuery &consulta, int desde);
    static void Guarda(const QSqlDatabase &cnn, const std::shared_ptr<const EsquemaTabla> &esquema);

    QString m_tabla;
    QList<ColumnaTabla> m_columnas;
};
