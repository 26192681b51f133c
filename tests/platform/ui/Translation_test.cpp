// Translations follow the language dispatcher; styles keep the colours of the host's run time.
#include "UiFixture.h"

#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/styles/TcxStyleRepository.h"
#include "ui/languages/TsiLang.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QTabWidget>

namespace {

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
        page->setObjectName("TSPisCofins");
        tabs->addTab(page, "PIS/COFINS ");
    }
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
    EXPECT_EQ(lang->GetText("IDS_1"), "Dados alterados. Deseja gravar o registro?");   // no English text

    dispatcher.SetActiveLanguage(2);
    EXPECT_EQ(B_Novo->text(), "&Nuevo");
    EXPECT_EQ(B_Novo->toolTip(), "Saves and inserts");   // no Spanish hint: unchanged
    EXPECT_EQ(tabs->tabText(0), "PIS/COFINS (ES)");
    EXPECT_EQ(lang->GetText("IDS_1"), "Desea gravar el registro?");

    dispatcher.SetActiveLanguage(7);   // no such language
    EXPECT_EQ(dispatcher.ActiveLanguage(), 2);
    dispatcher.SetActiveLanguage(1);
    EXPECT_EQ(form.windowTitle(), "Detalhe");
    EXPECT_EQ(B_Novo->toolTip(), "Grava e insere um novo registro");
}

TEST_F(Translation, AFormMadeAfterTheSwitchStartsInTheActiveLanguage)
{
    dispatcher.SetActiveLanguage(3);
    translator();
    EXPECT_EQ(Sair1->text(), "E&xit");
}

TEST_F(Translation, ColoursKeepBlueInTheHighByte)
{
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
    EXPECT_EQ(sheet->Header, repository.Style("cxStyle7"));
    EXPECT_EQ(sheet->ContentEven, repository.Style("cxStyle2"));
    EXPECT_EQ(sheet->Selection, repository.Style("cxStyle11"));
    EXPECT_EQ(sheet->BandHeader, nullptr);
    EXPECT_EQ(repository.StyleSheet("Default2")->BandHeader, repository.Style("cxStyle12"));
    EXPECT_FALSE(repository.Style("cxStyle7")->TextColor.has_value());
    EXPECT_EQ(repository.Style("cxStyle18")->Font->family(), "Tahoma");
    EXPECT_EQ(repository.Style("cxStyle18")->Font->pixelSize(), 13);
    EXPECT_TRUE(repository.Style("cxStyle18")->Font->bold());
    EXPECT_FALSE(repository.Style("cxStyle14")->Font.has_value());
}

}  // namespace
