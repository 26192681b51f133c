// The multi-select search: ticked rows returned in the list's order, the single match, the active
// flag filter and its automatic switch, inactive rows in red, the tick buttons, and the parameters
// reset after every use.
#include "GridWork.h"
#include "SearchTest.h"

#include "forms/C_FiltroGlobal.h"
#include "search/C_PesquisaGlobal5Report.h"

#include "forms/ListStatusLine.h"
#include "host/U_Datamodule_Library.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/TcxGridDBTableView.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

const QString kMultipla = "SELECT 0 SEL, CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO";
const QString kComAtivo = "SELECT 0 SEL, CODIGO, DESCRICAO, ATIVO FROM KELBA_FIS.PRODUTO";

struct PesquisaGlobal5Report : SearchTest {
    PesquisaGlobal5Report()
    {
        seed("CREATE TABLE \"kelba_fis.produto\"(CODIGO NUMBER PRIMARY KEY, DESCRICAO VARCHAR2(40), ATIVO NUMBER(1))");
        seed("INSERT INTO \"kelba_fis.produto\" VALUES (1, 'Lápis preto', 1), (2, 'Lápis de cor', 1), (3, 'Caneta azul', 1),"
             " (4, 'Borracha velha', 0), (5, 'Régua 30 cm', 1), (6, 'Compasso', 1), (7, 'Mata-borrão', 0),"
             " (8, 'Cola bastão', 1), (9, 'Tesoura', 1), (10, 'Estojo', 1)");
        dialog.Word_Search->clear();
    }

    std::optional<QStringList> open(const QString& sql, bool multipla, int resultField = 1)
    {
        dialog.parametrosPesquisa.Sql = sql;
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = multipla;
        dialog.parametrosPesquisa.ResultField = resultField;
        return dialog.Open();
    }
    void clickCell(int row, int column)
    {
        ui::TDBGrid* grid = dialog.cxGrid1DBTableView1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
    }
    // Rows of the grid painted with red text.
    QList<int> redRows()
    {
        ui::TDBGrid* grid = dialog.cxGrid1DBTableView1;
        const QImage picture = grid->viewport()->grab().toImage();
        QList<int> rows;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QRect r = grid->visualRect(grid->model()->index(row, 2));
            bool red = false;
            for (int x = r.left(); x <= r.right() && !red; ++x)
                for (int y = r.top(); y <= r.bottom() && !red; ++y) {
                    const QColor c = picture.pixelColor(x, y);
                    red = c.red() > 180 && c.green() < 80 && c.blue() < 80;
                }
            if (red) rows << row;
        }
        return rows;
    }
    void expectReset()
    {
        const TParametrosPesquisa& p = dialog.parametrosPesquisa;
        EXPECT_TRUE(p.Sql.isEmpty());
        EXPECT_EQ(p.ResultField.toInt(), 1);
        EXPECT_EQ(p.DefaultField.toInt(), 2);
        EXPECT_EQ(p.DefaultOperator.toInt(), 3);
        EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
        EXPECT_EQ(p.Style, pgWordSearch);
        EXPECT_FALSE(p.utilizaMultiplasSelecao);
        EXPECT_FALSE(dialog.Query->Active());
    }

    TF_PesquisaGlobal5Report dialog{nullptr};
};

TEST_F(PesquisaGlobal5Report, ThreeTickedOfTenComeBackInTheListsOrder)
{
    bool panel = false;
    whileOpen(dialog, [&] {
        panel = !dialog.pnlMultiplasSelecao->isHidden() && dialog.pnlAtivo->isHidden();
        EXPECT_EQ(listed(dialog.Query, 1), "1,2,3,4,5,6,7,8,9,10");
        for (int row : {7, 1, 4}) clickCell(row, 0);
        clickCell(2, 0);   // ticked and untouched again
        clickCell(2, 0);
        dialog.B_OK->Click();
    });
    EXPECT_EQ(open(kMultipla, true), (QStringList{"2", "5", "8"}));
    EXPECT_TRUE(panel);
    expectReset();
}

TEST_F(PesquisaGlobal5Report, ASingleMatchAtShowClosesTheDialogWithItsRowTickedOrNot)
{
    const struct {
        bool multipla;
        int resultField;
        const char* sql;
        const char* value;
    } cases[] = {
        {true, 1, "SELECT 0 SEL, CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO", "3"},            // from the column after SEL
        {true, 2, "SELECT 0 SEL, CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO", "Caneta azul"},
        {false, 1, "SELECT CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO", "3"},                   // from the first column
        {false, 2, "SELECT CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO", "Caneta azul"},
    };
    for (const auto& c : cases) {
        dialog.Word_Search->setText("caneta");
        EXPECT_EQ(open(c.sql, c.multipla, c.resultField), QStringList{c.value}) << c.sql << " " << c.resultField;
        expectReset();
    }
}

TEST_F(PesquisaGlobal5Report, SingleSelectionReturnsTheCurrentRow)
{
    QString fields;
    whileOpen(dialog, [&] {
        EXPECT_TRUE(dialog.pnlMultiplasSelecao->isHidden());
        EXPECT_TRUE(dialog.cxGrid1DBTableView1->isColumnHidden(0));
        for (int i = 0; i < dialog.ComboBox1->count(); ++i) fields += dialog.ComboBox1->itemText(i) + ",";
        dialog.Word_Search->setText("lápis");
        key(dialog, Qt::Key_Return);   // search: two rows, the first current
        dialog.Query->Next();
        dialog.cxGrid1DBTableView1->setFocus();
        key(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(open("SELECT CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO", false, 2), QStringList{"Lápis de cor"});
    EXPECT_EQ(fields, "CODIGO,DESCRICAO,");
}

TEST_F(PesquisaGlobal5Report, TheTickButtonsWalkEveryRowAndKeepTheCurrentOne)
{
    int current = 0;
    whileOpen(dialog, [&] {
        dialog.Query->SetRecNo(4);
        dialog.b_SelecionarTodos->Click();
        clickCell(0, 0);   // unticks the first
        dialog.Query->SetRecNo(6);
        dialog.b_InverterSelecao->Click();   // only the first ticked now
        current = dialog.Query->RecNo();
        clickCell(9, 0);
        dialog.B_OK->Click();
    });
    EXPECT_EQ(open(kMultipla, true), (QStringList{"1", "10"}));
    EXPECT_EQ(current, 6);

    whileOpen(dialog, [&] {
        dialog.b_SelecionarTodos->Click();
        dialog.b_DesmarcarTodos->Click();
        dialog.B_OK->Click();
    });
    EXPECT_EQ(open(kMultipla, true), QStringList{});
}

TEST_F(PesquisaGlobal5Report, ADoubleClickTicksTheRowAndAcceptsAndATitleClickKeepsTheTicks)
{
    QString ordered;
    whileOpen(dialog, [&] {
        clickCell(1, 0);
        clickTitle(dialog.cxGrid1DBTableView1, "DESCRICAO");
        ordered = listed(dialog.Query, 1);
        doubleClickRow(dialog.cxGrid1DBTableView1, 0);   // Borracha velha, first by name
    });
    EXPECT_EQ(open(kMultipla, true), (QStringList{"4", "2"}));
    EXPECT_EQ(ordered, "4,3,8,6,10,2,1,7,5,9");
}

// The grid that replaces the base's has its own status line and typing search: the count follows
// every search, rows left out by the searched text or by their status are marked, and typed text
// finds its row.
TEST_F(PesquisaGlobal5Report, TheListCountsItsRowsMarksAFilterAndFindsWhatIsTyped)
{
    struct Seen {
        QString count;
        bool marked;
    };
    std::vector<Seen> seen;
    int found = 0, sorted = -1;
    auto look = [&] {
        QCoreApplication::processEvents();
        seen.push_back({dialog.StatusLine->Contagem->text(), !dialog.StatusLine->MarcaFiltro->isHidden()});
    };
    whileOpen(dialog, [&] {
        look();
        EXPECT_TRUE(dialog.StatusLine->isVisible());
        clickTitle(dialog.cxGrid1DBTableView1, "DESCRICAO");
        dialog.cxGrid1DBTableView1->setFocus();
        sorted = dialog.cxGrid1DBTableView1->SortColumn();
        QTest::keyClicks(dialog.cxGrid1DBTableView1, "co");
        found = dialog.Query->Fields(1).AsInteger();
        dialog.Word_Search->setText("Lápis");
        dialog.B_Localiza->Click();
        look();
        key(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(open(kMultipla, true));
    dialog.Word_Search->clear();
    whileOpen(dialog, [&] {
        look();   // only the active rows at show
        key(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(open(kComAtivo, true));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].count, "10 registros");
    EXPECT_FALSE(seen[0].marked);
    EXPECT_EQ(sorted, 2);   // the arrow on DESCRICAO, after the tick and the code
    EXPECT_EQ(found, 8);   // Cola bastão, the first by name beginning with "CO"
    EXPECT_EQ(seen[1].count, "2 registros");
    EXPECT_TRUE(seen[1].marked);
    EXPECT_EQ(seen[2].count, "8 registros");
    EXPECT_TRUE(seen[2].marked);
}

TEST_F(PesquisaGlobal5Report, TheActiveFilterSwitchesOnByItselfAndPaintsInactiveRowsRed)
{
    QString atShow, none, inactive, both;
    QList<int> red;
    bool panel = false;
    whileOpen(dialog, [&] {
        panel = !dialog.pnlAtivo->isHidden();
        atShow = listed(dialog.Query, 1);
        QTest::mouseClick(dialog.chkAtivos, Qt::LeftButton);   // neither ticked: told, the list stays
        none = listed(dialog.Query, 1);
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton);
        inactive = listed(dialog.Query, 1);
        QTest::mouseClick(dialog.chkAtivos, Qt::LeftButton);
        both = listed(dialog.Query, 1);
        dialog.Query->SetRecNo(10);
        QCoreApplication::processEvents();
        red = redRows();
        key(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(open(kComAtivo, true));
    EXPECT_TRUE(panel);
    EXPECT_EQ(atShow, "1,2,3,5,6,8,9,10");
    EXPECT_EQ(none, atShow);
    EXPECT_EQ(dialogs.texts(), QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
    EXPECT_EQ(dialogs.shown().at(0).type, ui::mtInformation);
    EXPECT_EQ(inactive, "4,7");
    EXPECT_EQ(both, "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(red, (QList<int>{3, 6}));
    expectReset();
}

// The flag filter turns on when the statement holds ATIVO anywhere, in any case; where the word
// stands only inside other words and the list has no such column, it stays off so that the
// searches still run.
TEST_F(PesquisaGlobal5Report, ATIVOInsideAnotherWord)
{
    const struct {
        const char* sql;
        bool filter;
        const char* atShow;
    } cases[] = {
        {"select 0 sel, codigo, descricao, ativo from kelba_fis.produto", true, "1,2,3,5,6,8,9,10"},
        {"SELECT 0 SEL, CODIGO, DESCRICAO, ATIVO FROM KELBA_FIS.PRODUTO WHERE DESCRICAO NOT LIKE 'INATIVO%'", true, "1,2,3,5,6,8,9,10"},
        {"SELECT 0 SEL, CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO WHERE DESCRICAO NOT LIKE '%INATIVO%'", false,
         "1,2,3,4,5,6,7,8,9,10"},
    };
    for (const auto& c : cases) {
        bool filter = false;
        QString atShow;
        whileOpen(dialog, [&] {
            filter = !dialog.pnlAtivo->isHidden();
            atShow = listed(dialog.Query, 1);
            key(dialog, Qt::Key_Escape);
        });
        open(c.sql, true);
        EXPECT_EQ(filter, c.filter) << c.sql;
        EXPECT_EQ(atShow, c.atShow) << c.sql;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5Report, CancelEscAndCloseReturnNothingAndResetTheParameters)
{
    for (int way = 0; way < 3; ++way) {
        whileOpen(dialog, [&] {
            clickCell(0, 0);
            if (way == 0) dialog.B_Cancela->Click();
            if (way == 1) key(dialog, Qt::Key_Escape);
            if (way == 2) dialog.close();
        });
        dialog.parametrosPesquisa.nomeCampoAtivo = "ATIVO";
        dialog.parametrosPesquisa.DefaultField = 1;
        EXPECT_FALSE(open(kComAtivo, true)) << way;
        expectReset();
    }
}

TEST_F(PesquisaGlobal5Report, AStatementWiderThanTheGridIsRefused)
{
    QStringList columns;
    for (int i = 1; i <= 10; ++i) columns << QString("CODIGO C%1").arg(i);
    EXPECT_FALSE(open("SELECT " + columns.join(", ") + " FROM KELBA_FIS.PRODUTO", false));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains("até 9 colunas")) << dialogs.texts()[0].toStdString();
    expectReset();

    // Nine besides the tick and the flag fit.
    columns.removeLast();
    columns.removeLast();
    dialog.Word_Search->setText("caneta");
    dialog.parametrosPesquisa.DefaultField = 9;
    EXPECT_EQ(open("SELECT 0 SEL, " + columns.join(", ") + ", DESCRICAO, ATIVO FROM KELBA_FIS.PRODUTO", true, 1), QStringList{"3"});
}

TEST_F(PesquisaGlobal5Report, AStatementTheDatabaseRejectsReturnsNothingQuietly)
{
    EXPECT_FALSE(open("SELECT 0 SEL, NADA FROM KELBA_FIS.PRODUTO", true));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    expectReset();
}

// Both dialogs in each language; with ERP_SCREENSHOTS set to a folder, saved there as pictures.
TEST_F(PesquisaGlobal5Report, BothDialogsSpeakEachLanguage)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    struct Forget {
        ~Forget() { DataModule_Library = nullptr; }
    } forget;
    db::TQuery query;
    query.SQL().SetText(kComAtivo);
    query.Open();
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS");
    const struct {
        int number;
        const char* name;
        const char* filterTitle;
        const char* ativos;
        const char* operador;
    } languages[] = {{2, "es", "Filtro", "Activos", "Contiene"}, {3, "en", "Filter", "Active", "Contains"}, {1, "pt", "Filtro", "Ativos", "Contendo"}};
    for (const auto& l : languages) {
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        TF_FiltroGlobal filtro(nullptr);
        filtro.MemoWhere->setPlainText(" \"DESCRICAO\" like '%lápis%' AND \"ATIVO\" = 1");
        filtro.SetOrdemCommaText("\"DESCRICAO desc\"");
        QString filterTitle;
        whileOpen(filtro, [&] {
            filterTitle = filtro.windowTitle();
            if (!folder.isEmpty()) {
                filtro.grab().save(QString("%1/F_FiltroGlobal_%2.png").arg(folder, l.name));
                filtro.PageControl1->setCurrentIndex(1);
                filtro.grab().save(QString("%1/F_FiltroGlobal_ordem_%2.png").arg(folder, l.name));
            }
            filtro.B_Cancela->Click();
        });
        filtro.Filtro(&query, false);
        EXPECT_EQ(filterTitle, l.filterTitle);

        QString ativos, operador;
        whileOpen(dialog, [&] {
            ativos = dialog.chkAtivos->text();
            operador = dialog.ComboBox2->currentText();
            clickCell(1, 0);
            if (!folder.isEmpty()) dialog.grab().save(QString("%1/F_PesquisaGlobal5Report_%2.png").arg(folder, l.name));
            dialog.B_Cancela->Click();
        });
        open(kComAtivo, true);
        EXPECT_EQ(ativos, l.ativos);
        EXPECT_EQ(operador, l.operador);
    }
}

// In single selection the row the user picks comes back, however he picks it.
// On a list of several pages the grid never follows a walk: OK reads the ticks from the dialog's
// own cache (rows not read yet included, with the ticks their statement delivers), the tick
// buttons walk every row with the grid still, and a search that finds several rows looks at the
// second one without moving there.
TEST_F(PesquisaGlobal5Report, NoWalkDragsTheGridAlongAndOkTakesTheTicksFromTheCache)
{
    seed("INSERT INTO \"kelba_fis.produto\" WITH RECURSIVE n(i) AS (SELECT 11 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"
         " SELECT i, 'Item ' || i, 1 FROM n");
    const QString sql = "SELECT CASE WHEN CODIGO = 590 THEN 1 ELSE 0 END SEL, CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO";
    int okWork = -1, loaded = 0;
    whileOpen(dialog, [&] {
        ui::TDBGrid* grid = dialog.cxGrid1DBTableView1;
        loaded = dialog.Query->LoadedCount();
        clickCell(1, 0);
        dialog.Query->SetRecNo(200);
        clickCell(199, 0);
        auto* work = new GridWork(grid);
        dialog.B_OK->Click();
        okWork = work->count();
        delete work;
    });
    EXPECT_EQ(open(sql, true), (QStringList{"2", "200", "590"}));
    EXPECT_LT(loaded, 600);   // the ticks of row 590 were not read before OK
    EXPECT_EQ(okWork, 0);

    int marking = -1, current = 0;
    QList<int> visited;
    whileOpen(dialog, [&] {
        ui::TDBGrid* grid = dialog.cxGrid1DBTableView1;
        dialog.Query->SetRecNo(3);
        {
            GridWork work(grid);
            dialog.b_SelecionarTodos->Click();
            dialog.b_InverterSelecao->Click();
            marking = work.count();
        }
        current = dialog.Query->RecNo();
        dialog.Word_Search->setText("item 5");
        GridWork work(grid);
        dialog.B_Localiza->Click();   // Item 50 to 59 and 500 to 599: several rows, the first current
        visited = work.visited();
        dialog.B_OK->Click();
    });
    EXPECT_EQ(open(sql, true), QStringList{"590"});
    EXPECT_EQ(marking, 0);
    EXPECT_EQ(current, 3);
    EXPECT_FALSE(visited.contains(1)) << "the grid went to the second row and back";
}

// OK on a list of several pages reads no row past those the user saw when the rows read hold every
// tick the caller's statement delivers: the ticks come from the cache as they stand, a row the
// statement ticked and the user unticked included.
TEST_F(PesquisaGlobal5Report, OkReadsNoRowPastThoseReadWhenTheyHoldEveryTick)
{
    seed("INSERT INTO \"kelba_fis.produto\" WITH RECURSIVE n(i) AS (SELECT 11 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
         " SELECT i, 'Item ' || i, 1 FROM n");
    struct Case {
        const char* sel;      // the caller's tick column
        QList<int> clicked;   // rows whose tick the user clicks, from 0
        QStringList chosen;
    } cases[] = {
        {"0", {1, 99, 199}, {"2", "100", "200"}},
        {"CASE WHEN CODIGO IN (2, 7) THEN 1 ELSE 0 END", {1, 4}, {"5", "7"}},   // 2 unticked, 5 ticked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sel);
        int readAtOk = -1, loaded = 0;
        bool ok = false;
        const QMetaObject::Connection reads =
            QObject::connect(dialog.Query, &db::TQuery::rowsInserted, [&](int, int count) { readAtOk += ok ? count : 0; });
        whileOpen(dialog, [&] {
            for (int row : c.clicked) {
                dialog.Query->SetRecNo(row + 1);   // the row on screen
                clickCell(row, 0);
            }
            loaded = dialog.Query->LoadedCount();
            ok = true;
            readAtOk = 0;
            dialog.B_OK->Click();
        });
        EXPECT_EQ(open(QStringLiteral("SELECT %1 SEL, CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO ORDER BY CODIGO").arg(c.sel), true),
                  c.chosen);
        QObject::disconnect(reads);
        EXPECT_LT(loaded, 2000);
        EXPECT_EQ(readAtOk, 0);
    }
}

TEST_F(PesquisaGlobal5Report, InSingleSelectionThePickedRowComesBackHoweverItIsPicked)
{
    for (Pick pick : kPicks) {
        SCOPED_TRACE(pickName(pick));
        whileOpen(dialog, [&] { pickRow(dialog.cxGrid1DBTableView1, dialog.B_OK, 2, pick); });
        EXPECT_EQ(open("SELECT CODIGO, DESCRICAO FROM KELBA_FIS.PRODUTO ORDER BY CODIGO", false), QStringList{"3"});
    }
}

}  // namespace
