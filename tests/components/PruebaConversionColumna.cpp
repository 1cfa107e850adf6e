// Regional text stored into each kind of column of the real tables, converted and
// inserted as the import does; what cannot be stored is left out with its reason,
// and the rest of the row is kept. The values the posting binds straight away are
// stored the same, and refused for the same reasons.
#include "BasesDD.h"
#include "ConexionPrueba.h"
#include "ConversionColumna.h"
#include "InsercionFilas.h"
#include "SoportePruebas.h"

#include <QDate>
#include <QLocale>
#include <QTest>

#include <memory>

// Stores one value at a time in a new row, reads it back as text, and checks both what the column
// holds and the reason given when the value was left out. The rows of Convierte_data go down two
// paths that must agree: Convierte stores a converted QVariant, and Enlaza hands over a bound
// form. Guarda does the storing for both and CompruebaGuardado the comparing. A marker in a second
// column shows that the row was kept even when the value was refused. The default locale is state
// that the tests share.
class PruebaConversionColumna : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Runs after each data row, also when a check has failed and returned early, so the Spanish
    // locale set in SeparadorDecimalDeLaRegion does not reach the next test.
    void cleanup() { SoportePruebas::FijaRegion(); }
    void Convierte_data();
    void Convierte();
    void Enlaza_data() { Convierte_data(); }
    void Enlaza();
    void SeparadorDecimalDeLaRegion_data();
    void SeparadorDecimalDeLaRegion();

private:
    // Stores one new row with `columna` set and a marker in another column; gives its
    // Id, and in *motivo why the value was left out (empty when it was stored).
    // enlazado: the value goes as the posting binds it, not as a converted QVariant.
    qint32 Guarda(const QString &tabla, const QString &columna, const QVariant &entrada, QString *motivo,
                  bool enlazado = false);
    void CompruebaGuardado(bool enlazado);
    QVariant Leido(const QString &tabla, const QString &columna, qint32 id) const;

    std::unique_ptr<BaseDePrueba> m_base;
    QSqlDatabase m_cnn;
};

void PruebaConversionColumna::initTestCase()
{
    SoportePruebas::FijaRegion();
    m_base = std::make_unique<BaseDePrueba>(QStringLiteral("prueba_conversion_columna"));
    m_cnn = AbreConexion(*m_base);
}

void PruebaConversionColumna::cleanupTestCase()
{
    BasesDD::CierraBdD(m_cnn);
    m_base.reset();
}

qint32 PruebaConversionColumna::Guarda(const QString &tabla, const QString &columna, const QVariant &entrada,
                                       QString *motivo, bool enlazado)
{
    QString error;
    const auto esquema = EsquemaTabla::De(m_cnn, tabla, &error);
    // cxc is marked in Clave and other tables in Cliente. CompruebaGuardado makes the same choice,
    // so the two have to change together.
    const ColumnaTabla *marca = esquema ? esquema->Busca(tabla == QLatin1String("cxc") ? QStringLiteral("Clave")
                                                                                        : QStringLiteral("Cliente"))
                                        : nullptr;
    const ColumnaTabla *destino = esquema ? esquema->Busca(columna) : nullptr;
    LimitesServidor limites;
    // The checks run left to right, so the limits are read only once both columns are found.
    // qFatal ends the whole program, since a wrong name in a data row is a mistake in the test and
    // not a refused value.
    if (!marca || !destino || !LimitesServidor::Lee(m_cnn, &limites, &error))
        qFatal("No se puede preparar la fila de %s.%s: %s", qPrintable(tabla), qPrintable(columna), qPrintable(error));
    QList<const ColumnaTabla *> columnas{marca};
    QVariantList fila{QStringLiteral("MARCA")};
    FilaEnlazable enlazable;
    bool valido = false;
    if (enlazado) {
        // The marker is taken from the row, the value from its bound form.
        valido = EnlazaParaColumna(entrada, *destino, &enlazable, motivo);
        fila << QVariant();
    } else {
        ValorConvertido convertido = ConvierteParaColumna(entrada, *destino);
        *motivo = convertido.motivo;
        valido = convertido.valido;
        fila << convertido.valor;
    }
    // When the value is refused, its column is not named and fila is cut to match, so the row goes
    // in with the marker alone and the column takes its default: 10000 in Desc2 ends as 0.00, a
    // refused date as NULL.
    if (valido)
        columnas << destino;
    else
        fila = fila.mid(0, 1);
    InsercionFilas insercion(m_cnn, tabla, limites);
    QList<qint64> ids;
    QStringList rechazos;
    // A refused value goes by the plain overload even when enlazado is set, because only the
    // marker is left and it needs no bound form.
    const bool guardada = valido && enlazado ? insercion.Inserta(columnas, {&fila}, {&enlazable}, &ids, &rechazos, nullptr)
                                             : insercion.Inserta(columnas, {&fila}, &ids, &rechazos);
    // The result of the call and the rejection of the row are checked separately. value(0) gives
    // an empty string when the list is empty, where indexing would be out of range.
    if (!guardada || !rechazos.value(0).isEmpty()) {
        qWarning("%s", qPrintable(insercion.Error() + rechazos.value(0)));
        return 0;
    }
    return qint32(ids.value(0));
}

QVariant PruebaConversionColumna::Leido(const QString &tabla, const QString &columna, qint32 id) const
{
    // The cast makes the server write the value, so the comparison is on its exact text and not on
    // a number or date converted by the driver. Names cannot be bound and are put into the text;
    // only the Id is bound.
    return m_base->Valor(QStringLiteral("SELECT CAST(`%1` AS CHAR) FROM `%2` WHERE Id = ?").arg(columna, tabla), {id});
}

void PruebaConversionColumna::Convierte_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QVariant>("entrada");
    QTest::addColumn<QString>("guardado");   // null: the column holds its default (NULL)
    QTest::addColumn<QString>("motivo");     // empty: nothing left out

    // A null string, not an empty one: CompruebaGuardado tells them apart, so an empty text stored
    // as such is not taken for NULL.
    const QString nulo;
    const QString fecha = QStringLiteral("no es una fecha válida");
    const QString fechaHora = QStringLiteral("no es una fecha y hora válida");
    const QString hora = QStringLiteral("no es una hora válida");
    const QString entero = QStringLiteral("no es un número entero");
    const QString numero = QStringLiteral("no es un número");
    const QString rango = QStringLiteral("el número está fuera del rango de la columna");
    auto fila = [](const char *nombre, const char *tabla, const char *columna, const QVariant &entrada,
                   const QString &guardado, const QString &motivo = QString()) {
        QTest::newRow(nombre) << QString::fromUtf8(tabla) << QString::fromUtf8(columna) << entrada << guardado
                              << motivo;
    };

    // The day comes first, so 08/10/2013 is 8 October. The form 2013-10-08 is accepted too.
    fila("fecha regional", "facturas", "Fecha", "08/10/2013", "2013-10-08");
    fila("fecha con blancos", "facturas", "Fecha", " 02/01/1999 ", "1999-01-02");
    fila("fecha de la base", "facturas", "Fecha", "2013-10-08", "2013-10-08");
    fila("fecha como fecha", "facturas", "Fecha", QDate(2024, 2, 29), "2024-02-29");
    // Nothing written is not a mistake: in a date, an integer or a decimal it gives NULL and no
    // reason.
    fila("fecha vacía", "facturas", "Fecha", "", nulo);
    fila("día que no existe", "facturas", "Fecha", "31/02/2013", nulo, fecha);
    fila("mes que no existe", "facturas", "Vence", "08/13/2013", nulo, fecha);
    fila("fecha en palabras", "facturas", "Fecha", "ocho de octubre", nulo, fecha);
    fila("fecha y hora", "facturas", "Modificado", "08/10/2013 23:59:01", "2013-10-08 23:59:01");
    fila("fecha sola en fecha y hora", "facturas", "Modificado", "08/10/2013", "2013-10-08 00:00:00");
    fila("fecha y hora imposible", "facturas", "Modificado", "08/10/2013 24:10:00", nulo, fechaHora);
    fila("hora", "facturas", "Hora", "23:59:01", "23:59:01");
    fila("hora sin segundos", "facturas", "Hora", "13:05", "13:05:00");
    fila("hora imposible", "facturas", "Hora", "25:61:00", nulo, hora);
    fila("hora con letras", "facturas", "Hora", "mediodía", nulo, hora);
    fila("entero", "facturas", "Factura", "1523", "1523");
    fila("entero con blancos", "facturas", "Factura", " 42 ", "42");
    // The limits of a signed 32-bit integer go in; the next number on either side is refused.
    fila("entero mínimo", "facturas", "Factura", "-2147483648", "-2147483648");
    fila("entero máximo", "facturas", "Factura", "2147483647", "2147483647");
    // Zeros after the point lose nothing, so 15.00 goes in as 15, while 15.5 further down is
    // refused instead of rounded.
    fila("entero con ceros decimales", "facturas", "Factura", "15.00", "15");
    fila("entero fuera de rango", "facturas", "Factura", "2147483648", nulo, rango);
    fila("entero negativo fuera de rango", "facturas", "Factura", "-2147483649", nulo, rango);
    fila("entero con letras", "facturas", "Factura", "12abc", nulo, entero);
    fila("entero con fracción", "facturas", "Factura", "15.5", nulo, entero);
    fila("entero vacío", "facturas", "Factura", "", nulo);
    // Pagos takes signed 16-bit values: 40000 is over 32767, and -32769 is one below the lowest,
    // -32768.
    fila("pequeño fuera de rango", "facturas", "Pagos", "40000", nulo, rango);
    fila("pequeño negativo fuera de rango", "facturas", "Pagos", "-32769", nulo, rango);
    fila("pequeño", "facturas", "Pagos", "-32768", "-32768");
    fila("decimal", "facturas", "Subtotal", "1234.56", "1234.56");
    fila("decimal sin fracción", "facturas", "Subtotal", "7", "7.00");
    fila("decimal con punto final", "facturas", "Subtotal", "5.", "5.00");
    fila("decimal solo con fracción", "facturas", "Subtotal", ".5", "0.50");
    fila("decimal negativo", "facturas", "Subtotal", "-0.5", "-0.50");
    fila("decimal grande exacto", "facturas", "Subtotal", "123456789012.34", "123456789012.34");
    // Halves are rounded away from zero to two decimals: 10.005 gives 10.01 and -2.675 gives
    // -2.68.
    fila("decimal redondeado como la columna", "facturas", "Subtotal", "10.005", "10.01");
    fila("decimal negativo redondeado", "facturas", "IVA", "-2.675", "-2.68");
    // The range is judged after rounding: 999999999999.994 goes down to .99 and fits, while .995
    // goes up to 1000000000000.00, one digit too many.
    fila("decimal grande redondeado", "facturas", "Subtotal", "999999999999.994", "999999999999.99");
    fila("decimal fuera de rango", "facturas", "Subtotal", "1234567890123", nulo, rango);
    fila("decimal que el redondeo saca de rango", "facturas", "Saldo", "999999999999.995", nulo, rango);
    // Desc2 has 0.00 as its default, so the refused value leaves that instead of NULL.
    fila("descuento fuera de rango", "facturas", "Desc2", "10000", "0.00", rango);
    fila("decimal con letras", "facturas", "Subtotal", "12.5a", nulo, numero);
    fila("decimal con separador de miles", "facturas", "Subtotal", "1,234.56", nulo, numero);
    fila("decimal con signo más", "facturas", "Subtotal", "+7.25", "7.25");
    fila("decimal negativo solo con fracción", "facturas", "Subtotal", "-.5", "-0.50");
    fila("decimal de un punto", "facturas", "Subtotal", ".", nulo, numero);
    fila("decimal de un signo", "facturas", "Subtotal", "-", nulo, numero);
    fila("decimal con dos puntos", "facturas", "Subtotal", "1.2.3", nulo, numero);
    fila("decimal con dos signos", "facturas", "Subtotal", "--1", nulo, numero);
    fila("decimal con blanco por dentro", "facturas", "Subtotal", "1 000", nulo, numero);
    fila("decimal con cifras de otra escritura", "facturas", "Subtotal", "\u0661\u0662", nulo, numero);
    fila("decimal de doble", "facturas", "IVA", 16.5, "16.50");
    fila("doble", "cxc", "Saldo", "1234.5678901", "1234.5678901");
    fila("doble de tercios", "cxc", "Saldo", "333.3333333333333", "333.3333333333333");
    fila("doble con exponente", "cxc", "Saldo", "1e3", nulo, numero);
    fila("doble con letras", "cxc", "Saldo", "abc", nulo, numero);
    fila("texto", "facturas", "Nombre", "Ferretería \"El Güero\", S.A.", "Ferretería \"El Güero\", S.A.");
    // The limit counts characters, not bytes: these ten take twenty bytes in UTF-8 and fit, while
    // eleven plain letters do not.
    fila("texto al límite con acentos", "facturas", "Serie", "ÁÉÍÓÚáéíóú", "ÁÉÍÓÚáéíóú");
    fila("texto demasiado largo", "facturas", "Serie", "ABCDEFGHIJK", nulo,
         QStringLiteral("el texto tiene 11 caracteres y la columna admite 10"));
    fila("carácter de más", "facturas", "FormaPago", "EC", nulo,
         QStringLiteral("el texto tiene 2 caracteres y la columna admite 1"));
    // In a text column an empty input is stored as an empty text; it takes a null input to get
    // NULL, as the row on Serie shows.
    fila("texto vacío en texto", "facturas", "Observaciones", "", "");
    fila("decimal redondeado", "facturas", "Subtotal", "1234.565", "1234.57");
    fila("decimal con blancos y signo", "facturas", "Subtotal", " +12.5 ", "12.50");
    fila("decimal en cero", "facturas", "IVA", "0", "0.00");
    fila("decimal vacío", "facturas", "IVA", " ", nulo);
    fila("decimal con letras", "facturas", "IVA", "12a", nulo, numero);
    fila("decimal fuera de rango", "facturas", "Subtotal", "1234567890123", nulo, rango);
    fila("decimal que el redondeo saca de rango", "facturas", "Subtotal", "999999999999.995", nulo, rango);
    // 2.125 is exact in binary, so this is a true half and goes up to 2.13.
    fila("decimal como doble", "facturas", "Subtotal", 2.125, "2.13");
    fila("doble como doble", "cxc", "Saldo", 1.0 / 3.0, "0.3333333333333333");
    fila("entero en texto", "cxc", "Numero", "42", "42");
    fila("entero como número", "cxc", "NumPago", 7, "7");
    fila("nulo en texto", "facturas", "Serie", QVariant(), nulo);
    fila("texto largo en TEXT", "facturas", "Observaciones", QString(5000, QLatin1Char('o')),
         QString(5000, QLatin1Char('o')));
}

void PruebaConversionColumna::Convierte()
{
    CompruebaGuardado(false);
}

void PruebaConversionColumna::Enlaza()
{
    CompruebaGuardado(true);
}

// QFETCH looks up the data row that is running, so it works from this helper. A failed check
// returns only from here, which is enough because the callers do nothing after it.
void PruebaConversionColumna::CompruebaGuardado(bool enlazado)
{
    QFETCH(QString, tabla);
    QFETCH(QString, columna);
    QFETCH(QVariant, entrada);
    QFETCH(QString, guardado);
    QFETCH(QString, motivo);

    QString motivoDado;
    const qint32 id = Guarda(tabla, columna, entrada, &motivoDado, enlazado);
    QVERIFY2(id > 0, "la fila debe guardarse aunque se deje fuera un valor");
    const QString marca = tabla == QLatin1String("cxc") ? QStringLiteral("Clave") : QStringLiteral("Cliente");
    QCOMPARE(Leido(tabla, marca, id).toString(), QStringLiteral("MARCA"));

    QCOMPARE(motivoDado, motivo);
    const QVariant leido = Leido(tabla, columna, id);
    // isNull is needed because a NULL read as text would equal an empty string.
    if (guardado.isNull())
        QVERIFY2(leido.isNull(), qPrintable(leido.toString()));
    else
        QCOMPARE(leido.toString(), guardado);
}

void PruebaConversionColumna::SeparadorDecimalDeLaRegion_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("guardado");
    QTest::newRow("decimal con coma") << "Subtotal" << "1234,56" << "1234.56";
    QTest::newRow("cantidad con coma") << "IVA" << "-0,5" << "-0.50";
    QTest::newRow("entero con coma decimal") << "Factura" << "15,00" << "15";
}

void PruebaConversionColumna::SeparadorDecimalDeLaRegion()
{
    QFETCH(QString, columna);
    QFETCH(QString, entrada);
    QFETCH(QString, guardado);
    // This locale writes decimals with a comma. The value is still read back with a point, because
    // the server writes that text and knows nothing of the locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QString motivo;
    // enlazado is left at false, so only the converted path is tried with the comma.
    const qint32 id = Guarda(QStringLiteral("facturas"), columna, entrada, &motivo);
    QVERIFY(id > 0);
    QCOMPARE(motivo, QString());
    QCOMPARE(Leido(QStringLiteral("facturas"), columna, id).toString(), guardado);
}

QTEST_GUILESS_MAIN(PruebaConversionColumna)
#include "PruebaConversionColumna.moc"
