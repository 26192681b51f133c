#pragma once
// What the search dialogs' tests share: a small table of codes and descriptions, and a user who
// acts inside the modal dialog as soon as it shows.
#include "PluginFixture.h"

#include "ui/forms/TForm.h"
#include "ui/grid/TDBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>

#include <functional>

struct SearchTest : PluginTest {
    QStringList errors;

    SearchTest()
    {
        seed("CREATE TABLE \"kelba_fis.pesquisa\"(CODIGO NUMBER PRIMARY KEY, DESCRICAO VARCHAR2(40))");
        seed("INSERT INTO \"kelba_fis.pesquisa\" VALUES (10, 'Venda de mercadoria'), (20, 'Devolução de venda'),"
             " (30, 'Compra para comercialização'), (40, 'Remessa d''água'), (50, NULL)");
        ui::Application().OnException = [this](const std::exception& e) { errors << ui::ExceptionMessage(e); };
    }

    // Runs `steps` once the dialog shows; a dialog the steps leave open is cancelled and reported.
    static void whileOpen(ui::TForm& dialog, std::function<void()> steps)
    {
        QTimer::singleShot(0, &dialog, [&dialog, steps] {
            steps();
            if (dialog.isVisible() && dialog.ModalResult() == ui::mrNone) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.SetModalResult(ui::mrCancel);
            }
        });
    }

    // A key pressed where the focus is.
    static void key(ui::TForm& dialog, Qt::Key k)
    {
        QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, k);
    }

    static void clickTitle(ui::TDBGrid* grid, const QString& field)
    {
        for (int i = 0; i < int(grid->Columns().size()); ++i) {
            if (grid->Columns()[size_t(i)].FieldName != field) continue;
            QHeaderView* header = grid->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(i) + header->sectionSize(i) / 2, 3));
            return;
        }
        ADD_FAILURE() << "no column " << field.toStdString();
    }

    // The three ways a user picks a row: a click on it then OK, a double click, a click then Enter.
    enum class Pick { ClickAndOk, DoubleClick, ClickAndEnter };
    static constexpr Pick kPicks[] = {Pick::ClickAndOk, Pick::DoubleClick, Pick::ClickAndEnter};
    static const char* pickName(Pick pick)
    {
        return pick == Pick::ClickAndOk ? "click and OK" : pick == Pick::DoubleClick ? "double click" : "click and Enter";
    }
    // Picks the row with real mouse clicks (on a column the user sees) and keys.
    static void pickRow(ui::TDBGrid* grid, QWidget* ok, int row, Pick pick)
    {
        int column = 0;
        while (column < grid->model()->columnCount() && grid->isColumnHidden(column)) ++column;
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        if (pick == Pick::DoubleClick) {
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        if (pick == Pick::ClickAndOk) QTest::mouseClick(ok, Qt::LeftButton);
        else QTest::keyClick(grid, Qt::Key_Return);
    }

    static void doubleClickRow(ui::TDBGrid* grid, int row)
    {
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    // One column of every row the dialog lists, in its order.
    static QString listed(db::TQuery* query, int field = 0)
    {
        if (!query->Active()) return QStringLiteral("<closed>");
        const int current = query->RecNo();
        QStringList values;
        for (query->First(); !query->Eof(); query->Next()) values << query->Fields(field).AsString();
        if (current > 0) query->SetRecNo(current);
        return values.join(',');
    }
};
