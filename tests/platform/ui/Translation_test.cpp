// Translations follow the language dispatcher; styles keep the colours of the host's run time.
#include "DataFixture.h"

#include "ui/controls/TDBRadioGroup.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/grid/TDBGrid.h"
#include "ui/styles/TcxStyleRepository.h"
#include "ui/languages/TsiLang.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// A form with a button, a menu and a tab page, all in Portuguese at first. The translator is left
// to each test, so that the language can be switched before or after it is made.
class Translation : public UiTest {
protected:
    Translation()
    {
        B_Novo = new ui::TSpeedButton(&form, "B_Novo", "&Novo", "Grava e insere um novo registro");
        auto* menu = new ui::TPopupMenu(&form, "PopupMenu1");
        Grava1 = menu->Add("Grava1", "&Grava");
        Sair1 = menu->Add("Sair1", "&Sair");
        tabs = new QTabWidget(&form);
        auto* page = new QWidget;
        // The tab's caption is looked up through the object name of its page, since the tab itself
        // has no name.
        page->setObjectName("TSPisCofins");
        tabs->addTab(page, "PIS/COFINS ");
    }
    // Each entry names a component, the property to set and its texts in the order Portuguese,
    // Spanish, English, which are languages 1, 2 and 3. The empty cells are deliberate: they
    // exercise the rule that a missing translation changes nothing. The last argument holds
    // messages that belong to no control and are fetched by key.
    ui::TsiLang* translator()
    {
        using E = ui::TsiLang::Entry;
        return new ui::TsiLang(&form, "siLang_F_DetailGrid2", &dispatcher,
                               {E{"F_DetailGrid2", ui::TsiLang::Caption, {"Detalhe", "Detalle", "Detail"}},
                                E{"B_Novo", ui::TsiLang::Caption, {"&Novo", "&Nuevo", "&New"}},
                                E{"B_Novo", ui::TsiLang::Hint, {"Grava e insere um novo registro", "", "Saves and inserts"}},
                                E{"Sair1", ui::TsiLang::Caption, {"&Sair", "&Salir", "E&xit"}},
                                E{"Grava1", ui::TsiLang::Caption, {"&Grava", "", ""}},
                                E{"TSPisCofins", ui::TsiLang::Caption, {"PIS/COFINS ", "PIS/COFINS (ES)", ""}}},
                               {{"IDS_1", {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", ""}}});
    }
    // Declared before the form because members are destroyed in reverse order: the form goes
    // first, while the dispatcher its translator was given still exists.
    ui::TsiLangDispatcher dispatcher{nullptr, "siLangDispatcher_Main"};
    ui::TForm form{nullptr, "F_DetailGrid2"};
    ui::TSpeedButton* B_Novo;
    ui::TMenuItem* Grava1;
    ui::TMenuItem* Sair1;
    QTabWidget* tabs;
};

TEST_F(Translation, TextsFollowTheActiveLanguageAndEmptyCellsKeepTheText)
{
    ui::TsiLang* lang = translator();
    EXPECT_EQ(dispatcher.ActiveLanguage(), 1);
    dispatcher.SetActiveLanguage(3);
    EXPECT_EQ(form.windowTitle(), "Detail");
    EXPECT_EQ(B_Novo->text(), "&New");
    EXPECT_EQ(B_Novo->toolTip(), "Saves and inserts");
    EXPECT_EQ(Sair1->text(), "E&xit");
    EXPECT_EQ(Grava1->text(), "&Grava");
    EXPECT_EQ(tabs->tabText(0), "PIS/COFINS ");
    // A message has no text on screen to keep, so an empty cell gives the Portuguese text instead.
    EXPECT_EQ(lang->GetText("IDS_1"), "Dados alterados. Deseja gravar o registro?");   // no English text

    dispatcher.SetActiveLanguage(2);
    EXPECT_EQ(B_Novo->text(), "&Nuevo");
    // An empty cell keeps what is shown at the moment, not the Portuguese original, so the hint is
    // still the English one from the previous switch.
    EXPECT_EQ(B_Novo->toolTip(), "Saves and inserts");   // no Spanish hint: unchanged
    EXPECT_EQ(tabs->tabText(0), "PIS/COFINS (ES)");
    EXPECT_EQ(lang->GetText("IDS_1"), "Desea gravar el registro?");

    // A number outside the languages is ignored and the current one, 2, stays active.
    dispatcher.SetActiveLanguage(7);   // no such language
    EXPECT_EQ(dispatcher.ActiveLanguage(), 2);
    dispatcher.SetActiveLanguage(1);
    EXPECT_EQ(form.windowTitle(), "Detalhe");
    // Going back to 1 brings the hint back because its Portuguese cell is filled; the original
    // texts are entries like the others.
    EXPECT_EQ(B_Novo->toolTip(), "Grava e insere um novo registro");
}

TEST_F(Translation, AFormMadeAfterTheSwitchStartsInTheActiveLanguage)
{
    dispatcher.SetActiveLanguage(3);
    // No switch follows, so the translator itself has to apply the active language while it is
    // being constructed.
    translator();
    EXPECT_EQ(Sair1->text(), "E&xit");
}

TEST_F(Translation, ColoursKeepBlueInTheHighByte)
{
    // 15593713 is 0xEDF0F1: the low byte F1 is red 241, F0 is green 240 and the high byte ED is
    // blue 237. Reading it as the usual RGB order would swap red and blue.
    EXPECT_EQ(ui::ColorFromTColor(15593713), QColor(241, 240, 237));
    EXPECT_EQ(ui::ColorFromTColor(10841658), QColor(58, 110, 165));
    EXPECT_EQ(ui::ColorFromTColor(6956042), QColor(10, 36, 106));
}

TEST_F(Translation, TheMainStyleSheetsNameTheirStyles)
{
    ui::TcxStyleRepository repository(nullptr, "Main_StyleRepository");
    ui::AddMainStyles(repository);
    const ui::TcxStyleSheet* sheet = repository.StyleSheet("Default");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Caption, "Windows Standard");
    // These compare pointers: a sheet refers to the repository's own style objects and holds no
    // copies. A part without a style is null, as BandHeader is in "Default", so users of a sheet
    // have to test for it.
    EXPECT_EQ(sheet->Header, repository.Style("cxStyle7"));
    EXPECT_EQ(sheet->ContentEven, repository.Style("cxStyle2"));
    EXPECT_EQ(sheet->Selection, repository.Style("cxStyle11"));
    EXPECT_EQ(sheet->BandHeader, nullptr);
    EXPECT_EQ(repository.StyleSheet("Default2")->BandHeader, repository.Style("cxStyle12"));
    // Colour and font are optional in a style; an empty one means that the style sets none, so
    // check before dereferencing.
    EXPECT_FALSE(repository.Style("cxStyle7")->TextColor.has_value());
    EXPECT_EQ(repository.Style("cxStyle18")->Font->family(), "Tahoma");
    // The font is sized in pixels; Qt returns -1 here for a font whose size was set in points.
    EXPECT_EQ(repository.Style("cxStyle18")->Font->pixelSize(), 13);
    EXPECT_TRUE(repository.Style("cxStyle18")->Font->bold());
    EXPECT_FALSE(repository.Style("cxStyle14")->Font.has_value());
}

}  // namespace

namespace {

// Every kind of text an editor carries, on one form, in each language.
class TranslationOfEveryKind : public DataTest {
protected:
    // Plain Qt widgets get their object names by hand, as the entries find them by name; the ui
    // controls take theirs in the constructor. The page under test is the second tab, so a lookup
    // that always hit the first would be noticed.
    TranslationOfEveryKind()
    {
        form.setObjectName("F_Detalhe");
        panel = new ui::TToolBarPanel(&form);
        layout->addWidget(panel);
        fcp = panel->ToolBar()->AddButton("B_FundoCombatePobreza", "FCP - Fundo Combate Pobreza", "Insere os registros");
        label = add(new QLabel("Classificação", &form));
        label->setObjectName("Label1");
        group = add(new QGroupBox("Variações IPI por CFOP", &form));
        group->setObjectName("GroupBox1");
        check = add(new QCheckBox("Isenção PIS/COFINS", &form));
        check->setObjectName("DBCheckBox1");
        tabs = add(new QTabWidget(&form));
        auto* page = new QWidget;
        page->setObjectName("tbsPessoaFisica");
        tabs->addTab(new QWidget, "IPI");
        tabs->addTab(page, "Consumidor Final/Pessoa Física");
        difal = add(new ui::TDBRadioGroup(&form, "rgFormaCalculoDifal", "Forma de Cálculo"));
        difal->SetItems({"Base única", "Base dupla"}, {}, 2);   // no values: the captions are the values
        difal->SetDataSource(&ds);
        difal->SetDataField("DESCRICAO");
        grid = add(new ui::TDBGrid(&form, "grdVariacoes"));
        // The first column starts only 30 wide, too narrow for the long English title that the
        // test gives it later.
        grid->SetColumns({{"CODIGO", "CFOP", 30}, {"ALIQUOTA", "% Alíquota", 80}});
        grid->SetDataSource(&ds);
        auto* menu = new ui::TPopupMenu(&form, "PopupMenu2");
        modifica = menu->Add("Modifica1", "&Modifica", QKeySequence(Qt::ALT | Qt::Key_Return));
        separator = menu->AddSeparator("N1");
    }

    ui::TToolBarPanel* panel;
    ui::TToolButton* fcp;
    QLabel* label;
    QGroupBox* group;
    QCheckBox* check;
    QTabWidget* tabs;
    ui::TDBRadioGroup* difal;
    ui::TDBGrid* grid;
    ui::TMenuItem* modifica;
    ui::TMenuItem* separator;
    ui::TsiLangDispatcher dispatcher{nullptr, "siLangDispatcher_Main"};
};

TEST_F(TranslationOfEveryKind, EachKindOfTextFollowsEachLanguage)
{
    using E = ui::TsiLang::Entry;
    // Pairs an entry with a function that reads the text back from its control. The function runs
    // at each check, so it sees the current text and not the one from when the table was built.
    struct Kind {
        const char* what;
        E entry;
        std::function<QString()> shown;
    };
    // A part of a control is addressed after a dot: a radio item by its index from 0, so ".1" is
    // "Base dupla", and a grid column by its field name.
    const std::vector<Kind> kinds{
        {"form caption", E{"F_Detalhe", ui::TsiLang::Caption, {"Detalhes", "Detalles", "Details"}}, [&] { return form.windowTitle(); }},
        {"tool button", E{"B_FundoCombatePobreza", ui::TsiLang::Caption, {"FCP - Fundo Combate Pobreza", "FCP - Fondo de Combate a la Pobreza", "FCP - Poverty Fund"}},
         [&] { return fcp->text(); }},
        {"button hint", E{"B_FundoCombatePobreza", ui::TsiLang::Hint, {"Insere os registros", "Inserta los registros", "Inserts the records"}},
         [&] { return fcp->toolTip(); }},
        {"label", E{"Label1", ui::TsiLang::Caption, {"Classificação", "Clasificación", "Classification"}}, [&] { return label->text(); }},
        {"label hint", E{"Label1", ui::TsiLang::Hint, {"Código", "Código", "Code"}}, [&] { return label->toolTip(); }},
        {"group box", E{"GroupBox1", ui::TsiLang::Caption, {"Variações IPI por CFOP", "Variaciones IPI por CFOP", "IPI variations by CFOP"}},
         [&] { return group->title(); }},
        {"check box", E{"DBCheckBox1", ui::TsiLang::Caption, {"Isenção PIS/COFINS", "Exención PIS/COFINS", "PIS/COFINS exemption"}},
         [&] { return check->text(); }},
        {"tab page", E{"tbsPessoaFisica", ui::TsiLang::Caption, {"Consumidor Final/Pessoa Física", "Consumidor Final/Persona Física", "Final Consumer/Individual"}},
         [&] { return tabs->tabText(1); }},
        {"radio group title", E{"rgFormaCalculoDifal", ui::TsiLang::Caption, {"Forma de Cálculo", "Forma de Cálculo", "Calculation method"}},
         [&] { return difal->title(); }},
        {"radio group item", E{"rgFormaCalculoDifal.1", ui::TsiLang::Caption, {"Base dupla", "Base doble", "Double base"}},
         [&] { return difal->findChildren<QRadioButton*>()[1]->text(); }},
        {"grid column title", E{"grdVariacoes.CODIGO", ui::TsiLang::Caption, {"CFOP", "CFOP", "Operation code (CFOP)"}},
         [&] { return grid->model()->headerData(0, Qt::Horizontal).toString(); }},
        {"menu item", E{"Modifica1", ui::TsiLang::Caption, {"&Modifica", "&Modifica", "&Change"}}, [&] { return modifica->text(); }},
        {"menu item hint", E{"Modifica1", ui::TsiLang::Hint, {"Modifica a variação", "Modifica la variación", "Changes the variation"}},
         [&] { return modifica->toolTip(); }},
    };
    std::vector<E> entries;
    for (const Kind& k : kinds) entries.push_back(k.entry);
    entries.push_back(E{"N1", ui::TsiLang::Caption, {"-", "-", "-"}});   // a separator keeps no text
    // This entry and the next two match nothing: an unknown control, an unknown field and item 9
    // of a group of two. They have to be skipped without disturbing the rest.
    entries.push_back(E{"NoSuchControl", ui::TsiLang::Caption, {"x", "y", "z"}});
    entries.push_back(E{"grdVariacoes.NO_FIELD", ui::TsiLang::Caption, {"x", "y", "z"}});
    entries.push_back(E{"rgFormaCalculoDifal.9", ui::TsiLang::Caption, {"x", "y", "z"}});
    new ui::TsiLang(&form, "siLang_F_Detalhe", &dispatcher, entries);
    activate(&form);

    // Each step changes the language, and English comes twice, the second time from Portuguese, so
    // a text that could be replaced only once would fail. Languages count from 1 and texts from 0:
    // language 3 reads texts[2].
    for (int language : {3, 2, 1, 3}) {
        dispatcher.SetActiveLanguage(language);
        for (const Kind& k : kinds) EXPECT_EQ(k.shown(), k.entry.texts[language - 1]) << k.what << " in language " << language;
        EXPECT_TRUE(separator->text().isEmpty());
    }

    // A longer caption widens its tool button, a longer title its column.
    dispatcher.SetActiveLanguage(2);
    EXPECT_GE(fcp->width(), fcp->fontMetrics().horizontalAdvance("FCP - Fondo de Combate a la Pobreza"));
    // Measured in bold, which usually runs wider than the regular face, so the column has to leave
    // room for a bold title.
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    dispatcher.SetActiveLanguage(3);
    EXPECT_GE(grid->columnWidth(0), QFontMetrics(bold).horizontalAdvance("Operation code (CFOP)"));

    // A translated item still stands for its Portuguese value in the field.
    difal->findChildren<QRadioButton*>()[1]->click();
    EXPECT_EQ(difal->findChildren<QRadioButton*>()[1]->text(), "Double base");
    // The click is made in English, yet the field receives the Portuguese caption given to
    // SetItems. Storing the shown text would make the data depend on the user's language.
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "Base dupla");
}

}  // namespace
