// The browse base: permissions on the toolbar, ordering by title clicks, filtering, refreshing one record.
#include "PluginFixture.h"

#include "db/Exceptions.h"
#include "db/TDataSource.h"
#include "db/TUpdateSQL.h"
#include "forms/C_EntryGrid2.h"
#include "host/U_Datamodule_Library.h"
#include "ui/grid/TDBGrid.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TToolButton.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

// The smallest list screen: one query over a test table in a grid.
class TF_Teste : public TF_EntryGrid2 {
public:
    using TF_EntryGrid2::ClientArea;
    // The parts are linked in order: the query first, then the update object and data source that
    // refer to it, then the grid that reads the source. The query stays closed here; the tests
    // expect Show() to open it.
    TF_Teste() : TF_EntryGrid2(nullptr, "F_Teste")
    {
        query = new db::TQuery(this, "Q_Teste");
        // The statement is two lines on purpose: the ordering tests compare line by line, and
        // SQL_INICIAL_Filtro must hold both, each ended by CR LF.
        query->SQL().SetLines({"select /*PRG #1500*/ ID, CODIGO_NCM, DESCRICAO", "  from kelba_fis.teste"});
        query->CachedUpdates = true;
        update = new db::TUpdateSQL(this, "Upd_Teste");
        // The AtualizaValueFields tests read this text back after the call, so a change here must
        // be repeated in their expected strings.
        update->ModifySQL.SetText("update kelba_fis.teste set descricao = :descricao where id = :OLD_ID");
        query->UpdateObject = update;
        source = new db::TDataSource(this, "DS_Teste");
        source->SetDataSet(query);
        grid = new ui::TDBGrid(ClientArea(), "DBGrid1");
        ClientArea()->layout()->addWidget(grid);
        grid->SetDataSource(source);
        // Tests call OnTitleClick directly, which runs OnCliqueTitulo just as a click on the title
        // would, without finding the header's pixels.
        grid->OnTitleClick = [this](const ui::TColumn& column) { OnCliqueTitulo(grid, column); };
        MainTable = query;
    }
    db::TQuery* query;
    db::TUpdateSQL* update;
    db::TDataSource* source;
    ui::TDBGrid* grid;
};

class EntryGrid : public PluginTest {
protected:
    EntryGrid()
    {
        // The quoted name is a single table name with a dot in it, while the list's statement
        // writes kelba_fis.teste without quotes.
        seed("CREATE TABLE \"kelba_fis.teste\"(ID NUMBER PRIMARY KEY, CODIGO_NCM VARCHAR2(10), DESCRICAO VARCHAR2(50))");
        // Each column puts a different record first: ID gives 1, CODIGO_NCM gives 2 ascending and
        // 3 descending, DESCRICAO gives 3. Checking the first ID after an ordering is therefore
        // enough to tell which one ran.
        seed("INSERT INTO \"kelba_fis.teste\" VALUES (1, '0202', 'b'), (2, '0101', 'c'), (3, '0303', 'a')");
        // The user and screen set here are the pair deny() writes its rows for; if they differed,
        // a denial would not reach the form.
        exec("BEGIN kelba.pkg_kelba.set_usuario('MARIA'); kelba.pkg_kelba.set_tela('F_TESTE'); END;");
    }
    // Call it before the form's Show(), as the tests do, so that the denial is in place when the
    // toolbar is set up.
    void deny(hostdb::Action action) { hostdb::setPermission(*conn, "MARIA", "F_TESTE", action, true); }

    ui::TColumn column(const char* field) { return ui::TColumn{field, field}; }
    QStringList lines() const { return form.query->SQL().Lines(); }

    // As a member it is built before the fixture's constructor body creates the table. That works
    // because building the form opens nothing; a form that read the database while being built
    // would fail here.
    TF_Teste form;
};

// No call to deny() precedes Show(), so this fixes the default: a missing permission row means
// allowed, not refused.
TEST_F(EntryGrid, WithoutPermissionRowsEverythingIsAllowed)
{
    form.Show();
    EXPECT_TRUE(form.query->Active());
    EXPECT_EQ(form.query->RecordCount(), 3);
    EXPECT_TRUE(form.B_Novo->isEnabled());
    EXPECT_TRUE(form.B_Exclui->isEnabled());
    EXPECT_EQ(form.B_Altera->text(), "&Altera");
    EXPECT_TRUE(form.Novo1->isEnabled() && form.Exclui1->isEnabled() && form.Altera1->isEnabled());
    EXPECT_EQ(form.SQL_INICIAL_Filtro, "select /*PRG #1500*/ ID, CODIGO_NCM, DESCRICAO\r\n  from kelba_fis.teste\r\n");
}

// A denied insert or delete disables both the button and its menu item, while a denied update
// leaves the button usable and changes its caption.
TEST_F(EntryGrid, DeniedActionsShapeTheToolbar)
{
    deny(hostdb::Action::Insert);
    deny(hostdb::Action::Update);
    deny(hostdb::Action::Delete);
    form.Show();
    EXPECT_FALSE(form.B_Novo->isEnabled());
    EXPECT_FALSE(form.Novo1->isEnabled());
    EXPECT_FALSE(form.B_Exclui->isEnabled());
    EXPECT_FALSE(form.Exclui1->isEnabled());
    EXPECT_TRUE(form.B_Altera->isEnabled());   // opens the record read-only instead
    EXPECT_EQ(form.B_Altera->text(), "&Visualiza");
}

TEST_F(EntryGrid, TitleClicksWrapOnceAndAlternateTheDirection)
{
    form.Show();
    // The wrapping joins its opening to the statement's first line and closes on a line of its
    // own, giving four fixed lines. Later clicks may change only the fifth, so a second wrapping
    // would show up as extra lines.
    const QStringList base{"SELECT * FROM (select /*PRG #1500*/ ID, CODIGO_NCM, DESCRICAO", "  from kelba_fis.teste", ") X",
                           "/* Clausula ORDER BY */"};
    form.grid->OnTitleClick(column("CODIGO_NCM"));
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"CODIGO_NCM\" ASC /* ORDER ASC */"});
    // The reopened query stands on its first record, so the ID shows the real order: '0101', the
    // lowest code, belongs to ID 2.
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(form.ULTIMO_ORDER_BY_Filtro, "\"CODIGO_NCM\"");

    form.grid->OnTitleClick(column("CODIGO_NCM"));
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"CODIGO_NCM\" DESC /* ORDER DESC */"});
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 3);

    form.grid->OnTitleClick(column("CODIGO_NCM"));
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"CODIGO_NCM\" ASC /* ORDER ASC */"});

    // The previous click left the column ascending, so this one makes it descending. The next
    // click, on DESCRICAO, must start ascending again instead of carrying the direction over.
    form.grid->OnTitleClick(column("CODIGO_NCM"));
    form.grid->OnTitleClick(column("DESCRICAO"));   // another column after a descending order
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"DESCRICAO\" ASC /* ORDER ASC */"});
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 3);

    // Called directly, this orders without a direction or its marker comment, and it takes the
    // place of the title's ordering line instead of wrapping again.
    OrdenaPorColuna(form.grid, column("ID"));
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"ID\""});
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 1);
}

// A title click over more rows than a page, with ties and NULLs in the ordered columns: the first page
// and the rows read past it are the whole ordering, NULLs where Oracle puts them (last ascending,
// first descending), ties in the order of the columns that follow (ID first).
struct OrderedPagesCase {
    const char* field;
    // Reached by a second click on the same title, since the first one orders ascending.
    bool descending;
    int rows;             // with the fixture's three
    bool keyed = true;    // the list's update object names its key; without one every column breaks ties
};
// GoogleTest finds this by its name and parameter type and uses it to show the case in failure
// messages, instead of dumping the struct's bytes.
void PrintTo(const OrderedPagesCase& c, std::ostream* os)
{
    *os << c.field << (c.descending ? " DESC, " : " ASC, ") << c.rows << " rows" << (c.keyed ? "" : ", no key");
}

class OrderedPages : public EntryGrid, public ::testing::WithParamInterface<OrderedPagesCase> {
protected:
    OrderedPages()
    {
        QStringList values;
        // The base fixture has already inserted IDs 1 to 3, so counting from 4 up to rows leaves
        // exactly that many records in the table.
        for (int id = 4; id <= GetParam().rows; ++id) {
            // Few distinct values make long runs of ties: ID 10 gets '02' (10 % 4, padded to two
            // digits), while ID 9 gets NULL. The text carries its own quotes, so that NULL goes in
            // as the keyword and not as a string.
            const QString ncm = id % 9 == 0 ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(id % 4, 2, 10, QLatin1Char('0'));
            // The cycle differs from the one above, so the two columns order the rows differently:
            // ID 11 gets NULL, ID 12 gets 'a' and ID 13 gets 'b'. ID 99 is NULL in both columns.
            const QString descricao = id % 11 == 0 ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(QChar(u'a' + id % 3));
            values << QStringLiteral("(%1, %2, %3)").arg(id).arg(ncm, descricao);
        }
        if (!values.isEmpty()) seed("INSERT INTO \"kelba_fis.teste\" VALUES " + values.join(", "));
    }

    // Both expected() and loaded() write NULL through this, so a NULL cannot pass for an empty
    // text when their lines are compared.
    static QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

    // Every row as "ID|CODIGO_NCM|DESCRICAO", ordered here, not by the engine.
    QStringList expected(const QString& field, bool descending)
    {
        // A separate query without ORDER BY, read to its end, so the expected order owes nothing
        // to the form's statement or to its paging.
        db::TQuery q;
        q.SQL().SetText("select ID, CODIGO_NCM, DESCRICAO from kelba_fis.teste");
        q.Open();
        struct Row {
            int id;
            QVariant key;
            QString shown;
        };
        std::vector<Row> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows.push_back({q.Fields(0).AsInteger(), q.FieldByName(field).AsVariant(),
                            QStringLiteral("%1|%2|%3").arg(q.Fields(0).AsInteger()).arg(text(q.Fields(1).AsVariant()), text(q.Fields(2).AsVariant()))});
        // Keys compare as text, which suits the two VARCHAR2 columns the cases use. A case on ID
        // would need a numeric comparison here, since as text "10" comes before "9".
        std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const bool aNull = a.key.isNull() || a.key.toString().isEmpty(), bNull = b.key.isNull() || b.key.toString().isEmpty();
            // When just one key is missing, the direction decides: ascending, a goes first if b is
            // the NULL one; descending, a goes first if it is NULL itself. An empty text counts as
            // NULL, as in Oracle.
            if (aNull != bNull) return descending ? aNull : bNull;
            if (!aNull && a.key.toString() != b.key.toString())
                return descending ? a.key.toString() > b.key.toString() : a.key.toString() < b.key.toString();
            // Ties go by ascending ID in both directions. ID is unique, so no two rows compare as
            // equal and the expected order is the same on each run.
            return a.id < b.id;
        });
        QStringList shown;
        for (const Row& r : rows) shown << r.shown;
        return shown;
    }

    // The records the list has read so far, as expected() gives them.
    QStringList loaded()
    {
        QStringList shown;
        // Reads by row index up to LoadedCount() instead of moving with Next(), because moving
        // past the last loaded row would fetch more and change what is being measured.
        for (int r = 0; r < form.query->LoadedCount(); ++r)
            shown << QStringLiteral("%1|%2|%3").arg(form.query->valueAt(r, 0).toInt()).arg(text(form.query->valueAt(r, 1)), text(form.query->valueAt(r, 2)));
        return shown;
    }
};

TEST_P(OrderedPages, TheFirstPageAndTheRowsPastItFollowTheWholeOrdering)
{
    const OrderedPagesCase& c = GetParam();
    const QStringList all = expected(c.field, c.descending);
    ASSERT_EQ(all.size(), c.rows);
    form.Show();
    // Cleared before the first title click, so that the ordered statement is already built without
    // a key to break ties.
    if (!c.keyed) form.query->UpdateObject = nullptr;
    form.grid->OnTitleClick(column(c.field));
    if (c.descending) form.grid->OnTitleClick(column(c.field));
    // Whatever the ordering uses to break ties must not surface as a further field of the list.
    ASSERT_EQ(form.query->FieldCount(), 3);

    // Only the first page is there until the user goes past it (the grid reads on when its last row
    // comes into view).
    EXPECT_EQ(loaded(), all.mid(0, 256));
    // Starting on record 1, 256 moves lead to record 257, the first one past the page. With
    // exactly 256 rows the last move finds nothing: the record number stays at 256 and Eof becomes
    // true.
    for (int r = 1; r <= 256; ++r) form.query->Next();
    EXPECT_EQ(form.query->RecNo(), std::min(257, c.rows));
    EXPECT_EQ(form.query->Eof(), c.rows == 256);
    EXPECT_EQ(loaded(), all.mid(0, form.query->LoadedCount())) << "the rows past the page follow it without a duplicate or a gap";

    // Going to the end reads whatever is left, so the complete list can now be compared with the
    // expected order.
    form.query->Last();
    EXPECT_EQ(loaded(), all);
    EXPECT_EQ(form.query->RecNo(), c.rows);
}

// 700 and 600 rows run well past the first page, while 256 fills it exactly and leaves nothing to
// read after it. The last two cases drop the key.
INSTANTIATE_TEST_SUITE_P(Orderings, OrderedPages,
                         ::testing::Values(OrderedPagesCase{"CODIGO_NCM", false, 700}, OrderedPagesCase{"CODIGO_NCM", true, 700},
                                           OrderedPagesCase{"DESCRICAO", false, 700}, OrderedPagesCase{"DESCRICAO", true, 700},
                                           OrderedPagesCase{"CODIGO_NCM", false, 256}, OrderedPagesCase{"DESCRICAO", true, 600},
                                           OrderedPagesCase{"CODIGO_NCM", true, 700, false}, OrderedPagesCase{"DESCRICAO", false, 600, false}),
                         [](const ::testing::TestParamInfo<OrderedPagesCase>& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores. Without the suffix, the case
                             // CODIGO_NCM_desc_700_no_key would clash with the keyed one of the
                             // same column, direction and size.
                             return std::string(info.param.field) + (info.param.descending ? "_desc_" : "_asc_") + std::to_string(info.param.rows) +
                                    (info.param.keyed ? "" : "_no_key");
                         });

// A search goes past the first page as a scroll does.
TEST_F(EntryGrid, ASearchPastTheFirstPageFindsItsRecord)
{
    QStringList values;
    for (int id = 4; id <= 600; ++id) values << QStringLiteral("(%1, '%2', 'x')").arg(id).arg(id % 2 == 0 ? "0101" : "0202");
    seed("INSERT INTO \"kelba_fis.teste\" VALUES " + values.join(", "));
    form.Show();
    form.grid->OnTitleClick(column("CODIGO_NCM"));
    // Confirms that ID 599 is not loaded yet, so the Locate below has to read on to reach it.
    EXPECT_EQ(form.query->LoadedCount(), 256);
    ASSERT_TRUE(form.query->Locate({"ID"}, {599}));
    EXPECT_EQ(form.query->FieldByName("CODIGO_NCM").AsString(), "0202");
    // 300 rows of "0101" (ID 2 and the even IDs from 4), then those of "0202" by ID (1, 5, 7...): 599 is
    // the 299th and last of them.
    EXPECT_EQ(form.query->RecNo(), 300 + 299);
    // One record follows the one found: ID 3 with '0303', the fixture's own row, which makes 300 +
    // 299 + 1.
    EXPECT_EQ(form.query->RecordCount(), 600);
}

TEST_F(EntryGrid, AtualizaValueFieldsShowsTheStoredRecordWithoutWriting)
{
    form.Show();
    form.query->SetRecNo(2);
    // Changes the row behind the open query's back, so the list still holds the old text until the
    // record is read again.
    exec("update kelba_fis.teste set descricao = 'mudada por outro' where id = 2");
    form.AtualizaValueFields("ID");
    EXPECT_EQ(form.query->RecNo(), 2);
    EXPECT_EQ(form.query->FieldByName("DESCRICAO").AsString(), "mudada por outro");
    // The value read again must not count as an edit, or it would later be written back as a
    // cached update.
    EXPECT_FALSE(form.query->UpdatesPending());
    // The update object must end up with its own statement, or the next real change would run the
    // wrong one. The text reads back with a line end added.
    EXPECT_EQ(form.update->ModifySQL.Text(), "update kelba_fis.teste set descricao = :descricao where id = :OLD_ID\r\n");
}

TEST_F(EntryGrid, AtualizaValueFieldsTakesOnlyAColumnName)
{
    form.Show();
    // Besides text that adds a condition or a comment, a name already in quotes and one with a
    // table prefix are refused too: the argument must be a bare column name.
    for (const char* bad : {"ID = ID or 1 = 1; --", "ID -- ", "\"ID\"", "x.ID"}) {
        try {
            form.AtualizaValueFields(bad);
            // Records the failure without leaving the loop, so the remaining names are still
            // tried.
            ADD_FAILURE() << "ran with " << bad;
        } catch (const db::EDatabaseError& e) {
            EXPECT_NE(e.message().indexOf("Nome inválido"), -1) << bad << ": " << e.message().toStdString();
        }
    }
    EXPECT_EQ(form.update->ModifySQL.Text(), "update kelba_fis.teste set descricao = :descricao where id = :OLD_ID\r\n");
}

TEST_F(EntryGrid, TheChangeButtonSpeaksTheUsersLanguage)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    // Clears the global pointer however the test ends. Declared after the module, it is destroyed
    // first, so the pointer never refers to a module that is already gone.
    struct Forget {
        ~Forget() { DataModule_Library = nullptr; }
    } forget;
    module.siLangDispatcher_Main->SetActiveLanguage(3);
    {
        TF_Teste english;
        english.Show();
        EXPECT_EQ(english.B_Altera->text(), "&Change");
        // The form is already open, so this checks that its caption follows a change of language
        // without being shown again.
        module.siLangDispatcher_Main->SetActiveLanguage(2);
        EXPECT_EQ(english.B_Altera->text(), "&Modifica");
    }
    deny(hostdb::Action::Update);
    TF_Teste spanish;
    spanish.Show();
    EXPECT_EQ(spanish.B_Altera->text(), "&Visualiza");
    // The caption chosen for a denied update must survive the change of language: it becomes the
    // read-only "&View", not "&Change".
    module.siLangDispatcher_Main->SetActiveLanguage(3);
    EXPECT_EQ(spanish.B_Altera->text(), "&View");
}

TEST_F(EntryGrid, EnterMovesAlongTheGridsColumnsAndElsewhereToTheNextControl)
{
    auto* edit = new QLineEdit(form.ClientArea());
    form.ClientArea()->layout()->addWidget(edit);
    form.Show();
    form.activateWindow();
    form.grid->setFocus();
    QList<int> columns;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(form.grid, Qt::Key_Return);
        columns << form.grid->SelectedIndex();
    }
    // Starting at column 0, three presses go to 1, then 2, then back to 0. The check on RecNo
    // below shows that this return does not move to the next record.
    EXPECT_EQ(columns, (QList<int>{1, 2, 0}));
    EXPECT_EQ(form.focusWidget(), form.grid);
    EXPECT_EQ(form.query->RecNo(), 1);

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_NE(form.focusWidget(), edit);
}

TEST_F(EntryGrid, MenuItemsClickTheirButtons)
{
    int clicks = 0;
    // Novo1 has no handler of its own here, so the count rises only if its click is passed on to
    // B_Novo.
    form.B_Novo->OnClick = [&](QObject*) { ++clicks; };
    form.Show();
    form.Novo1->Click();
    EXPECT_EQ(clicks, 1);
    form.Sair1->Click();
    EXPECT_TRUE(form.isHidden());
}

// --- the filter command -----------------------------------------------------------------------

// The ids the list shows, in its order.
QString shown(db::TQuery* query)
{
    QStringList ids;
    for (query->First(); !query->Eof(); query->Next()) ids << query->FieldByName("ID").AsString();
    // Goes back to the first record so that the walk does not leave the list at its end; the
    // position the caller had is not restored.
    query->First();
    return ids.join(',');
}

TEST_F(EntryGrid, TheFilterCommandIsAvailable)
{
    form.Show();
    EXPECT_TRUE(form.B_Filtro->isEnabled());
    EXPECT_TRUE(form.Filtro1->isEnabled());
}

TEST_F(EntryGrid, AFilterIsKeptByTheTitleOrderingAndAnOrderingByTheFilter)
{
    form.Show();
    // Leaves out ID 3, whose text is 'a'. The criterion is handed over in this member, while the
    // argument of AplicaFiltro is the extra condition.
    form.ULTIMO_CRITERIO_Filtro = " \"DESCRICAO\" <> 'a'";
    form.AplicaFiltro("");
    EXPECT_EQ(shown(form.query), "1,2");
    form.grid->OnTitleClick(column("CODIGO_NCM"));
    EXPECT_EQ(shown(form.query), "2,1");
    form.grid->OnTitleClick(column("CODIGO_NCM"));
    EXPECT_EQ(shown(form.query), "1,2");
    EXPECT_EQ(lines().filter("/* Clausula ORDER BY */").size(), 1);

    // The column last clicked orders the next filter; a filter's ordering gives way to the next click.
    form.ULTIMO_CRITERIO_Filtro.clear();
    form.AplicaFiltro("ID <> 1");
    // The click had stored the name in quotes; the filter stores it without them, and it carries
    // no direction. The next list is therefore ascending, 2 ('0101') before 3 ('0303'), although
    // the last click was descending.
    EXPECT_EQ(form.ULTIMO_ORDER_BY_Filtro, "CODIGO_NCM");
    EXPECT_EQ(shown(form.query), "2,3");
    EXPECT_EQ(lines().mid(lines().size() - 2), (QStringList{"/* Clausula ORDER BY */", " order by CODIGO_NCM"}));
    form.grid->OnTitleClick(column("DESCRICAO"));
    EXPECT_EQ(shown(form.query), "3,2");
    // The filter writes its clause in small letters and the click in capitals, so the search
    // ignores case; two hits would mean that the click added an ordering instead of replacing one.
    EXPECT_EQ(lines().filter(QRegularExpression("^\\s*order by", QRegularExpression::CaseInsensitiveOption)).size(), 1);
    EXPECT_EQ(form.ULTIMA_CONDICAO_EXTRA, "ID <> 1");
}

TEST_F(EntryGrid, ASameStatementInOtherLettersReopensNothing)
{
    form.Show();
    form.ULTIMO_CRITERIO_Filtro = "ID > 1";
    form.AplicaFiltro("ID < 9");
    // Hooked up after the first filter has run, so the counter sees only what the second call
    // opens.
    int opened = 0;
    form.query->AfterOpen = [&](db::TQuery&) { ++opened; };
    form.ULTIMO_CRITERIO_Filtro = "id > 1";
    form.AplicaFiltro("id < 9");
    EXPECT_EQ(opened, 0);
    // The extra condition keeps its first spelling, which shows that the second call did not store
    // its own.
    EXPECT_EQ(form.ULTIMA_CONDICAO_EXTRA, "ID < 9");
}

TEST_F(EntryGrid, TheParametersOfTheListTravelWithTheFilter)
{
    // Replaced before Show(), so the form starts from the statement with the parameter in it.
    form.query->SQL().SetLines({"select ID, CODIGO_NCM, DESCRICAO from kelba_fis.teste where ID >= :MINIMO"});
    form.query->ParamByName("MINIMO").SetAsInteger(2);
    form.Show();
    form.ULTIMO_CRITERIO_Filtro = "\"ID\" < 3";
    form.AplicaFiltro("");
    // MINIMO = 2 leaves IDs 2 and 3, and the criterion then drops 3. Losing either condition would
    // let another ID through.
    EXPECT_EQ(shown(form.query), "2");
    EXPECT_EQ(form.query->ParamByName("MINIMO").Value().toInt(), 2);
}

// A criterion that would not stay one condition is refused before anything runs: the list, its
// statement and the table stay as they were.
TEST_F(EntryGrid, HostileCriteriaAreRefusedWithTheirReason)
{
    // Positions in the messages count from 1: in "1=1; delete" the semicolon is the fourth
    // character. The last two cases are refused for the function they call.
    const struct {
        const char* criterion;
        const char* reason;
    } cases[] = {
        {"1=1; delete from kelba_fis.teste", "não aceita ; na posição 4."},
        {"(\"ID\" = 2", "abre ( na posição 1 e não o fecha."},
        {"\"ID\" = 2) or (1 = 1", "não aceita ) na posição 9."},   // would drop the extra condition
        {"\"ID\" > 0 --", "não aceita -- na posição 10."},
        {"\"ID\" > 0 /*", "abre /* na posição 10 e não o fecha."},
        {"\"DESCRICAO\" = 'a", "abre 'a na posição 15 e não o fecha."},
        {"exists(select 1 as [ ' ]) ) or 1=1 or ( exists(select 1 as [ ' ])", "chama a função exists (posição 1)"},
        {"kelba.pkg_kelba.set_usuario('NINGUEM') is null", "chama a função kelba.pkg_kelba.set_usuario (posição 1)"},
    };
    form.Show();
    // A valid filter runs first, so there is a filtered statement and a list of 1 and 2 that each
    // refusal has to leave alone.
    form.AplicaFiltro("ID <> 3");
    const QString before = form.query->SQL().Text();
    for (const auto& c : cases) {
        form.ULTIMO_CRITERIO_Filtro = QString::fromUtf8(c.criterion);
        // Counted before each call, so that a message left from the previous case cannot pass for
        // this one's.
        const size_t messages = dialogs.shown().size();
        EXPECT_THROW(form.AplicaFiltro("ID <> 3"), db::EAbort) << c.criterion;
        ASSERT_EQ(dialogs.shown().size(), messages + 1) << c.criterion;
        const auto& message = dialogs.shown().back();
        EXPECT_TRUE(message.text.startsWith("Erro no filtro!\n") && message.text.contains(QString::fromUtf8(c.reason)))
            << message.text.toStdString();
        EXPECT_EQ(message.type, ui::mtError);
        EXPECT_EQ(form.query->SQL().Text(), before) << c.criterion;
        EXPECT_EQ(shown(form.query), "1,2") << c.criterion;
    }
    EXPECT_EQ(scalar("select count(*) from kelba_fis.teste"), "3");
}

TEST_F(EntryGrid, ACriterionTheDatabaseRejectsKeepsTheList)
{
    form.Show();
    form.ULTIMO_CRITERIO_Filtro = "SUBSTR(\"DESCRICAO\") = 'a'";   // the grammar takes it, the database does not
    const QString before = form.query->SQL().Text();
    EXPECT_THROW(form.AplicaFiltro(""), db::EAbort);
    // Stops the test here when no dialog came up, since back() on an empty list is undefined.
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.startsWith("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n"))
        << dialogs.shown().back().text.toStdString();
    EXPECT_EQ(form.query->SQL().Text(), before);
    EXPECT_EQ(shown(form.query), "1,2,3");
}

}  // namespace
