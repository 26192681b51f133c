// What a user makes of a lookup dialog (its size, the widths he drags, the order of its columns)
// comes back the next time he opens the same lookup, in this session or the next, and never in a
// lookup of other fields shown through the same dialog.
#include "SearchTest.h"

#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5Report.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/TcxGridDBTableView.h"

#include <QLineEdit>

namespace {

const QString kCodigos = "SELECT CODIGO \"Código\", DESCRICAO \"Descrição\"\r\n  FROM KELBA_FIS.PESQUISA";
// Another lookup through the same dialog, sharing one field with the first.
const QString kDobros = "SELECT CODIGO \"Código\", CODIGO * 2 \"Dobro\", DESCRICAO \"Descrição\"\r\n  FROM KELBA_FIS.PESQUISA";

struct LookupLayout : SearchTest {
    LookupLayout() { user("MARIA"); }
    void user(const char* name) { exec(QStringLiteral("BEGIN kelba.pkg_kelba.set_usuario('%1'); END;").arg(name)); }

    static int column(const ui::TDBGrid* grid, const QString& field)
    {
        for (int i = 0; i < int(grid->Columns().size()); ++i)
            if (grid->Columns()[size_t(i)].FieldName == field) return i;
        ADD_FAILURE() << "no column " << field.toStdString();
        return -1;
    }
    static int width(const ui::TDBGrid* grid, const QString& field) { return grid->columnWidth(column(grid, field)); }

    // What the user sees when a lookup opens: then the dialog is cancelled.
    struct Seen {
        QSize size;
        int descricao = 0;
        QStringList order;
    };
    static Seen look(TF_PesquisaGlobal2& dialog, const QString& sql)
    {
        Seen seen;
        whileOpen(dialog, [&] {
            seen = {dialog.size(), width(dialog.DBGrid1, "Descrição"), dialog.DBGrid1->ColumnOrder()};
            key(dialog, Qt::Key_Escape);
        });
        dialog.Open(sql, 1, 2, 1, pgWordSearch);
        return seen;
    }
};

TEST_F(LookupLayout, EachLookupComesBackAsItsUserLeftItAndAnotherStartsAsDesigned)
{
    auto dialog = std::make_unique<TF_PesquisaGlobal2>(nullptr);
    const Seen designed = look(*dialog, kCodigos);
    EXPECT_EQ(designed.size, QSize(560, 380));
    EXPECT_EQ(designed.order, QStringList({"CÓDIGO", "DESCRIÇÃO"}));
    ASSERT_NE(designed.descricao, 260);

    whileOpen(*dialog, [&] {
        dialog->resize(700, 420);
        QHeaderView* titles = dialog->DBGrid1->horizontalHeader();
        titles->resizeSection(column(dialog->DBGrid1, "Descrição"), 260);   // as the user drags a title's edge
        titles->moveSection(titles->visualIndex(column(dialog->DBGrid1, "Descrição")), 0);
        key(*dialog, Qt::Key_Escape);
    });
    dialog->Open(kCodigos, 1, 2, 1, pgWordSearch);

    // Another set of fields through the same dialog: the designed layout, not the other lookup's.
    const Seen other = look(*dialog, kDobros);
    EXPECT_EQ(other.size, QSize(560, 380));
    EXPECT_NE(other.descricao, 260);
    EXPECT_EQ(other.order, QStringList({"CÓDIGO", "DOBRO", "DESCRIÇÃO"}));

    const Seen again = look(*dialog, kCodigos);
    EXPECT_EQ(again.size, QSize(700, 420));
    EXPECT_EQ(again.descricao, 260);
    EXPECT_EQ(again.order, QStringList({"DESCRIÇÃO", "CÓDIGO"}));

    // The next session: a new dialog finds it in the user's settings.
    dialog = std::make_unique<TF_PesquisaGlobal2>(nullptr);
    const Seen nextSession = look(*dialog, kCodigos);
    EXPECT_EQ(nextSession.size, QSize(700, 420));
    EXPECT_EQ(nextSession.descricao, 260);
    EXPECT_EQ(nextSession.order, QStringList({"DESCRIÇÃO", "CÓDIGO"}));
    EXPECT_EQ(look(*dialog, kDobros).size, QSize(560, 380));

    user("JOSE");
    const Seen another = look(*dialog, kCodigos);
    EXPECT_EQ(another.size, QSize(560, 380));
    EXPECT_EQ(another.descricao, designed.descricao);
    EXPECT_EQ(another.order, designed.order);
}

TEST_F(LookupLayout, TheWordSearchDialogKeepsItsWidthsToo)
{
    const auto use = [&](TF_PesquisaGlobal& dialog, const std::function<void()>& steps) {
        dialog.Query->SQL().SetLines({"SELECT CODIGO, DESCRICAO FROM KELBA_FIS.PESQUISA", " WHERE UPPER(DESCRICAO) LIKE :WordSearch"});
        dialog.WordSearch = true;
        whileOpen(dialog, [&] {
            steps();
            dialog.B_Cancela->Click();
        });
        dialog.Open();
    };
    {
        TF_PesquisaGlobal dialog(nullptr);
        use(dialog, [&] { dialog.DBGrid1->horizontalHeader()->resizeSection(column(dialog.DBGrid1, "DESCRICAO"), 240); });
    }
    TF_PesquisaGlobal dialog(nullptr);
    int kept = 0;
    use(dialog, [&] { kept = width(dialog.DBGrid1, "DESCRICAO"); });
    EXPECT_EQ(kept, 240);
}

TEST_F(LookupLayout, AWidthDraggedInTheMultiSelectDialogOutlastsItsSearchesAndReopenings)
{
    seed("CREATE TABLE \"kelba_fis.produto\"(CODIGO NUMBER PRIMARY KEY, DESCRICAO VARCHAR2(40))");
    seed("INSERT INTO \"kelba_fis.produto\" VALUES (1, 'Lápis preto'), (2, 'Lápis de cor'), (3, 'Caneta azul'), (4, 'Borracha')");
    // More than three columns: they are sized to what they show, as long as the user did not size them.
    const QString sql = "SELECT CODIGO, DESCRICAO, CODIGO * 10 DEZ, CODIGO * 100 CEM FROM KELBA_FIS.PRODUTO";
    const auto use = [&](TF_PesquisaGlobal5Report& dialog, const std::function<void()>& steps) {
        dialog.Word_Search->clear();
        dialog.parametrosPesquisa.Sql = sql;
        whileOpen(dialog, [&] {
            steps();
            key(dialog, Qt::Key_Escape);
        });
        dialog.Open();
    };
    int afterSearch = 0, reopened = 0, nextSession = 0, fitted = 0;
    {
        TF_PesquisaGlobal5Report dialog(nullptr);
        use(dialog, [&] {
            ui::TDBGrid* grid = dialog.cxGrid1DBTableView1;
            fitted = width(grid, "DESCRICAO");
            grid->horizontalHeader()->resizeSection(column(grid, "DESCRICAO"), fitted + 150);
            dialog.Word_Search->setText("L");
            dialog.B_Localiza->Click();   // two rows: the dialog stays
            afterSearch = width(grid, "DESCRICAO");
        });
        use(dialog, [&] { reopened = width(dialog.cxGrid1DBTableView1, "DESCRICAO"); });
    }
    TF_PesquisaGlobal5Report dialog(nullptr);
    use(dialog, [&] { nextSession = width(dialog.cxGrid1DBTableView1, "DESCRICAO"); });
    EXPECT_EQ(afterSearch, fitted + 150);
    EXPECT_EQ(reopened, fitted + 150);
    EXPECT_EQ(nextSession, fitted + 150);
}

}  // namespace
