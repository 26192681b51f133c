// Labels that elide instead of widening their window: a long text neither grows the window nor
// leaves a letter cut; what does not fit ends with an ellipsis and the tooltip tells the whole text.
#include "UiFixture.h"

#include "ui/controls/ElidedLabel.h"

#include <QVBoxLayout>

namespace {

using ElidedLabelTest = UiTest;

TEST_F(ElidedLabelTest, ALongTextEllipsesInsteadOfWideningTheWindowAndTellsItAllAsTooltip)
{
    const QString longo = QStringLiteral("Partes,peças,ferramentais,componentes,insumos,fluidos hidráulicos,tintas,anticorrosivos,lubrificantes");
    const struct {
        const char* name;
        bool wrap;
        QString text;
        bool elided;
    } cases[] = {
        {"short, one line", false, QStringLiteral("Café"), false},
        {"long, one line", false, longo, true},
        {"short, wrapping", true, QStringLiteral("Café"), false},
        {"long words, wrapping in two lines", true, longo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* label = new ui::ElidedLabel(&window, c.text);
        label->setWordWrap(c.wrap);
        label->setToolTip(QStringLiteral("Dica"));
        (new QVBoxLayout(&window))->addWidget(label);
        window.resize(200, 2 * label->fontMetrics().lineSpacing() + 20);
        window.show();
        const QSize before = window.size();
        QCoreApplication::processEvents();
        window.grab();
        EXPECT_EQ(window.size(), before);
        EXPECT_LT(label->minimumSizeHint().width(), 40);
        EXPECT_EQ(label->IsElided(), c.elided);
        EXPECT_EQ(label->toolTip(), c.elided ? c.text : QStringLiteral("Dica"));
        label->setText(QStringLiteral("Café"));   // a later short text gives the label's own tooltip back
        window.grab();
        EXPECT_EQ(label->toolTip(), QStringLiteral("Dica"));
    }
}

}  // namespace
