// Qt's file dialog as the program shows it: one Spanish word for a file, no English
// left, columns wide enough for their titles and values.
#include "DialogoArchivo.h"
#include "SoportePruebas.h"
#include "TraduccionQt.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// Opens the dialog from DialogoArchivo on a temporary folder, once for opening and once for
// saving, and gathers the texts a user can read in it: labels, buttons, tooltips, combo entries,
// column titles and file types. The gathered list is then searched for words that must not appear
// and for two that must. The translator has to be installed before the dialog is built, which is
// why initTestCase does it.
class PruebaDialogoArchivo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SoportePruebas::FijaRegion();
        QVERIFY2(m_traduccion.Carga(), "falta la traducción de Qt al español (qt6-translations-l10n)");
        // Qt does not take ownership of an installed translator, so it is a member and lives as
        // long as the tests do.
        QCoreApplication::installTranslator(&m_traduccion);
    }

    void TextosEnUnSoloEspanol_data()
    {
        QTest::addColumn<bool>("guardar");
        QTest::newRow("abrir") << false;
        QTest::newRow("guardar") << true;
    }

    void TextosEnUnSoloEspanol()
    {
        QFETCH(bool, guardar);
        QTemporaryDir carpeta;
        // One folder and one file give the type column both kinds of entry to name.
        QVERIFY(QDir(carpeta.path()).mkdir(QStringLiteral("Sucursal norte")));
        QFile archivo(QDir(carpeta.path()).filePath(QStringLiteral("ventas de la noche.qrx")));
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.close();

        const std::unique_ptr<QFileDialog> dialogo = DialogoArchivo::Crea(
            nullptr, QStringLiteral("Elija el archivo"), QStringLiteral("Archivos de ventas (*.qrx)|*.qrx"), guardar);
        // Only Qt's own dialog is made of child widgets that findChild can reach; a native one
        // would have no tree view to inspect.
        dialogo->setOption(QFileDialog::DontUseNativeDialog);
        dialogo->setDirectory(carpeta.path());
        dialogo->setViewMode(QFileDialog::Detail);
        dialogo->resize(640, 420);
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo.get()));
        QTreeView *lista = dialogo->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(lista);
        // The file system model fills itself in the background, so the two entries are waited for
        // instead of being read at once.
        QTRY_COMPARE(lista->model()->rowCount(lista->rootIndex()), 2);

        QStringList textos;
        for (const QLabel *etiqueta : dialogo->findChildren<QLabel *>())
            textos << etiqueta->text();
        for (const QAbstractButton *boton : dialogo->findChildren<QAbstractButton *>())
            textos << boton->text() << boton->toolTip();
        for (const QComboBox *lista : dialogo->findChildren<QComboBox *>())
            for (int i = 0; i < lista->count(); ++i)
                textos << lista->itemText(i);
        const QAbstractItemModel *modelo = lista->model();
        const QHeaderView *titulos = lista->header();
        QStringList tipos;
        // Column 2 of Qt's file system model holds the type of the entry.
        for (int fila = 0; fila < modelo->rowCount(lista->rootIndex()); ++fila)
            tipos << modelo->index(fila, 2, lista->rootIndex()).data().toString();
        for (int c = 0; c < modelo->columnCount(lista->rootIndex()); ++c) {
            const QString titulo = modelo->headerData(c, Qt::Horizontal).toString();
            textos << titulo;
            // The name column is left out, and hidden ones have no width to check. For the others
            // a title 40 pixels wide needs a section of at least 48.
            if (c > 0 && !titulos->isSectionHidden(c))
                QVERIFY2(titulos->sectionSize(c) >= titulos->fontMetrics().horizontalAdvance(titulo) + 8, qPrintable(titulo));
        }
        textos << tipos;

        for (const QString &texto : std::as_const(textos)) {
            QVERIFY2(!texto.contains(QStringLiteral("fichero"), Qt::CaseInsensitive), qPrintable(texto));
            // These are compared as whole texts, while "fichero" above is refused anywhere inside
            // a text and in any case.
            QVERIFY2(texto != QLatin1String("Folder") && texto != QLatin1String("File"), qPrintable(texto));
        }
        // The ampersand is part of the label's text, since it marks the shortcut letter.
        QVERIFY2(textos.contains(QStringLiteral("&Nombre de archivo:")), qPrintable(textos.join(u'|')));
        QVERIFY2(tipos.contains(QStringLiteral("Carpeta")), qPrintable(tipos.join(u'|')));
    }

private:
    TraduccionQt m_traduccion;
};

QTEST_MAIN(PruebaDialogoArchivo)
#include "PruebaDialogoArchivo.moc"
