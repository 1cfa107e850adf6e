#include "FallasServidor.h"

#include "SentenciaPreparada.h"

#include <QSet>
#include <QSqlQuery>

namespace {
// Server codes after which the transaction is gone or cannot go on.
const QSet<QString> &CodigosFatales()
{
    static const QSet<QString> codigos = {
        QStringLiteral("1205"),   // lock wait timeout
        QStringLiteral("1213"),   // deadlock: the server rolled the transaction back
        QStringLiteral("1053"),   // server shutdown in progress
        QStringLiteral("1927"),   // connection killed
        QStringLiteral("1180"), QStringLiteral("1181"),   // commit or rollback failed
        QStringLiteral("2006"),   // server has gone away
        QStringLiteral("2013"),   // lost connection during query
        QStringLiteral("2055"),   // lost connection (system error)
        QStringLiteral("4031"),   // disconnected for inactivity
    };
    return codigos;
}
} // namespace

bool EsFallaFatal(const QSqlError &error, const QSqlDatabase &cnn)
{
    if (!cnn.isOpen())
        return true;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    return CodigosFatales().contains(error.nativeErrorCode());
}

bool EsBloqueo(unsigned int codigo)
{
    return codigo == 1205 || codigo == 1213;
}

bool FallaDeLaVenta(const QSqlDatabase &cnn)
{
    // Refusals of a row's values or of the row itself.
    static const QSet<unsigned int> deLaFila = {
        0,      // no statement failed: a check before writing
        1048,   // column cannot be null
        1062,   // duplicate entry
        1264,   // out of range
        1265,   // data truncated
        1292,   // incorrect date, time or number
        1364,   // no default value
        1366,   // incorrect value
        1406,   // data too long
        1451, 1452,   // foreign keys
        1644,   // refused by a trigger of the installation
        1690,   // value out of range in an expression
        3819, 4025,   // check constraints
    };
    return cnn.isOpen() && deLaFila.contains(SentenciaPreparada::UltimoCodigo(cnn));
}

QString MotivoFalla(const QSqlError &error)
{
    const QString codigo = error.nativeErrorCode();
    if (EsBloqueo(codigo.toUInt()))
        return QStringLiteral("otra operación tiene ocupadas las mismas ventas en la base de datos (por ejemplo, "
                              "otra importación en curso); intente de nuevo cuando termine. Servidor: %1")
            .arg(error.databaseText());
    QString texto = error.databaseText().trimmed();
    if (texto.isEmpty())
        texto = error.driverText().trimmed();
    if (texto.isEmpty())
        texto = QStringLiteral("sin explicación del servidor");
    static const QSet<QString> conexionPerdida = {QStringLiteral("1053"), QStringLiteral("1927"), QStringLiteral("2006"),
                                                  QStringLiteral("2013"), QStringLiteral("2055"), QStringLiteral("4031")};
    if (conexionPerdida.contains(codigo) || error.type() == QSqlError::ConnectionError)
        return QStringLiteral("%1. Servidor: %2")
            .arg(TextoConexionPerdida(), codigo.isEmpty() ? texto : QStringLiteral("%1 (error %2)").arg(texto, codigo));
    return codigo.isEmpty() ? texto : QStringLiteral("%1 (error %2)").arg(texto, codigo);
}

QString ExplicacionConexion(const QSqlError &error, const QString &base)
{
    const QString codigo = error.nativeErrorCode();
    if (codigo == QLatin1String("1045") || codigo == QLatin1String("1698"))
        return QStringLiteral("el servidor no aceptó el usuario o la contraseña");
    if (codigo == QLatin1String("1044"))
        return QStringLiteral("el usuario no tiene permiso para usar la base de datos \"%1\"").arg(base);
    if (codigo == QLatin1String("1049"))
        return QStringLiteral("la base de datos \"%1\" no existe en el servidor").arg(base);
    if (codigo == QLatin1String("1130"))
        return QStringLiteral("el servidor no admite conexiones desde este equipo");
    if (codigo == QLatin1String("2002") || codigo == QLatin1String("2003"))
        return QStringLiteral("no se pudo llegar al servidor: revise que esté encendido y que el nombre y el puerto "
                              "sean los correctos");
    if (codigo == QLatin1String("2005"))
        return QStringLiteral("no se encontró en la red un servidor con ese nombre");
    return QString();
}

QString TextoConexionPerdida()
{
    return QStringLiteral("se perdió la conexión con el servidor MySQL (el servidor se detuvo o la red se cortó)");
}

bool ConexionPerdida(const QSqlDatabase &cnn)
{
    if (!cnn.isOpen())
        return true;
    QSqlQuery prueba(cnn);
    return !prueba.exec(QStringLiteral("DO 1")) && EsFallaFatal(prueba.lastError(), cnn);
}
