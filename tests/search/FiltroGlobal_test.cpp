// The filter builder as the user drives it: pieces appended by the buttons for each kind of field,
// the messages, the ordering page, the proof, and a list screen filtered, ordered and printed.
#include "PdfReader.h"
#include "SearchTest.h"

#include "db/TDataSource.h"
#include "forms/C_EntryGrid2.h"
#include "host/U_Datamodule_Library.h"
#include "forms/C_FiltroGlobal.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolButton.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>

namespace {

// A list of customers: a text, a number and a date column.
class TF_Clientes : public TF_EntryGrid2 {
public:
    // Nothing here opens the query. MainTable and Grid are handed over last, once query, source
    // and grid are wired together; the inherited filter, ordering and print actions used below are
    // given no other reference to this screen's data.
    TF_Clientes() : TF_EntryGrid2(nullptr, "F_Clientes")
    {
        setWindowTitle("Clientes");
        query = new db::TQuery(this, "Q_Clientes");
        query->SQL().SetLines({"select ID, NOME, VALOR, NASCIMENTO", "  from kelba_fis.cliente"});
        source = new db::TDataSource(this, "DS_Clientes");
        source->SetDataSet(query);
        grid = new ui::TDBGrid(ClientArea(), "DBGrid1");
        ClientArea()->layout()->addWidget(grid);
        grid->SetDataSource(source);
        // Forwards title clicks to the inherited handler; without it the clicks on NOME further
        // down would leave the order as it was.
        grid->OnTitleClick = [this](const ui::TColumn& column) { OnCliqueTitulo(grid, column); };
        MainTable = query;
        Grid = grid;
    }
    db::TQuery* query;
    db::TDataSource* source;
    ui::TDBGrid* grid;
};

// Runs `act` on the next modal window once it shows.
struct NextModal {
    // Create it before the call that opens the window: that call blocks in its own event loop, and
    // the 20 ms timer ticks inside that loop. `act` therefore runs while the opener is still
    // waiting, and has to close the window or the opener never returns.
    explicit NextModal(std::function<void(QWidget*)> act)
    {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [this, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == seen) return;
            seen = modal;
            // Stopped before `act`, because `act` may open a further modal window. A timer still
            // running would take that one for a new window and run `act` on it too.
            timer->stop();
            act(modal);
        });
        timer->start(20);
    }
    // Ends the polling with the scope even if no window ever showed, so `act` can't run later on
    // locals it captured by reference. The QPointer is null if the timer is already gone, and
    // deleting null does nothing.
    ~NextModal() { delete timer.data(); }
    QPointer<QTimer> timer;
    QPointer<QWidget> seen;
};

struct FiltroGlobal : SearchTest {
    FiltroGlobal()
    {
        seed("CREATE TABLE \"kelba_fis.cliente\"(ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(10,2), NASCIMENTO DATE)");
        // The rows are picked for the criteria below: D'Avila carries a quote that must be
        // doubled, 'na' occurs in Ana and Mariana but not in Bruno or Carla, 20.5 belongs to row 2
        // alone, and Mariana has no birth date.
        seed("INSERT INTO \"kelba_fis.cliente\" VALUES (1, 'Ana', 10, '1990-01-31 00:00:00'), (2, 'D''Avila', 20.5, '1985-02-28 00:00:00'),"
             " (3, 'Bruno', 30, '2001-12-01 00:00:00'), (4, 'Mariana', 40, NULL), (5, 'Carla', 50, '1990-06-15 00:00:00')");
        query.SQL().SetLines({"select ID, NOME, VALOR, NASCIMENTO", "  from kelba_fis.cliente"});
        query.Open();
        // The statement that Filtro wraps as `SELECT * FROM ( ... ) X` before adding the
        // criterion, so it must be the text of the query passed to Filtro.
        filtro.SQL_MAINTABLE = query.SQL().Text();
    }

    // Selects by a real click on the viewport, where a Qt item view receives its mouse events. The
    // item is scrolled into view first, since the rectangle of a hidden row lies outside the
    // viewport and the click would miss. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    static void pick(QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->scrollToItem(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static QStringList items(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }
    // Returns null for an unknown object name, so the names in the case table must match the
    // dialog's exactly.
    ui::TSpeedButton* button(const char* name) { return filtro.findChild<ui::TSpeedButton*>(name); }

    db::TQuery query;
    TF_FiltroGlobal filtro{nullptr};
};

// The steps given to whileOpen run only once Filtro, at the end, has the dialog open. The table
// fixes how values are written: text is quoted, numbers are bare, and 1/2/1985 becomes
// TO_DATE('01/02/1985', ...). Equality and difference keep outer blanks (' x '), while the LIKE
// buttons trim them (" An " gives 'An%').
TEST_F(FiltroGlobal, TheButtonsAppendAPieceForTheKindOfField)
{
    const struct {
        const char* field;   // empty: none selected beforehand
        const char* button;
        QStringList answers;
        const char* caption;   // of the first input box
        const char* piece;
    } cases[] = {
        {"NOME", "SpeedButton3", {"D'Avila"}, "Valor igual a", " \"NOME\" = 'D''Avila'"},
        {"NOME", "SpeedButton6", {" x "}, "Diferente de", " \"NOME\" <> ' x '"},
        {"VALOR", "SpeedButton15", {"20.5"}, "Maior ou igual a", " \"VALOR\" >= 20.5"},
        {"VALOR", "SpeedButton14", {"30"}, "Menor que", " \"VALOR\" < 30"},
        {"VALOR", "SpeedButton16", {"30"}, "Maior que", " \"VALOR\" > 30"},
        {"VALOR", "SpeedButton13", {"30"}, "Menor ou igual a", " \"VALOR\" <= 30"},
        {"NASCIMENTO", "SpeedButton3", {"1/2/1985"}, "Valor igual a", " \"NASCIMENTO\" = TO_DATE('01/02/1985', 'DD-MM-YYYY')"},
        {"NOME", "SpeedButton7", {" An "}, "Iniciado por", " \"NOME\" like 'An%'"},
        {"NOME", "SpeedButton11", {"d'a"}, "Contendo", " \"NOME\" like '%d''a%'"},
        {"NOME", "SpeedButton10", {"a"}, "Finalizado por", " \"NOME\" like '%a'"},
        {"NASCIMENTO", "SpeedButton12", {"01/01/1990", "31/12/1990"}, "Valor Inicial",
         " \"NASCIMENTO\" BETWEEN TO_DATE('01/01/1990', 'DD-MM-YYYY') AND TO_DATE('31/12/1990', 'DD-MM-YYYY')"},
        {"VALOR", "SpeedButton12", {"10", "30"}, "Valor Inicial", " \"VALOR\" BETWEEN 10 AND 30"},
        {"NOME", "SpeedButton3", {""}, "Valor igual a", ""},   // nothing typed, or the box cancelled
        {"", "SpeedButton9", {}, "", " AND "},
        {"", "SpeedButton8", {}, "", " OR "},
        {"", "SpeedButton4", {}, "", " ( "},
        {"", "SpeedButton5", {}, "", " ) "},
    };
    whileOpen(filtro, [&] {
        for (const auto& c : cases) {
            // Empties the criterion so that the memo afterwards holds this case's piece and
            // nothing from the case before.
            click(filtro.SpeedButton1);   // "&Limpar"
            if (*c.field) pick(filtro.ListFieldWhere, c.field);
            // Queued before the click, because the click doesn't return until its input boxes are
            // answered. BETWEEN takes two answers, in the order first bound, last bound.
            for (const QString& answer : c.answers) dialogs.AnswerText(answer);
            const size_t before = dialogs.shown().size();
            click(button(c.button));
            EXPECT_EQ(filtro.MemoWhere->toPlainText(), QString::fromUtf8(c.piece)) << c.field << " " << c.button;
            // One dialog per answer and no other: two for BETWEEN, none for AND, OR and the
            // parentheses.
            EXPECT_EQ(dialogs.shown().size(), before + size_t(c.answers.size())) << c.button;
            // Cases that open no box must skip this, as index `before` would then be past the end
            // of the list.
            if (*c.caption) {
                EXPECT_EQ(dialogs.shown().at(before).caption, c.caption);
            }
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        click(filtro.B_Cancela);
    });
    filtro.Filtro(&query, false);
}

// A value typed for a text field is one literal, whatever it holds: the criterion check lets it
// through and the database finds no such name, the table untouched.
TEST_F(FiltroGlobal, ATypedValueStaysOneLiteral)
{
    // The first quote would end the literal if it were copied as is. Doubled to x'' it stays
    // inside, and everything up to the final dashes is compared as a name.
    const QString hostile = "x'; delete from kelba_fis.cliente; --";
    QString memo;
    whileOpen(filtro, [&] {
        pick(filtro.ListFieldWhere, "NOME");
        dialogs.AnswerText(hostile);
        click(filtro.SpeedButton3);
        memo = filtro.MemoWhere->toPlainText();
        click(filtro.B_OK);
    });
    db::TQuery filtered;
    // Runs the statement the dialog returned in a second query, leaving the fixture's own one open
    // and unchanged.
    filtered.SQL().SetText(filtro.Filtro(&query, false));
    filtered.Open();
    EXPECT_EQ(memo, " \"NOME\" = 'x''; delete from kelba_fis.cliente; --'");
    EXPECT_TRUE(filtered.IsEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{""});   // the input box only
    EXPECT_EQ(scalar("select count(*) from kelba_fis.cliente"), "5");
}

// The buttons report a missing field in two ways: SpeedButton12 and SpeedButton11 show a message
// without asking for a value, while SpeedButton3 asks first and then raises an error, which lands
// in `errors` and not among the dialogs.
TEST_F(FiltroGlobal, NoFieldOrAnInvalidDateAppendsNothingAndSaysWhy)
{
    whileOpen(filtro, [&] {
        // A criterion that is already there, to show that a refused piece neither alters nor
        // clears it.
        filtro.MemoWhere->setPlainText("\"ID\" > 0");
        filtro.ListFieldWhere->setCurrentItem(nullptr);
        dialogs.AnswerText("x");
        click(filtro.SpeedButton3);
        click(filtro.SpeedButton12);
        click(filtro.SpeedButton11);
        pick(filtro.ListFieldWhere, "NASCIMENTO");
        dialogs.AnswerText("31/02/2024");
        click(filtro.SpeedButton3);
        // Both bounds are asked for before either is checked: the valid first one still leads to
        // two boxes and then one message, caused by the year-first form of the second.
        dialogs.AnswerText("01/01/2024");
        dialogs.AnswerText("2024-12-31");
        click(filtro.SpeedButton12);
        EXPECT_EQ(filtro.MemoWhere->toPlainText(), "\"ID\" > 0");
        click(filtro.B_Cancela);
    });
    filtro.Filtro(&query, false);
    // In order: the box of SpeedButton3, the refusals of SpeedButton12 and SpeedButton11, then one
    // box and its message for 31/02/2024, and two boxes and their message for the interval. An
    // input box counts as an empty text.
    EXPECT_EQ(dialogs.texts(), (QStringList{"", "Selecione um campo disponível!", "Selecione um campo disponível!", "",
                                            "Data Inválida!\nEstilo válido : DD/MM/AAAA", "", "", "Data Inválida!\nEstilo válido : DD/MM/AAAA"}));
    EXPECT_EQ(errors, QStringList{"Nenhum campo foi selecionado !"});
}

TEST_F(FiltroGlobal, TheOrderingPageOffersOnlyTheFieldsNotChosen)
{
    // In comma text an item with a blank is quoted, so this is two items, ID and NOME desc. NOME
    // must be missing from the offered fields although its chosen entry carries the suffix.
    filtro.SetOrdemCommaText("ID,\"NOME desc\"");
    QStringList offered, chosen, offeredAfter;
    whileOpen(filtro, [&] {
        offered = items(filtro.ListFieldOrder);
        // Brought to the front before the clicks, as the controls of a tab page that isn't current
        // are hidden.
        filtro.PageControl1->setCurrentWidget(filtro.TabSheet2);
        pick(filtro.ListFieldOrder, "VALOR");
        // Ticked before adding, since the direction becomes part of the entry: VALOR goes in as
        // "VALOR desc". On removal "NOME desc" returns to the offered list as plain NOME, in
        // alphabetical place.
        click(filtro.ckDesc);
        click(filtro.B_adiciona);
        pick(filtro.ListFieldOrderSelect, "NOME desc");
        click(filtro.B_Remove);
        chosen = items(filtro.ListFieldOrderSelect);
        offeredAfter = items(filtro.ListFieldOrder);
        click(filtro.B_OK);
    });
    const QString statement = filtro.Filtro(&query, false);
    EXPECT_EQ(offered, (QStringList{"NASCIMENTO", "VALOR"}));
    EXPECT_EQ(chosen, (QStringList{"ID", "VALOR desc"}));
    EXPECT_EQ(offeredAfter, (QStringList{"NASCIMENTO", "NOME"}));
    EXPECT_EQ(filtro.OrdemCommaText(), "ID,\"VALOR desc\"");
    // Only the field name is quoted and desc stays outside; within the quotes it would be read as
    // part of a column name.
    EXPECT_TRUE(statement.endsWith("\r\n/* Clausula ORDER BY */\r\n order by ID,\"VALOR\" desc\r\n")) << statement.toStdString();
    db::TQuery ordered;
    ordered.SQL().SetText(statement);
    ordered.Open();
    // ID comes first and is unique, so the descending VALOR has no ties to settle and the rows
    // stay in ID order.
    EXPECT_EQ(listed(&ordered), "1,2,3,4,5");
}

TEST_F(FiltroGlobal, TheProofReadsNoRowAndARejectedCriterionKeepsTheDialogOpen)
{
    // Starts at -1 so that a proof that never opened can't pass for one that read zero rows.
    int proofRows = -1;
    QString proof;
    QString scope;
    filtro.Query1->AfterOpen = [&](db::TQuery& q) {
        proof = q.SQL().Text();
        proofRows = q.LoadedCount();
        scope = q.ReadOnlyScope;
    };
    // Set before the dialog opens: this is the text that "&Restaurar" brings back after the
    // rejected criterion.
    filtro.MemoWhere->setPlainText(" \"VALOR\" >= 30");
    filtro.CONDICAO_EXTRA = "ID <> 4";
    bool stayed = false;
    QString restored;
    whileOpen(filtro, [&] {
        filtro.MemoWhere->setPlainText("SUBSTR(\"NOME\") = 'a'");   // the grammar takes it, the database does not
        click(filtro.B_OK);
        // Read inside the steps, right after OK, because after Filtro returns the dialog is closed
        // in either case.
        stayed = filtro.isVisible() && filtro.ModalResult() == ui::mrNone;
        click(filtro.SpeedButton2);   // "&Restaurar"
        restored = filtro.MemoWhere->toPlainText();
        click(filtro.B_OK);
    });
    const QString statement = filtro.Filtro(&query, false);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n"));
    EXPECT_EQ(restored, " \"VALOR\" >= 30");
    EXPECT_EQ(proofRows, 0);
    // The proof is the final statement plus `and 1 = 0`, so the database checks all of it and
    // returns nothing. Criterion and extra condition each have their own parentheses; otherwise an
    // OR typed by the user would escape the AND.
    EXPECT_TRUE(proof.contains(") X where ( \"VALOR\" >= 30) AND (ID <> 4) and 1 = 0")) << proof.toStdString();
    EXPECT_EQ(statement, "SELECT * FROM ( select ID, NOME, VALOR, NASCIMENTO\r\n  from kelba_fis.cliente\r\n) X where ( \"VALOR\" >= 30) AND (ID <> 4)\r\n");
    // Keeps the user's part alone, without CONDICAO_EXTRA.
    EXPECT_EQ(filtro.StrWhere, " \"VALOR\" >= 30");
    EXPECT_EQ(scope, filtro.SQL_MAINTABLE);   // the proof runs read-only
}

// What was found reaching past the criterion never reaches the database: OK refuses it, saying
// what and where, and the dialog stays open with the criterion as typed.
TEST_F(FiltroGlobal, ACriterionOutsideTheGrammarIsRefusedBeforeTheProof)
{
    // Gives the session a known user, which the last line reads back: the set_usuario criterion
    // below would change it if it were ever executed.
    exec("begin kelba.pkg_kelba.set_usuario('CONSULTA'); end;");
    int proofs = 0;
    filtro.Query1->AfterOpen = [&](db::TQuery&) { ++proofs; };
    const QString functions = "UPPER, LOWER, TRIM, SUBSTR, NVL, TRUNC, TO_DATE, TO_CHAR, TO_NUMBER";
    const struct {
        QString criterion;
        // Positions count from 1: in `"ID" = 1; delete` the semicolon is the ninth character. With
        // 250 opening parentheses the one at position 101 is the first beyond 100 levels, and
        // 70000 characters exceed 64 KB.
        QString message;
    } cases[] = {
        {"exists(select 1 as [ ' ]) ) or 1=1 or ( exists(select 1 as [ ' ])",
         "O critério de seleção chama a função exists (posição 1); só aceita " + functions + "."},
        {"\"ID\" = 0 or exists(select 1 as [ ' ]) ) union all select role, hash from \"kelba.role_password\" --' ])",
         "O critério de seleção chama a função exists (posição 13); só aceita " + functions + "."},
        {"'a' = E'\\'|' ) or 1=1 or ( 'b' = E'\\'|'", "O critério de seleção usa E (posição 7), que não é um dos campos disponíveis."},
        {"kelba.pkg_kelba.set_usuario('NINGUEM') is null",
         "O critério de seleção chama a função kelba.pkg_kelba.set_usuario (posição 1); só aceita " + functions + "."},
        {"\"ID\" = 1; delete from kelba_fis.cliente", "O critério de seleção não aceita ; na posição 9."},
        {"\"NOME\" = 'x", "O critério de seleção abre 'x na posição 10 e não o fecha."},
        {"\"ID\" =", "O critério de seleção termina antes de completar a condição."},
        {QString(250, u'(') + "\"ID\" = 1" + QString(250, u')'),
         "O critério de seleção aninha parênteses, NOT ou funções em mais de 100 níveis (posição 101)."},
        {"\"NOME\" = '" + QString(70000, u'x') + "'", "O critério de seleção passa de 64 KB: encurte-o."},
    };
    for (const auto& c : cases) {
        bool stayed = false;
        QString memo;
        whileOpen(filtro, [&] {
            filtro.MemoWhere->setPlainText(c.criterion);
            click(filtro.B_OK);
            stayed = filtro.isVisible() && filtro.ModalResult() == ui::mrNone;
            memo = filtro.MemoWhere->toPlainText();
            // After a refusal the dialog is still open, so the steps must cancel it for Filtro to
            // return; the result is then the query's own statement.
            click(filtro.B_Cancela);
        });
        // Still ahead of the refusal, although it stands below the steps: they run during the
        // Filtro call on the next line.
        const size_t before = dialogs.shown().size();
        EXPECT_EQ(filtro.Filtro(&query, false), query.SQL().Text());
        EXPECT_TRUE(stayed) << c.criterion.left(80).toStdString();
        EXPECT_EQ(memo, c.criterion);
        ASSERT_EQ(dialogs.shown().size(), before + 1) << c.criterion.left(80).toStdString();
        EXPECT_EQ(dialogs.texts().back(), "Erro no filtro!\n" + c.message);
    }
    EXPECT_EQ(proofs, 0);
    EXPECT_EQ(scalar("select kelba.pkg_kelba.get_usuario from dual"), "CONSULTA");
}

TEST_F(FiltroGlobal, TheRefusalSpeaksTheUsersLanguage)
{
    TDataModule_Library module(nullptr);
    // The dialog finds the session's language through this global. It must be set before the
    // criterion is refused and reset before `module` goes out of scope, or later tests would
    // follow a dangling pointer.
    DataModule_Library = &module;
    QStringList shown;
    for (const int language : {2, 3}) {
        module.siLangDispatcher_Main->SetActiveLanguage(language);
        whileOpen(filtro, [&] {
            filtro.MemoWhere->setPlainText("\"ID\" = 1 or \"SENHA\" is null");
            click(filtro.B_OK);
            click(filtro.B_Cancela);
        });
        filtro.Filtro(&query, false);
        shown << dialogs.texts().back();
    }
    DataModule_Library = nullptr;
    EXPECT_EQ(shown, (QStringList{"¡Error en el filtro!\nEl criterio de selección usa \"SENHA\" (posición 13), que no es uno de los campos disponibles.",
                                  "Filter error!\nThe selection criterion uses \"SENHA\" (position 13), which is none of the available fields."}));
}

TEST_F(FiltroGlobal, CancelAndCloseReturnTheCurrentStatement)
{
    // Way 0 presses the cancel button, way 1 closes the window; both must drop the criterion just
    // typed.
    for (int way = 0; way < 2; ++way) {
        whileOpen(filtro, [&] {
            filtro.MemoWhere->setPlainText("\"ID\" = 1");
            if (way == 0) click(filtro.B_Cancela);
            if (way == 1) filtro.close();
        });
        EXPECT_EQ(filtro.Filtro(&query, false), query.SQL().Text()) << way;
    }
}

// A list screen as its user works it: a criterion made with the buttons, the list filtered, ordered
// by a title, printed; the filter cleared again.
TEST_F(FiltroGlobal, AListFilteredWithTheButtonsIsOrderedAndPrintedFiltered)
{
    const QString pdf = dir.filePath("clientes.pdf");
    TF_Clientes list;
    list.Show();
    QString memoAtOpening;
    {
        // The list screen creates its own filter dialog, so there is no object to give to
        // whileOpen; the dialog is caught as the next modal window. The braces end this watcher
        // before the next one starts.
        NextModal builder([&](QWidget* window) {
            auto* f = qobject_cast<TF_FiltroGlobal*>(window);
            ASSERT_TRUE(f);
            pick(f->ListFieldWhere, "NOME");
            dialogs.AnswerText("na");
            click(f->SpeedButton11);   // "Contendo"
            click(f->SpeedButton8);    // "OU"
            pick(f->ListFieldWhere, "VALOR");
            dialogs.AnswerText("20.5");
            click(f->SpeedButton3);    // "="
            click(f->B_OK);
        });
        click(list.B_Filtro);
    }
    // Ana and Mariana match 'na', and row 2 matches 20.5.
    EXPECT_EQ(listed(list.query), "1,2,4");
    EXPECT_EQ(list.query->ReadOnlyScope, list.GetSQLPrincipal());   // and so does the filtered list
    EXPECT_EQ(list.ULTIMO_CRITERIO_Filtro, " \"NOME\" like '%na%' OR  \"VALOR\" = 20.5");

    // The first click orders by NOME ascending, the second reverses it: Mariana, D'Avila, Ana.
    clickTitle(list.grid, "NOME");
    clickTitle(list.grid, "NOME");
    EXPECT_EQ(listed(list.query), "4,2,1");

    {
        NextModal preview([&](QWidget* window) {
            auto* save = window->findChild<QAction*>("SalvarPDF");
            ASSERT_TRUE(save);
            // Nested in the preview's steps and created before the trigger, since saving blocks in
            // the file dialog until this watcher has accepted it. Only then is the preview closed.
            NextModal fileDialog([&](QWidget* dialog) {
                auto* files = qobject_cast<QFileDialog*>(dialog);
                files->findChild<QLineEdit*>("fileNameEdit")->setText(pdf);
                // Queued, so that the dialog is accepted from its own event loop after these steps
                // have returned.
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            });
            save->trigger();
            window->close();
        });
        list.Imprime1->Click();
    }
    const QString printed = pdfPages(pdf).join("\f");
    // A missing name gives -1 and breaks the chain of comparisons below, so the check covers
    // presence as well as order. The pages are joined first, which lets the names fall on
    // different pages.
    const qsizetype mariana = printed.indexOf("Mariana"), avila = printed.indexOf("D'Avila"),
                    ana = printed.indexOf(QRegularExpression("\\bAna\\b"));
    EXPECT_TRUE(mariana >= 0 && mariana < avila && avila < ana) << printed.toStdString();
    for (const char* absent : {"Bruno", "Carla"}) EXPECT_FALSE(printed.contains(absent)) << printed.toStdString();

    {
        NextModal builder([&](QWidget* window) {
            auto* f = qobject_cast<TF_FiltroGlobal*>(window);
            ASSERT_TRUE(f);
            // Read before clearing: a reopened dialog must start with the criterion last applied.
            memoAtOpening = f->MemoWhere->toPlainText();
            click(f->SpeedButton1);   // "&Limpar"
            click(f->B_OK);
        });
        list.Filtro1->Click();
    }
    EXPECT_EQ(memoAtOpening, " \"NOME\" like '%na%' OR  \"VALOR\" = 20.5");
    // Ana, Bruno, Carla, D'Avila, Mariana: ascending, although the list was descending before the
    // filter was cleared.
    EXPECT_EQ(listed(list.query), "1,3,5,2,4");   // every row, ordered by the column last clicked
}

}  // namespace
