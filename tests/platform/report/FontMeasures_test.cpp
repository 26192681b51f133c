// The shortcut a text printable takes before eliding: a text it says fits must be one that eliding
// would have left whole, on the PDF device and on a screen's, for every font a listing uses.
#include "report/FontMeasures.h"

#include "ui/forms/TApplication.h"

#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QFont Fonte(int pixels, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

TEST(FontMeasures, ATextSaidToFitIsOneThatElidingLeavesWhole)
{
    ui::Application();
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("medidas.pdf")));
    QImage screen(10, 10, QImage::Format_RGB32);
    // Kerning pairs, ligatures, wide and narrow letters, accents, digits, and what is never judged
    // (a tab, a line break, the length-variant separator, letters past Latin-1).
    const QStringList texts{QStringLiteral("AVAWAYToTaVaWaYaLTLVLY"), QStringLiteral("office affluent fjord"),
                            QStringLiteral("WWWWWWWWMMMMMM"),         QStringLiteral("iiiiiiiillllll...."),
                            QStringLiteral("Açúcar, pêssego, coração"), QStringLiteral("0302.72.10"),
                            QStringLiteral("1.234.567,89"),           QStringLiteral("  espaços  "),
                            QStringLiteral("a\tb"),                   QStringLiteral("linha\nnova"),
                            QStringLiteral("curto\u009clongo demais"), QStringLiteral("Ωmega €"),
                            QStringLiteral("x"),                      QString()};
    for (QPaintDevice* device : std::initializer_list<QPaintDevice*>{&pdf, &screen})
        for (const QFont& font : {Fonte(11), Fonte(11, true), Fonte(19), Fonte(13, false, true)}) {
            const report::FontMeasures measures(font, device);
            const QFontMetricsF& metrics = measures.Metrics();
            for (const QString& text : texts) {
                const qreal shaped = metrics.horizontalAdvance(text);
                for (qreal width = shaped - 3; width <= shaped * 1.2 + 20; width += 0.25) {
                    if (!measures.SurelyFits(text, width)) continue;
                    ASSERT_EQ(metrics.elidedText(text, Qt::ElideRight, width), text)
                        << text.toStdString() << " in " << width << " at " << font.pixelSize() << " px, " << device->logicalDpiY()
                        << " dpi";
                }
            }
        }
}

TEST(FontMeasures, APlainTextWithRoomToSpareIsToldToFitWithoutShaping)
{
    ui::Application();
    QImage screen(10, 10, QImage::Format_RGB32);
    const report::FontMeasures measures(Fonte(11), &screen);
    const struct {
        QString text;
        qreal width;
        bool fits;
    } cases[]{
        {QStringLiteral("0302.72.10"), 100, true},
        {QStringLiteral("Peixes frescos ou refrigerados"), 300, true},
        {QString(), 0, true},
        {QStringLiteral("Peixes frescos ou refrigerados"), 60, false},
        {QStringLiteral("a\tb"), 300, false},
        {QStringLiteral("Ωmega"), 300, false},
    };
    for (const auto& c : cases) EXPECT_EQ(measures.SurelyFits(c.text, c.width), c.fits) << c.text.toStdString();
}

}  // namespace
