#pragma once
// What every test shares: fixed regional settings and a private database on the
// test server that scripts/pruebas.sh starts (port in EXPIMP_PRUEBAS_PUERTO).
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace SoportePruebas {

// es_MX: dd/MM/yyyy dates, point decimals, whatever the machine says.
void FijaRegion();

QString Servidor();   // 127.0.0.1
int Puerto();         // EXPIMP_PRUEBAS_PUERTO, else 33071
QString Usuario();    // root (empty password on the private server only)

// Writes the file anew with exactly these bytes.
bool EscribeBytes(const QString &ruta, const QByteArray &bytes);

// The text of a PDF file as pdftotext lays it out (columns kept on their lines);
// empty when it cannot be read.
QString TextoDePdf(const QString &ruta);

// Runs every statement of a .sql file (statements end with ';' at a line end).
bool CargaScript(QSqlDatabase &db, const QString &ruta, QString *error = nullptr);

} // namespace SoportePruebas

// A fresh database with the host schema, dropped again when the object goes.
class BaseDePrueba
{
public:
    explicit BaseDePrueba(const QString &nombreBase, bool conEsquema = true);
    ~BaseDePrueba();
    BaseDePrueba(const BaseDePrueba &) = delete;
    BaseDePrueba &operator=(const BaseDePrueba &) = delete;

    QString Nombre() const { return m_nombre; }
    QSqlDatabase Conexion() const;   // an open connection on this database
    QString NombreConexion() const { return m_conexion; }

    // Fails the running test (QFAIL-style message) on a database error.
    bool Ejecuta(const QString &sql, const QVariantList &valores = {}) const;
    QVariant Valor(const QString &sql, const QVariantList &valores = {}) const;
    // One row with bound values; the key the server gave it (invalid on failure).
    QVariant Inserta(const QString &tabla, const QVariantMap &columnas) const;
    qlonglong Cuenta(const QString &tabla, const QString &condicion = QString()) const;
    QList<QVariantList> Filas(const QString &sql, const QVariantList &valores = {}) const;
    // Every table dropped and the schema loaded again: a fresh destination for each test.
    bool Reinicia() const;

private:
    QString m_nombre;
    QString m_conexion;
};
