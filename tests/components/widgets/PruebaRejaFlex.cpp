// The grid: rows as tab-joined text, the title row, widths and alignments in the grid's
// codes, cell colours, the current cell and the keys it passes on.
#include "RejaFlex.h"

#include "DeControles.h"
#include "SoportePruebas.h"
#include "Twips.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

// Exercises RejaFlex through its own calls and checks the result there, in the Qt model behind it
// and, for the current row, in the painted pixels. The two count rows differently: the grid's row
// 0 is the title row, which the model gives as its horizontal header, so grid row 1 is model row
// 0. Each test builds a new grid and fills it with Prepara, so no state passes between them.
class PruebaRejaFlex : public QObject
{
    Q_OBJECT

private:
    // Sets nine columns and titles 1 to 8; column 0 gets no title. No data row is added, so a
    // prepared grid has exactly one row.
    static void Prepara(RejaFlex &reja)
    {
        reja.SetCols(9);
        for (int c = 1; c < 9; ++c)
            reja.SetTextMatrix(0, c, QStringLiteral("Título %1").arg(c));
    }

private Q_SLOTS:
    void initTestCase() { SoportePruebas::FijaRegion(); }

    void RenglonesComoTexto_data()
    {
        QTest::addColumn<QString>("fila");
        QTest::addColumn<QStringList>("celdas");
        QTest::newRow("completo") << "1\tFact.\tA 10\t01/mar/2024\t1,000.00\t160.00\t1,160.00\tSí\t7"
                                  << QStringList{"1", "Fact.", "A 10", "01/mar/2024", "1,000.00", "160.00", "1,160.00", "Sí", "7"};
        QTest::newRow("celdas vacías") << "2\t\t\t\t\t\t\tNo\t" << QStringList{"2", "", "", "", "", "", "", "No", ""};
        // Ten parts for nine columns: the tenth is dropped and no column is added.
        QTest::newRow("más partes que columnas") << "1\t2\t3\t4\t5\t6\t7\t8\t9\t10"
                                                 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // The columns for which the text has no part read as empty.
        QTest::newRow("menos partes") << "3\tRemis." << QStringList{"3", "Remis.", "", "", "", "", "", "", ""};
    }

    void RenglonesComoTexto()
    {
        QFETCH(QString, fila);
        QFETCH(QStringList, celdas);
        RejaFlex reja;
        Prepara(reja);
        QCOMPARE(reja.Rows(), 1);

        reja.AddItem(fila);

        QCOMPARE(reja.Rows(), 2);
        QStringList leidas;
        for (int c = 0; c < reja.Cols(); ++c)
            leidas << reja.TextMatrix(1, c);
        QCOMPARE(leidas, celdas);
        QCOMPARE(reja.TextMatrix(0, 3), QStringLiteral("Título 3"));
        // The title written with SetTextMatrix on row 0 must also reach the header that the view
        // paints.
        QCOMPARE(reja.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Título 3"));
    }

    void CortarAlTituloConservaTitulos()
    {
        RejaFlex reja;
        Prepara(reja);
        // Well past 32767, so a row number kept in 16 bits would fail. With the title row the
        // count comes to 50001.
        for (int i = 1; i <= 50000; ++i)
            reja.AddItem(QStringLiteral("%1\tFact.\tA %1\t\t\t\t\tSí\t%1").arg(i));
        QCOMPARE(reja.Rows(), 50001);
        QCOMPARE(reja.TextMatrix(50000, 8), QStringLiteral("50000"));
        reja.SetTextMatrix(25000, 7, QStringLiteral("No"));
        QCOMPARE(reja.TextMatrix(25000, 7), QStringLiteral("No"));

        // Cutting to one row drops all the data but keeps the titles, so the model is left with no
        // rows at all.
        reja.SetRows(1);

        QCOMPARE(reja.Rows(), 1);
        QCOMPARE(reja.model()->rowCount(), 0);
        QCOMPARE(reja.TextMatrix(0, 1), QStringLiteral("Título 1"));
        // Row 1 no longer exists; reading it gives an empty text.
        QVERIFY(reja.TextMatrix(1, 1).isEmpty());
    }

    void AnchosYAlineaciones_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("alineacion");
        QTest::newRow("0 izquierda arriba") << 0 << int(Qt::AlignLeft | Qt::AlignTop);
        QTest::newRow("4 centro") << 4 << int(Qt::AlignHCenter | Qt::AlignVCenter);
        QTest::newRow("7 derecha centro") << 7 << int(Qt::AlignRight | Qt::AlignVCenter);
    }

    void AnchosYAlineaciones()
    {
        QFETCH(int, codigo);
        QFETCH(int, alineacion);
        RejaFlex reja;
        Prepara(reja);
        reja.AddItem(QStringLiteral("1\tx"));

        // Widths are given in twips. The grid returns the 1500 as it was set, while the Qt column
        // gets the converted pixels.
        reja.SetColWidth(1, 1500);
        // Width 0 hides the column, and the width of 600 set further down shows it again.
        reja.SetColWidth(8, 0);
        reja.SetColAlignment(1, codigo);

        QCOMPARE(reja.ColWidth(1), 1500);
        QCOMPARE(reja.columnWidth(1), Twips::APixeles(1500));
        QVERIFY(reja.isColumnHidden(8));
        QCOMPARE(reja.ColWidth(8), 0);
        QCOMPARE(reja.ColAlignment(1), codigo);
        // The alignment code is translated to Qt's flags in the model; model row 0 is the first
        // data row.
        QCOMPARE(reja.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), alineacion);
        reja.SetColWidth(8, 600);
        QVERIFY(!reja.isColumnHidden(8));
    }

    void ColoresDeCeldas()
    {
        RejaFlex reja;
        Prepara(reja);
        DeControles::LaCeldaFG(reja, reja.BackColorFixed(), reja.ForeColor());
        reja.AddItem(QStringLiteral("1\tFac."));
        reja.AddItem(QStringLiteral("2\tRem."));
        const QColor rojo(255, 192, 192);

        for (int c = 1; c < reja.Cols(); ++c)
            reja.SetCellBackColor(1, c, rojo);
        // Called for row 2 after row 1 was painted cell by cell: row 1 must keep its red, and row
        // 2 must not take it on.
        DeControles::ColorReja(reja, 2);

        for (int c = 1; c < reja.Cols(); ++c) {
            QCOMPARE(reja.CellBackColor(1, c), rojo);
            QVERIFY(reja.CellBackColor(2, c) != rojo);
        }
        QCOMPARE(reja.model()->index(0, 4).data(Qt::BackgroundRole).value<QColor>(), rojo);
        // The loop that painted row 1 began at column 1, so column 0 still has the colour of the
        // fixed cells.
        QCOMPARE(reja.CellBackColor(1, 0), reja.BackColorFixed());
    }

    // The current row keeps its cells' own colours under a frame in the selection colour.
    void RenglonActualConservaSuColor()
    {
        RejaFlex reja;
        Prepara(reja);
        DeControles::LaCeldaFG(reja, reja.BackColorFixed(), reja.ForeColor());
        reja.resize(600, 200);
        reja.AddItem(QStringLiteral("1\tFac."));
        reja.AddItem(QStringLiteral("2\tRem."));
        const QColor rojo(255, 192, 192);
        for (int c = 1; c < reja.Cols(); ++c)
            reja.SetCellBackColor(1, c, rojo);
        // The grid must be on screen before cell rectangles and grabbed pixels mean anything.
        reja.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reja));
        reja.SetRow(1);
        QVERIFY(reja.selectionModel()->isRowSelected(0, QModelIndex()));

        const QRect celda = reja.visualRect(reja.model()->index(0, 4));   // an empty cell
        const QImage imagen = reja.viewport()->grab().toImage();
        // The cell has no text, so its centre shows pure background; the selection must not have
        // covered it.
        QCOMPARE(imagen.pixelColor(celda.center()), rojo);
        // The topmost pixel of the same column of pixels belongs to the frame, which is where the
        // selection colour goes.
        QCOMPARE(imagen.pixelColor(celda.center().x(), celda.top()), reja.palette().color(QPalette::Highlight));
    }

    void CeldaActual()
    {
        RejaFlex reja;
        Prepara(reja);
        QCOMPARE(reja.Row(), 0);
        for (int i = 1; i <= 3; ++i)
            reja.AddItem(QString::number(i));
        // With only titles the current row is 0. The first row added becomes the current one, and
        // the two after it do not move it.
        QCOMPARE(reja.Row(), 1);

        reja.SetRow(3);
        reja.SetCol(2);
        QCOMPARE(reja.Row(), 3);
        QCOMPARE(reja.Col(), 2);
        // There are only three data rows, so a request for row 9 is ignored and the current row
        // stays at 3.
        reja.SetRow(9);
        QCOMPARE(reja.Row(), 3);
    }

    void TeclasYDobleClic_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("pasa");
        QTest::newRow("espacio") << int(Qt::Key_Space) << " " << true;
        QTest::newRow("letra") << int(Qt::Key_A) << "a" << true;
        QTest::newRow("dígito") << int(Qt::Key_5) << "5" << true;
        QTest::newRow("flecha") << int(Qt::Key_Down) << "" << false;
        // Enter carries a text, "\r", yet must not be passed on, so having a text is not enough
        // for a key to count as a character.
        QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << false;
    }

    void TeclasYDobleClic()
    {
        QFETCH(int, tecla);
        QFETCH(QString, texto);
        QFETCH(bool, pasa);
        RejaFlex reja;
        Prepara(reja);
        reja.AddItem(QStringLiteral("1"));
        reja.AddItem(QStringLiteral("2"));
        reja.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reja));
        QSignalSpy teclas(&reja, &RejaFlex::TeclaCaracter);
        QSignalSpy dobles(&reja, &RejaFlex::DobleClic);

        // The event is built by hand so that it carries exactly the text of the data row.
        QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
        QCoreApplication::sendEvent(&reja, &evento);
        // Model row 1 is grid row 2, the row expected as current once the double click has landed.
        const QRect celda = reja.visualRect(reja.model()->index(1, 1));
        QTest::mouseDClick(reja.viewport(), Qt::LeftButton, Qt::NoModifier, celda.center());

        QCOMPARE(teclas.size(), pasa ? 1 : 0);
        // Only a key that passes has a recorded signal and a character to look at; for the arrow
        // both would be missing.
        if (pasa)
            QCOMPARE(teclas.first().first().value<QChar>(), texto.at(0));
        QCOMPARE(dobles.size(), 1);
        QCOMPARE(reja.Row(), 2);
    }
};

QTEST_MAIN(PruebaRejaFlex)
#include "PruebaRejaFlex.moc"
