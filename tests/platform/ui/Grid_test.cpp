// The data grid: rows and titles from the dataset, the current row in step with the dataset both
// ways, title clicks and double clicks, and a large result opened without reading it all.
#include "DataFixture.h"
#include "GridWork.h"

#include "ui/grid/TDBGrid.h"
#include "ui/styles/TcxStyleRepository.h"

#include "db/ControlsDisabled.h"
#include "db/Exceptions.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Fixture for the grid tests: it puts a four-column grid on the form, binds it to the data source
// and activates the form. The tests then act on the dataset or send mouse and key events to the
// grid, and compare the grid's model and current index with the dataset. Tests refer to columns by
// position, 0 to 3 for ID, CODIGO, ALIQUOTA and DESCRICAO, so changing the column list here
// changes what those numbers mean. Rows count from 0 while RecNo counts from 1.
class Grid : public DataTest {
protected:
    Grid()
    {
        grid = add(new ui::TDBGrid(&form, "DBGrid1"));
        grid->SetColumns({{"ID", "Código"},
                          {"CODIGO", "Classificação", 69, Qt::AlignHCenter},
                          {"ALIQUOTA", "% Alíquota", 80, Qt::AlignHCenter},
                          {"DESCRICAO", "Descrição", 300}});
        grid->SetDataSource(&ds);
        form.resize(600, 300);
        activate(&form);
    }
    // This reads the display text from the model, which is what the grid paints, and not the
    // field. A cell outside the model also reads as an empty string, so an expected "" alone does
    // not prove that the row exists.
    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    // The point is in viewport coordinates, so clicks that use it must be sent to
    // grid->viewport().
    QPoint cellCentre(int row, int column) const { return grid->visualRect(grid->model()->index(row, column)).center(); }
    void clickTitle(int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        // The section position takes the logical column and already allows for horizontal
        // scrolling. Five pixels in from the left edge and the top lands on the title itself.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, 5));
    }
    ui::TDBGrid* grid;
};

TEST_F(Grid, ShowsTheRowsWithTitlesWidthsAndFormats)
{
    // The format is set from AfterOpen so that it is applied to the fields of the opened result;
    // the Close and Open that follow make the handler run.
    q.AfterOpen = [](db::TQuery& query) { query.FieldByName("ALIQUOTA").SetDisplayFormat("##0.00"); };
    q.Close();
    q.Open();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(0, 1), "0101");
    // The mask "##0.00" gives two decimals and no thousands separator, and its point comes out as
    // the decimal comma. The row below has no value and stays blank instead of showing a zero.
    EXPECT_EQ(cell(0, 2), "1234,50");
    EXPECT_EQ(cell(1, 2), "");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Classificação");
    EXPECT_EQ(grid->columnWidth(3), 300);
    EXPECT_GE(grid->columnWidth(1), 69);   // wider where the title needs it
    // ALIQUOTA was declared with AlignHCenter, yet its values are aligned right: the alignment
    // given in the column list governs the title, as the next check shows for CODIGO, and does not
    // override that of the number.
    EXPECT_EQ(grid->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

TEST_F(Grid, WithoutColumnsEveryFieldIsAColumn)
{
    t.seed("UPDATE \"t\" SET descricao = 'Cavalos reprodutores de raça pura, importados' WHERE id = 1");
    q.Close();
    q.Open();
    // An empty list makes the grid derive its columns from the fields in field order, so a field's
    // Index can be used as the column number below.
    grid->SetColumns({});
    ASSERT_EQ(grid->model()->columnCount(), q.FieldCount());
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), q.Fields(1).FieldName());
    // Nobody sized these columns: each is as wide as the longest value of the rows read.
    const int description = q.FindField("DESCRICAO")->Index();
    // Both rows are measured on their displayed text in the grid's own font. The column must be
    // strictly wider than the larger result, because a cell also needs some margin around its
    // text.
    const int widest = std::max(grid->fontMetrics().horizontalAdvance(cell(0, description)),
                                grid->fontMetrics().horizontalAdvance(cell(1, description)));
    EXPECT_GT(grid->columnWidth(description), widest);
}

TEST_F(Grid, TheCurrentRowFollowsTheDatasetAndTheDatasetFollowsTheUser)
{
    EXPECT_EQ(grid->currentIndex().row(), 0);
    q.Next();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Vertical).toString(), "▶");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), "");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 1));
    // Here the direction is reversed: the click moves the dataset back to record 1, and the Down
    // key then takes it to record 2.
    EXPECT_EQ(q.RecNo(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(q.RecNo(), 2);
}

TEST_F(Grid, ARowChangeThatTheRecordRefusesLeavesTheGridOnTheRecord)
{
    // Leaving a record that is being edited posts it first. Aborting in BeforePost stops that
    // post, so the move to the clicked row must fail as well. Without the Edit call below there
    // would be nothing to post and the click would simply move.
    q.BeforePost = [](db::TQuery&) { ui::Abort(); };
    q.Edit();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    // Work the grid may have left for the event loop is run before the checks, so they see where
    // it finally settles.
    QCoreApplication::processEvents();
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(q.State(), db::TDataSetState::Edit);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(Grid, EditedValuesAndNewRowsShowAtOnce)
{
    q.Edit();
    q.FieldByName("CODIGO").SetAsString("0199");
    // The new value is visible while the record is still in edit state, before Post.
    EXPECT_EQ(cell(0, 1), "0199");
    q.Post();
    q.Append();
    q.FieldByName("CODIGO").SetAsString("0303");
    q.Post();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(cell(2, 1), "0303");
    EXPECT_EQ(grid->currentIndex().row(), 2);
    q.Close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST_F(Grid, TitleClickAndDoubleClickReachTheirHandlers)
{
    QStringList events;
    grid->OnTitleClick = [&](const ui::TColumn& column) { events << "title:" + column.FieldName; };
    grid->OnDblClick = [&](QObject* sender) { events << "double:" + sender->objectName() + ":" + q.FieldByName("ID").AsString(); };
    clickTitle(1);
    clickTitle(3);
    // Row 1 holds ID 2, and the handler reads 2 from the dataset. So by the time OnDblClick runs,
    // the dataset has already moved to the row under the mouse.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_EQ(events, QStringList({"title:CODIGO", "title:DESCRICAO", "double:DBGrid1:2"}));
}

TEST_F(Grid, AnErrorInATitleClickReachesTheApplicationHandler)
{
    // The exception starts inside a Qt mouse event, and Qt does not support exceptions passing
    // through its event handling. It has to be caught on the way and shown as a dialog, so
    // clickTitle returns normally.
    grid->OnTitleClick = [](const ui::TColumn&) { throw db::EDatabaseError("ORA-00904: identificador inválido"); };
    clickTitle(0);
    EXPECT_EQ(dialogs.texts(), QStringList{"ORA-00904: identificador inválido"});
}

TEST_F(Grid, SelectedIndexIsTheCurrentColumn)
{
    grid->SetSelectedIndex(2);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    // Choosing a column changes only the column; the dataset stays on its record.
    EXPECT_EQ(q.RecNo(), 1);
    grid->SetSelectedIndex(9);   // no such column: stays
    EXPECT_EQ(grid->SelectedIndex(), 2);
}

TEST_F(Grid, AStyleSheetPaintsEvenAndOddRowsAndTheSelection)
{
    ui::TcxStyleRepository repository(nullptr, "Main_StyleRepository");
    ui::AddMainStyles(repository);
    grid->SetStyles(repository.StyleSheet("Default"));
    // Row colours come from the model's background role and alternate from row 0, which gets the
    // tinted colour, while row 1 is white. The selection colours are checked on the palette
    // instead.
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(241, 240, 237));
    EXPECT_EQ(grid->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(grid->model()->index(1, 1).data(Qt::FontRole).value<QFont>().pixelSize(), 11);
    EXPECT_EQ(grid->palette().color(QPalette::Highlight), QColor(10, 36, 106));
    EXPECT_EQ(grid->palette().color(QPalette::HighlightedText), QColor(Qt::white));
}

TEST_F(Grid, AHundredThousandRowsOpenWithAPageReadAndTheGridReadsOnAsItScrolls)
{
    // The recursion yields ids 3 to 100002, which is 100000 rows on top of the two already there,
    // so the full count is 100002.
    t.seed(
        "INSERT INTO \"t\"(id, codigo, descricao) WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 100002)"
        " SELECT i, printf('%08d', i), 'Descrição ' || i FROM n");
    q.Close();
    q.Open();
    // Painting can make the grid ask for rows, so it is painted and the events are run before the
    // page size is taken. The number then includes whatever the visible area needed.
    grid->repaint();
    QCoreApplication::processEvents();
    const int page = q.LoadedCount();
    EXPECT_LT(page, 1000);
    EXPECT_EQ(grid->model()->rowCount(), page);

    // Scrolled to the bottom of what it holds, the grid reads the next page.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GT(grid->model()->rowCount(), page);
    EXPECT_EQ(grid->model()->rowCount(), q.LoadedCount());
    EXPECT_FALSE(q.AllFetched());

    // Going to the last record forces the rest of the result to be read. Row 100001 then holds id
    // 100002, which the eight-digit format turns into "00100002".
    q.Last();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 100002);
    EXPECT_EQ(grid->currentIndex().row(), 100001);
    EXPECT_EQ(cell(100001, 1), "00100002");
}

TEST_F(Grid, AReadThatFailsWhileScrollingReachesTheApplicationHandler)
{
    t.seed("INSERT INTO \"t\"(id, codigo) WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n"
           " WHERE i < 2000) SELECT i, printf('%08d', i) FROM n");
    // A routine of the host's that refuses one row.
    if (auto* file = t.sqlite())
        file->createFunction("kelba.pkg_teste.confere", 1, [](db::Connection&, const QVariantList& a) {
            // Both versions of the routine refuse the value 1500 with the same text, so the
            // expected dialog is the same whichever database runs the test.
            if (a[0].toInt() == 1500) throw db::EDatabaseError("ORA-01722: número inválido");
            return a[0];
        });
    else
        t.seed("CREATE FUNCTION kelba.pkg_teste__confere(v numeric) RETURNS numeric LANGUAGE plpgsql AS $$"
               " BEGIN IF v = 1500 THEN RAISE EXCEPTION 'ORA-01722: número inválido'; END IF; RETURN v; END $$");
    q.Close();
    q.SQL().SetText("select id, kelba.pkg_teste.confere(id) codigo from t");   // no sort: evaluated as read
    q.Open();
    // Each pass scrolls to the end of the rows held so far, which makes the grid read another
    // page. The loop stops at the first dialog, and the limit of 20 keeps the test from running
    // forever if no error is reported.
    for (int i = 0; i < 20 && dialogs.texts().isEmpty(); ++i) {
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    // A list with a single entry also shows that the failure was reported once and not again on a
    // later scroll or repaint.
    EXPECT_EQ(dialogs.texts(), QStringList{"ORA-01722: número inválido"});
    EXPECT_TRUE(q.AllFetched());   // nothing more is asked of a result that failed
    // The rows before the refused one are good, and those already read remain in the grid after
    // the failure.
    EXPECT_GE(grid->model()->rowCount(), 1000);
}

TEST_F(Grid, InsertingAndDeletingMoveRowsWithoutRebuildingTheTable)
{
    // The spies tell row-by-row changes from a full rebuild. A model reset would give the same
    // cell texts in the end, so the counts at the bottom are what proves that the table was kept.
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(grid->model(), &QAbstractItemModel::rowsRemoved);
    q.Next();
    q.Insert();   // in place, before the current record
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    q.FieldByName("CODIGO").SetAsString("0303");
    EXPECT_EQ(cell(1, 1), "0303");
    // Cancelling takes the inserted row out again, so "0202" returns to row 1. This is the first
    // of the two removals counted below; the Delete after it is the second.
    q.Cancel();
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, 1), "0202");
    q.Delete();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "0101");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 2);
}

// A loop that walks every record and edits it, with the controls disabled, leaves the grid where it
// was: neither the moves nor the edit and browse states of each record reach it. When the loop ends
// (also by an error) the grid shows the record the dataset is on and the values written meanwhile.
TEST_F(Grid, AWalkThatEditsEveryRowWithTheControlsDisabledLeavesTheGridStill)
{
    t.seed("INSERT INTO \"t\"(id, codigo) WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
           " SELECT i, printf('%04d', i) FROM n");
    q.Close();
    q.Open();
    // The dataset is placed on record 2 before the counters are created, so this move and the
    // reopening are not counted.
    q.SetRecNo(2);
    GridWork work(grid);
    QSignalSpy states(&ds, &db::TDataSource::stateChange);
    {
        // The guard disables the controls for the length of this block, and the end of the scope
        // enables them again. The counts inside the block must be taken before the closing brace.
        const db::ControlsDisabled quiet(q);
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName("CODIGO").SetAsString("X" + q.FieldByName("ID").AsString());
            q.Post();
        }
        // The walk ends past the last record. Going back to record 2 while the controls are still
        // disabled means the grid finds itself on the same row when they are enabled.
        q.SetRecNo(2);
        EXPECT_EQ(work.count(), 0);
        EXPECT_EQ(states.count(), 0);
    }
    EXPECT_EQ(work.count(), 0);   // back on the record it showed
    // The 300 edits and posts collapse into a single notification, sent when the controls are
    // enabled.
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(cell(0, 1), "X1");
    EXPECT_EQ(cell(299, 1), "X300");

    try {
        const db::ControlsDisabled quiet(q);
        q.Next();
        q.Next();
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    // Unwinding the exception destroyed the guard, which enabled the controls. Two steps from
    // record 2 lead to record 4, so the grid must stand on row 3.
    EXPECT_FALSE(q.ControlsDisabled());
    EXPECT_EQ(grid->currentIndex().row(), 3);
}

// A column is never narrower than its title, whatever width the screen gives it, in the style's
// font or in that of a style sheet; a wide enough column keeps its width.
TEST_F(Grid, AColumnIsNeverNarrowerThanItsTitle)
{
    grid->SetColumns({{"ID", "Código", 10}, {"CODIGO", "Classificação", 20}, {"DESCRICAO", "Descrição", 300}});
    auto titleRoom = [&](int column) {
        // The title is measured in bold, which usually takes more room than the regular weight, so
        // the column has to be wide enough for a title drawn that way.
        QFont bold = grid->horizontalHeader()->font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(grid->model()->headerData(column, Qt::Horizontal).toString());
    };
    for (int column : {0, 1}) EXPECT_GT(grid->columnWidth(column), titleRoom(column)) << column;
    EXPECT_EQ(grid->columnWidth(2), 300);

    ui::TcxStyleRepository repository(nullptr, "Main_StyleRepository");
    ui::AddMainStyles(repository);
    // The style sheet brings another title font, so the minimum width has to be worked out again
    // for columns that are already set up, not only when SetColumns is called.
    grid->SetStyles(repository.StyleSheet("Default"));
    QFont header = *repository.Style("cxStyle7")->Font;   // the titles' style
    header.setBold(true);
    EXPECT_GT(grid->columnWidth(1), QFontMetrics(header).horizontalAdvance("Classificação"));

    // Changing a title later must also widen its column; the declared width of 20 is far too small
    // for either text.
    grid->SetColumnTitle("CODIGO", "Código de Classificação Fiscal");
    EXPECT_GT(grid->columnWidth(1), QFontMetrics(header).horizontalAdvance("Código de Classificação Fiscal"));
}

}  // namespace

namespace {

class GridKeys : public Grid {
protected:
    GridKeys()
    {
        // The ids run from 3 to 3000, making 3000 records with the two already there, so id and
        // RecNo agree. That is more than the first page read on opening, which the tests of this
        // fixture depend on.
        t.seed(
            "INSERT INTO \"t\"(id, codigo, descricao) WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
            " SELECT i, printf('%08d', i), 'Descrição ' || i FROM n");
        q.Close();
        q.Open();
        grid->setFocus();
    }
};

TEST_F(GridKeys, CtrlEndAndCtrlHomeGoToTheLastAndFirstRecordOfAResultNotReadYet)
{
    // This is a precondition: if the result had been read in full on opening, the jump to the end
    // would prove nothing about fetching.
    ASSERT_FALSE(q.AllFetched());
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(q.RecNo(), 3000);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3000);
    EXPECT_EQ(grid->currentIndex().row(), 2999);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(GridKeys, TypedTextGathersWhileKeysFollowQuicklyAndBackspaceTakesALetterBack)
{
    QStringList searched;
    grid->OnIncrementalSearch = [&](const QString& typed) { searched << typed; };
    // The interval belongs to the whole application, so the old value is kept and put back after
    // the last key; otherwise later tests would run with an interval of 0.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(60000);   // however slow the machine, these keys follow quickly
    QTest::keyClicks(grid, "ca v");
    QTest::keyClick(grid, Qt::Key_Backspace);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);   // a command, not text
    QApplication::setKeyboardInputInterval(0);                // any pause is long now: a new search
    QTest::qWait(5);
    QTest::keyClicks(grid, "x");
    QApplication::setKeyboardInputInterval(interval);
    // The handler receives the whole text gathered so far, not the last key: four calls for "ca
    // v", with the space counted as text, then "ca " after the Backspace. Ctrl+C adds no call, and
    // after the pause "x" starts a new search.
    EXPECT_EQ(searched, QStringList({"c", "ca", "ca ", "ca v", "ca ", "x"}));
    EXPECT_EQ(q.RecNo(), 1);   // the grid itself does not move: the handler does
}

TEST_F(GridKeys, TheSortArrowTheUsersWidthsAndColumnOrderOutlastAReopening)
{
    // The field name is given in lower case and still finds CODIGO at column 1, so the match
    // ignores case.
    grid->SetSortIndicator("codigo", Qt::DescendingOrder);
    EXPECT_EQ(grid->SortColumn(), 1);
    QHeaderView* titles = grid->horizontalHeader();
    titles->resizeSection(3, 123);             // as the user drags a title's edge
    // resizeSection takes the logical column, but moveSection takes visual positions, hence the
    // conversion. After the move DESCRICAO is shown first and is still logical column 3, which is
    // why its width is read with 3 below.
    titles->moveSection(titles->visualIndex(3), 0);   // and a title to the front
    q.Close();
    q.Open();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(3), 123);
    EXPECT_EQ(grid->ColumnOrder(), QStringList({"DESCRICAO", "ID", "CODIGO", "ALIQUOTA"}));
    EXPECT_EQ(grid->SortColumn(), 1);
    EXPECT_EQ(titles->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(grid->ColumnWidths().value("DESCRICAO"), 123);

    // Kept settings put back on a fresh grid; a field no column shows takes the arrow away.
    ui::TDBGrid other(&form, "DBGrid2");
    other.SetColumns(grid->Columns());
    other.SetDataSource(&ds);
    other.SetColumnWidths({{"CODIGO", 150}});
    // The list names only two of the four fields. Those go to the front in the given order, and
    // the rest follow in the order they had, ALIQUOTA before DESCRICAO.
    other.SetColumnOrder({"CODIGO", "ID"});
    EXPECT_EQ(other.columnWidth(1), 150);
    EXPECT_EQ(other.ColumnOrder(), QStringList({"CODIGO", "ID", "ALIQUOTA", "DESCRICAO"}));
    grid->SetSortIndicator("NAO_HA", Qt::AscendingOrder);
    EXPECT_EQ(grid->SortColumn(), -1);
}

}  // namespace
