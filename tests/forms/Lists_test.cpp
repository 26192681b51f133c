// What a clerk expects of every list: the number of records and the filter's mark under the grid,
// the arrow on the ordered title, typing to find a record, the user's own column widths and window
// size kept between sessions, and the rights he holds on the screen.
#include "PluginFixture.h"

#include "forms/C_EntryGrid2.h"
#include "forms/ListOrdering.h"
#include "forms/ListSettings.h"
#include "forms/ListStatusLine.h"
#include "host/U_Datamodule_Library.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TToolButton.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLangDispatcher.h"

#include "db/TDataSource.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QTest>

namespace {

class TF_Lista : public TF_EntryGrid2 {
public:
    TF_Lista() : TF_EntryGrid2(nullptr, "F_Lista")
    {
        query = new db::TQuery(this, "Q_Lista");
        query->SQL().SetLines({"select /*PRG #1500*/ ID, CODIGO_NCM, DESCRICAO", "  from kelba_fis.lista"});
        query->CachedUpdates = true;
        source = new db::TDataSource(this, "DS_Lista");
        source->SetDataSet(query);
        grid = new ui::TDBGrid(ClientArea(), "DBGrid1");
        ClientArea()->layout()->addWidget(grid);
        grid->SetDataSource(source);
        grid->SetColumns({{"ID", "Código"}, {"CODIGO_NCM", "NCM", 80}, {"DESCRICAO", "Descrição", 200}});
        grid->OnTitleClick = [this](const ui::TColumn& column) { OnCliqueTitulo(grid, column); };
        MainTable = query;
        Grid = grid;
    }
    db::TQuery* query;
    db::TDataSource* source;
    ui::TDBGrid* grid;
};

// A thousand items, more than the list reads at once, and three records that test the order's ends:
// a lower-case text (after every upper-case one), and an empty description.
class Lists : public PluginTest {
protected:
    Lists()
    {
        seed("CREATE TABLE \"kelba_fis.lista\"(ID NUMBER PRIMARY KEY, CODIGO_NCM VARCHAR2(10), DESCRICAO VARCHAR2(50))");
        seed("INSERT INTO \"kelba_fis.lista\"(ID, CODIGO_NCM, DESCRICAO) WITH RECURSIVE n(i, j) AS"
             " (SELECT 1, 10 UNION ALL SELECT i + 1, j + 10 FROM n WHERE i < 1000)"
             " SELECT i, printf('%08d', j), 'ITEM ' || printf('%04d', i) FROM n");
        seed("INSERT INTO \"kelba_fis.lista\" VALUES (1001, '99999999', 'abacate'), (1002, '99999998', 'Zebu'), (1003, NULL, NULL)");
        user("MARIA");
    }
    void user(const char* name) { exec(QStringLiteral("BEGIN kelba.pkg_kelba.set_usuario('%1'); kelba.pkg_kelba.set_tela('F_LISTA'); END;").arg(name)); }
    static void clickTitle(TF_Lista& form, int column) { form.grid->OnTitleClick(form.grid->Columns()[size_t(column)]); }
    // Title clicks until the list is ordered by the column in that direction.
    static void orderBy(TF_Lista& form, int column, bool descending)
    {
        const Qt::SortOrder wanted = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        for (int click = 0; click < 2; ++click) {
            clickTitle(form, column);
            if (form.grid->SortColumn() == column && form.grid->horizontalHeader()->sortIndicatorOrder() == wanted) return;
        }
        ADD_FAILURE() << "not ordered by column " << column;
    }
    // Lets the status line count, as it does once the list is drawn.
    static QString status(TF_Lista& form)
    {
        QCoreApplication::processEvents();
        return form.StatusLine->Contagem->text();
    }
    static void typeOn(TF_Lista& form, const QString& text)
    {
        // A pause longer than the keyboard's interval starts a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(form.grid, text);
    }
};

TEST_F(Lists, TypingFindsTheFirstRecordOfTheOrderedColumnWithoutReadingTheList)
{
    TF_Lista form;
    form.Show();
    form.grid->setFocus();
    const struct {
        int column;
        bool descending;
        const char* typed;
        int recNo;             // 0: no record begins so, the list stays where it was
        const char* value;     // of the ordered column at that record
    } cases[] = {
        {2, false, "item 05", 500, "ITEM 0500"},
        {2, false, "ab", 1002, "abacate"},          // lower case sorts after every upper-case text
        {2, true, "ze", 3, "Zebu"},                 // descending: the empty description first
        {2, true, "item 0998", 6, "ITEM 0998"},
        {1, false, "0000123", 123, "00001230"},
        {0, false, "75", 75, "75"},                 // numbers in their order: 75 before 750
        {0, true, "75", 245, "759"},                // descending: 1003 ... 760 before 759
        {2, false, "xyz", 0, nullptr},
    };
    for (const auto& c : cases) {
        orderBy(form, c.column, c.descending);
        form.query->SetRecNo(2);
        typeOn(form, c.typed);
        const QString field = form.grid->Columns()[size_t(c.column)].FieldName;
        if (c.recNo == 0) {
            EXPECT_EQ(form.query->RecNo(), 2) << c.typed;
            continue;
        }
        EXPECT_EQ(form.query->RecNo(), c.recNo) << c.typed;
        EXPECT_EQ(form.query->FieldByName(field).AsString(), c.value) << c.typed;
        EXPECT_EQ(form.grid->currentIndex().row(), c.recNo - 1) << c.typed;
        // Read only as far as the record's page.
        if (c.recNo < 600) {
            EXPECT_LT(form.query->LoadedCount(), 1003) << c.typed << ": the list was read to the end";
        }
    }
}

TEST_F(Lists, TypingOnAListNotOrderedYetOrdersItByTheCurrentColumn)
{
    TF_Lista form;
    form.Show();
    form.grid->setFocus();
    form.grid->SetSelectedIndex(2);
    EXPECT_EQ(form.grid->SortColumn(), -1);
    typeOn(form, "ITEM 0007");
    EXPECT_EQ(form.grid->SortColumn(), 2);
    EXPECT_EQ(form.ULTIMO_ORDER_BY_Filtro, "\"DESCRICAO\"");
    EXPECT_EQ(form.query->FieldByName("DESCRICAO").AsString(), "ITEM 0007");
    EXPECT_EQ(form.query->RecNo(), 7);
}

// A statement its caller wrote with its own ordering after the marker line: the arrow shows that
// ordering, a title click takes its place without wrapping the statement, typing finds its record in
// the clicked order and the count reads the same rows.
TEST_F(Lists, ACallersOwnOrderingGivesWayToATitleClick)
{
    TF_Lista form;
    const QStringList statement{"select /*PRG #1500*/ ID, CODIGO_NCM, DESCRICAO", "  from kelba_fis.lista", " where ID > 990"};
    form.query->SQL().SetLines(statement + QStringList({"/* Clausula ORDER BY */", "order by CODIGO_NCM desc"}));
    form.Show();
    EXPECT_EQ(form.grid->SortColumn(), 1);
    EXPECT_EQ(form.grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 1003);   // an empty code comes first in descending order
    EXPECT_EQ(status(form), "13 registros");

    clickTitle(form, 2);
    EXPECT_EQ(form.query->SQL().Lines(), statement + QStringList({"/* Clausula ORDER BY */", "ORDER BY \"DESCRICAO\" ASC /* ORDER ASC */"}));
    EXPECT_EQ(form.grid->SortColumn(), 2);
    EXPECT_EQ(form.query->FieldByName("DESCRICAO").AsString(), "ITEM 0991");
    form.grid->setFocus();
    typeOn(form, "zeb");
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 1002);
    EXPECT_EQ(form.query->RecNo(), 11);
    EXPECT_EQ(status(form), "13 registros");
}

TEST_F(Lists, TheArrowFollowsTheOrderingOfTitleClicksAndOfTheFilter)
{
    TF_Lista form;
    form.Show();
    QHeaderView* titles = form.grid->horizontalHeader();
    clickTitle(form, 1);
    EXPECT_EQ(form.grid->SortColumn(), 1);
    EXPECT_EQ(titles->sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle(form, 1);
    EXPECT_EQ(form.grid->SortColumn(), 1);
    EXPECT_EQ(titles->sortIndicatorOrder(), Qt::DescendingOrder);
    OrdenaPorColuna(form.grid, form.grid->Columns()[0]);
    EXPECT_EQ(form.grid->SortColumn(), 0);
    EXPECT_EQ(titles->sortIndicatorOrder(), Qt::AscendingOrder);
    // The filter orders by the column whose title was clicked last, ascending.
    form.AplicaFiltro("ID <= 10");
    EXPECT_EQ(form.grid->SortColumn(), 1);
    EXPECT_EQ(titles->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(Lists, TheOrderedItemIsReadAfterTheMarkerLine)
{
    const QString marker = "/* Clausula ORDER BY */";
    const struct {
        QStringList lines;
        const char* field;   // nullptr: no ordering known
        bool descending;
    } cases[] = {
        {{"SELECT * FROM (x) X", marker, "ORDER BY \"CODIGO_NCM\" ASC /* ORDER ASC */"}, "CODIGO_NCM", false},
        {{"SELECT * FROM (x) X", marker, "ORDER BY \"CODIGO_NCM\" DESC /* ORDER DESC */"}, "CODIGO_NCM", true},
        {{"SELECT * FROM (x) X", marker, "ORDER BY \"A\"\"B\""}, "A\"B", false},
        {{"SELECT * FROM ( x) X where (ID = 1)", marker, " order by \"NOME\" desc, \"ID\""}, "NOME", true},
        {{"x", marker, " order by CODIGO, NOME desc"}, "CODIGO", false},
        {{"select * from t order by ID"}, nullptr, false},
        {{"x", marker}, nullptr, false},
    };
    for (const auto& c : cases) {
        const std::optional<ListOrdering::Ordering> ordering = ListOrdering::Of(c.lines);
        ASSERT_EQ(ordering.has_value(), c.field != nullptr) << c.lines.join("|").toStdString();
        if (!ordering) continue;
        EXPECT_EQ(ordering->field, c.field);
        EXPECT_EQ(ordering->descending, c.descending) << c.field;
    }
}

TEST_F(Lists, TheStatusLineCountsWithoutReadingAndMarksTheFilterInTheSessionsLanguage)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    struct Forget {
        ~Forget() { DataModule_Library = nullptr; }
    } forget;
    TF_Lista form;
    form.Show();
    ASSERT_TRUE(form.StatusLine);
    EXPECT_EQ(form.StatusLine->parentWidget(), form.grid->parentWidget());
    EXPECT_EQ(status(form), "1.003 registros");
    EXPECT_LT(form.query->LoadedCount(), 1003);
    EXPECT_TRUE(form.StatusLine->MarcaFiltro->isHidden());

    form.AplicaFiltro("ID <= 10");
    EXPECT_EQ(status(form), "10 registros");
    EXPECT_FALSE(form.StatusLine->MarcaFiltro->isHidden());
    EXPECT_EQ(form.StatusLine->MarcaFiltro->text(), "Filtro ativo");

    const struct {
        int language;
        const char* count;
        const char* mark;
    } languages[] = {{2, "10 registros", "Filtro activo"}, {3, "10 records", "Filter on"}, {1, "10 registros", "Filtro ativo"}};
    for (const auto& l : languages) {
        module.siLangDispatcher_Main->SetActiveLanguage(l.language);
        EXPECT_EQ(form.StatusLine->Contagem->text(), l.count);
        EXPECT_EQ(form.StatusLine->MarcaFiltro->text(), l.mark);
    }

    form.AplicaFiltro("ID = 1");
    EXPECT_EQ(status(form), "1 registro");
    // Thousands in the language's own way, on a list not read to its end.
    form.AplicaFiltro("");
    module.siLangDispatcher_Main->SetActiveLanguage(3);
    EXPECT_EQ(status(form), "1,003 records");
    EXPECT_TRUE(form.StatusLine->MarcaFiltro->isHidden());
}

TEST_F(Lists, TheStatusLineFollowsRecordsAddedAndDeleted)
{
    TF_Lista form;
    form.Show();
    EXPECT_EQ(status(form), "1.003 registros");
    form.query->Insert();
    EXPECT_EQ(status(form), "1.004 registros");
    form.query->Cancel();
    EXPECT_EQ(status(form), "1.003 registros");
    form.query->Delete();
    EXPECT_EQ(status(form), "1.002 registros");
    form.query->Last();   // read to the end: what the list holds
    EXPECT_EQ(status(form), "1.002 registros");
}

TEST_F(Lists, EachUserFindsHisColumnsAndWindowSizeAsHeLeftThem)
{
    {
        TF_Lista form;
        form.Show();
        form.resize(720, 390);
        QHeaderView* titles = form.grid->horizontalHeader();
        titles->resizeSection(2, 260);
        titles->moveSection(titles->visualIndex(2), 0);
        form.Close();
    }
    EXPECT_TRUE(QFileInfo::exists(ListSettings::FilePath("MARIA")));
    {
        TF_Lista again;
        again.Show();
        EXPECT_EQ(again.size(), QSize(720, 390));
        EXPECT_EQ(again.grid->columnWidth(2), 260);
        EXPECT_EQ(again.grid->ColumnOrder(), QStringList({"DESCRICAO", "ID", "CODIGO_NCM"}));
        // A title click reopens the list: the user's columns stay as they are.
        clickTitle(again, 0);
        EXPECT_EQ(again.grid->columnWidth(2), 260);
        EXPECT_EQ(again.grid->ColumnOrder(), QStringList({"DESCRICAO", "ID", "CODIGO_NCM"}));
    }
    user("JOSE");
    TF_Lista other;
    other.Show();
    EXPECT_NE(other.size(), QSize(720, 390));
    EXPECT_EQ(other.grid->columnWidth(2), 200);
    EXPECT_EQ(other.grid->ColumnOrder(), QStringList({"ID", "CODIGO_NCM", "DESCRICAO"}));
}

TEST_F(Lists, TheSettingsFileIsNamedAfterTheUserInsideTheSettingsFolder)
{
    const QString folder = QFileInfo(ListSettings::FilePath("MARIA")).absolutePath();
    EXPECT_TRUE(folder.endsWith("/config/classificacao_fiscal")) << folder.toStdString();
    const struct {
        const char* user;
        const char* file;
    } cases[] = {{"maria", "MARIA.ini"}, {"../../etc/passwd", ".._.._ETC_PASSWD.ini"}, {"a b\\c:d", "A_B_C_D.ini"}, {"", "_.ini"}, {"..", "...ini"}};
    for (const auto& c : cases) {
        const QFileInfo file(ListSettings::FilePath(c.user));
        EXPECT_EQ(file.fileName(), c.file) << c.user;
        EXPECT_EQ(file.absolutePath(), folder) << c.user;
    }
}

TEST_F(Lists, PermissionsShowTheRightsTheUserHoldsOnTheScreen)
{
    hostdb::setPermission(*conn, "MARIA", "F_LISTA", hostdb::Action::Update, true);
    TF_Lista form;
    form.Show();
    EXPECT_TRUE(form.Permisses1->isEnabled());
    form.Permisses1->Click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Permissões de MARIA nesta tela:\n\nIncluir: Sim\nAlterar: Não\nExcluir: Sim");
    EXPECT_EQ(dialogs.shown()[0].type, ui::mtInformation);
    EXPECT_EQ(dialogs.shown()[0].buttons, ui::mbOK);
    // Nothing there changes a right.
    EXPECT_EQ(form.B_Altera->text(), "&Visualiza");
}

}  // namespace
