// The toolbar strip every list and editor shares: its geometry, its buttons and their accelerators.
#include "UiFixture.h"

#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using ToolBar = UiTest;

TEST_F(ToolBar, TheStripIs37PixelsWithAWhiteTopStripAndButtonsOfOneSize)
{
    ui::TForm form(nullptr, "F_EntryGrid2");
    auto* panel = new ui::TToolBarPanel(&form);
    ui::TToolBar* bar = panel->ToolBar();
    ui::TToolButton* novo = bar->AddButton("B_Novo", "&Novo", "Cria um novo registro");
    ui::TToolButton* divider = bar->AddDivider("ToolButton5");
    ui::TToolButton* fcp = bar->AddButton("B_FundoCombatePobreza", "FCP - Fundo Combate Pobreza", "");
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    auto* edit = new QLineEdit(&form);
    layout->addWidget(edit);
    layout->addStretch();
    form.resize(630, 341);
    activate(&form);

    EXPECT_EQ(panel->geometry(), QRect(0, 0, 630, 37));
    EXPECT_EQ(form.findChild<QWidget*>("Panel_TopToolBar")->geometry(), QRect(0, 0, 630, 5));
    EXPECT_EQ(bar->y(), 5);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(novo->size(), QSize(67, 26));
    EXPECT_GT(fcp->width(), 67);   // a long caption is not cut
    EXPECT_EQ(novo->toolTip(), "Cria um novo registro");
    EXPECT_TRUE(novo->font().bold());
    EXPECT_EQ(novo->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    EXPECT_EQ(ui::ClassName(divider), "TToolButton");

    bar->SetButtonSize({76, 26});
    EXPECT_EQ(novo->size(), QSize(76, 26));
    QCoreApplication::processEvents();

    // Hidden buttons and dividers leave no gap.
    const int fcpAt = fcp->x();
    divider->setVisible(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(fcp->x(), fcpAt - 8);

    // "&" marks the accelerator: Alt+N clicks "&Novo".
    int clicks = 0;
    novo->OnClick = [&](QObject*) { ++clicks; };
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 1000));   // the button shows itself pressed first
}

}  // namespace
