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

namespace {

// The smallest list screen: one query over a test table in a grid.
class TF_Teste : public TF_EntryGrid2 {
public:
    using TF_EntryGrid2::ClientArea;
    TF_Teste() : TF_EntryGrid2(nullptr, "F_Teste")
    {
        query = new db::TQuery(this, "Q_Teste");
        query->SQL().SetLines({"select /*PRG #1500*/ ID, CODIGO_NCM, DESCRICAO", "  from kelba_fis.teste"});
        query->CachedUpdates = true;
        update = new db::TUpdateSQL(this, "Upd_Teste");
        update->ModifySQL.SetText("update kelba_fis.teste set descricao = :descricao where id = :OLD_ID");
        query->UpdateObject = update;
        source = new db::TDataSource(this, "DS_Teste");
        source->SetDataSet(query);
        grid = new ui::TDBGrid(ClientArea(), "DBGrid1");
        ClientArea()->layout()->addWidget(grid);
        grid->SetDataSource(source);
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
        seed("CREATE TABLE \"kelba_fis.teste\"(ID NUMBER PRIMARY KEY, CODIGO_NCM VARCHAR2(10), DESCRICAO VARCHAR2(50))");
        seed("INSERT INTO \"kelba_fis.teste\" VALUES (1, '0202', 'b'), (2, '0101', 'c'), (3, '0303', 'a')");
        exec("BEGIN kelba.pkg_kelba.set_usuario('MARIA'); kelba.pkg_kelba.set_tela('F_TESTE'); END;");
    }
    void deny(hostdb::Action action) { hostdb::setPermission(*conn, "MARIA", "F_TESTE", action, true); }

    ui::TColumn column(const char* field) { return ui::TColumn{field, field}; }
    QStringList lines() const { return form.query->SQL().Lines(); }

    TF_Teste form;
};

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
    const QStringList base{"SELECT * FROM (select /*PRG #1500*/ ID, CODIGO_NCM, DESCRICAO", "  from kelba_fis.teste", ") X",
                           "/* Clausula ORDER BY */"};
    form.grid->OnTitleClick(column("CODIGO_NCM"));
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"CODIGO_NCM\" ASC /* ORDER ASC */"});
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(form.ULTIMO_ORDER_BY_Filtro, "\"CODIGO_NCM\"");

    form.grid->OnTitleClick(column("CODIGO_NCM"));
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"CODIGO_NCM\" DESC /* ORDER DESC */"});
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 3);

    form.grid->OnTitleClick(column("CODIGO_NCM"));
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"CODIGO_NCM\" ASC /* ORDER ASC */"});

    form.grid->OnTitleClick(column("CODIGO_NCM"));
    form.grid->OnTitleClick(column("DESCRICAO"));   // another column after a descending order
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"DESCRICAO\" ASC /* ORDER ASC */"});
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 3);

    OrdenaPorColuna(form.grid, column("ID"));
    EXPECT_EQ(lines(), base + QStringList{"ORDER BY \"ID\""});
    EXPECT_EQ(form.query->FieldByName("ID").AsInteger(), 1);
}

TEST_F(EntryGrid, AtualizaValueFieldsShowsTheStoredRecordWithoutWriting)
{
    form.Show();
    form.query->SetRecNo(2);
    exec("update kelba_fis.teste set descricao = 'mudada por outro' where id = 2");
    form.AtualizaValueFields("ID");
    EXPECT_EQ(form.query->RecNo(), 2);
    EXPECT_EQ(form.query->FieldByName("DESCRICAO").AsString(), "mudada por outro");
    EXPECT_FALSE(form.query->UpdatesPending());
    EXPECT_EQ(form.update->ModifySQL.Text(), "update kelba_fis.teste set descricao = :descricao where id = :OLD_ID\r\n");
}

TEST_F(EntryGrid, AtualizaValueFieldsTakesOnlyAColumnName)
{
    form.Show();
    for (const char* bad : {"ID = ID or 1 = 1; --", "ID -- ", "\"ID\"", "x.ID"}) {
        try {
            form.AtualizaValueFields(bad);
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
    struct Forget {
        ~Forget() { DataModule_Library = nullptr; }
    } forget;
    module.siLangDispatcher_Main->SetActiveLanguage(3);
    {
        TF_Teste english;
        english.Show();
        EXPECT_EQ(english.B_Altera->text(), "&Change");
        module.siLangDispatcher_Main->SetActiveLanguage(2);
        EXPECT_EQ(english.B_Altera->text(), "&Modifica");
    }
    deny(hostdb::Action::Update);
    TF_Teste spanish;
    spanish.Show();
    EXPECT_EQ(spanish.B_Altera->text(), "&Visualiza");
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
    EXPECT_EQ(form.ULTIMO_ORDER_BY_Filtro, "CODIGO_NCM");
    EXPECT_EQ(shown(form.query), "2,3");
    EXPECT_EQ(lines().mid(lines().size() - 2), (QStringList{"/* Clausula ORDER BY */", " order by CODIGO_NCM"}));
    form.grid->OnTitleClick(column("DESCRICAO"));
    EXPECT_EQ(shown(form.query), "3,2");
    EXPECT_EQ(lines().filter(QRegularExpression("^\\s*order by", QRegularExpression::CaseInsensitiveOption)).size(), 1);
    EXPECT_EQ(form.ULTIMA_CONDICAO_EXTRA, "ID <> 1");
}

TEST_F(EntryGrid, ASameStatementInOtherLettersReopensNothing)
{
    form.Show();
    form.ULTIMO_CRITERIO_Filtro = "ID > 1";
    form.AplicaFiltro("ID < 9");
    int opened = 0;
    form.query->AfterOpen = [&](db::TQuery&) { ++opened; };
    form.ULTIMO_CRITERIO_Filtro = "id > 1";
    form.AplicaFiltro("id < 9");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(form.ULTIMA_CONDICAO_EXTRA, "ID < 9");
}

TEST_F(EntryGrid, TheParametersOfTheListTravelWithTheFilter)
{
    form.query->SQL().SetLines({"select ID, CODIGO_NCM, DESCRICAO from kelba_fis.teste where ID >= :MINIMO"});
    form.query->ParamByName("MINIMO").SetAsInteger(2);
    form.Show();
    form.ULTIMO_CRITERIO_Filtro = "\"ID\" < 3";
    form.AplicaFiltro("");
    EXPECT_EQ(shown(form.query), "2");
    EXPECT_EQ(form.query->ParamByName("MINIMO").Value().toInt(), 2);
}

// A criterion that would not stay one condition is refused before anything runs: the list, its
// statement and the table stay as they were.
TEST_F(EntryGrid, HostileCriteriaAreRefusedWithTheirReason)
{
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
    form.AplicaFiltro("ID <> 3");
    const QString before = form.query->SQL().Text();
    for (const auto& c : cases) {
        form.ULTIMO_CRITERIO_Filtro = QString::fromUtf8(c.criterion);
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
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.startsWith("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n"))
        << dialogs.shown().back().text.toStdString();
    EXPECT_EQ(form.query->SQL().Text(), before);
    EXPECT_EQ(shown(form.query), "1,2,3");
}

}  // namespace
