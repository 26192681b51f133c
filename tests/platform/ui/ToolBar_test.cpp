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

// A glyph above the caption: both drawn whole, the row and the white strip as high as they need;
// a button without a caption shows the glyph alone.
TEST_F(ToolBar, AGlyphSitsAboveTheCaptionAndTheStripGrowsToHoldBoth)
{
    ui::TForm form(nullptr, "F_EntryGrid2");
    auto* panel = new ui::TToolBarPanel(&form);
    ui::TToolBar* bar = panel->ToolBar();
    ui::TToolButton* novo = bar->AddButton("B_Novo", "&Novo", "Cria um novo registro");
    ui::TToolButton* divider = bar->AddDivider("ToolButton5");
    ui::TToolButton* sair = bar->AddButton("B_Sair", "&Sair", "Fechar a tela");
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->addStretch();
    ui::TSpeedButton side(&form, "B_NovoIPI", "", "Inclui variação");
    side.setFixedSize(23, 22);
    form.resize(630, 341);

    QPixmap red(16, 16);
    red.fill(Qt::red);
    novo->SetGlyph(QIcon(red));
    sair->SetGlyph(QIcon(red));
    side.SetGlyph(QIcon(red));
    activate(&form);

    const int captionHeight = novo->fontMetrics().height();
    EXPECT_GE(novo->height(), 16 + captionHeight);
    EXPECT_EQ(novo->width(), 67);
    EXPECT_EQ(divider->height(), novo->height());
    EXPECT_EQ(bar->height(), novo->height());
    EXPECT_EQ(panel->height(), 5 + bar->height() + 3);
    EXPECT_EQ(side.toolButtonStyle(), Qt::ToolButtonIconOnly);

    // The glyph whole and centred at the top, the caption whole below it.
    const QImage image = novo->grab().toImage();
    QRect glyph;
    int captionBottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::red)) glyph |= QRect(x, y, 1, 1);
            else if (c.blue() > c.red() + 40 && c.blue() > c.green() + 40) captionBottom = y;   // navy caption
        }
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    EXPECT_LE(std::abs(glyph.center().x() - novo->width() / 2), 1);
    EXPECT_GT(captionBottom, glyph.bottom());
    EXPECT_LT(captionBottom, novo->height() - 1);

    // Without glyphs the strip is back to 37 pixels.
    novo->SetGlyph(QIcon());
    sair->SetGlyph(QIcon());
    EXPECT_EQ(novo->size(), QSize(67, 26));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->height() == 37; }, 1000)) << panel->height();
}

}  // namespace
