/*
 * Draws a tool button with its glyph and caption packed tightly, and measures them for the bar
 * that holds it. SetCaption and SetGlyph choose the button style by which of the two is present,
 * then emit contentChanged so that a bar can ask ContentSize again. paintEvent centres its drawing
 * by that same ContentSize, so the measure and the painting have to change together. A user's
 * click goes through Dispatch to Click, which calls OnClick.
 */
#include "ui/forms/TSpeedButton.h"

#include "ui/forms/TApplication.h"

#include <algorithm>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace ui {

namespace {
constexpr int kGlyph = 16;
// Room around the caption, and between the glyph, the caption and the button's edges.
constexpr int kCaptionMargin = 6;
constexpr int kGap = 1;
}  // namespace

TSpeedButton::TSpeedButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint)
    : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setIconSize(QSize(kGlyph, kGlyph));
    QFont f = font();
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    // The Disabled group is left as it was, so the navy does not hide that a button is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(p);
    connect(this, &QToolButton::clicked, this, [this] { Dispatch([this] { Click(); }); });
}

void TSpeedButton::SetCaption(const QString& caption)
{
    setText(caption);
    // Without a glyph the style is already text only, set by the constructor or by SetGlyph.
    if (!icon().isNull()) setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    emit contentChanged();
}

void TSpeedButton::SetGlyph(const QIcon& glyph)
{
    setIcon(glyph);
    if (glyph.isNull()) setToolButtonStyle(Qt::ToolButtonTextOnly);
    else setToolButtonStyle(text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    emit contentChanged();
}

QSize TSpeedButton::ContentSize() const
{
    // The raw text and the font are the key of the kept measure, so a change of either is noticed
    // here and needs no reset elsewhere.
    if (!caption_ || caption_->text != text() || caption_->font != font()) {
        // The accelerator mark takes no room on screen: "&Novo" is measured as "Novo".
        const QString caption = QString(text()).remove(QLatin1Char('&'));
        caption_ = CaptionMeasure{text(), font(),
                                  QSize(caption.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption) + 2 * kCaptionMargin,
                                        caption.isEmpty() ? 0 : fontMetrics().height())};
    }
    const QSize captionSize = caption_->size;
    const bool captionEmpty = captionSize.height() == 0;
    if (icon().isNull()) return captionSize;
    // The glyph takes 1 + 16 + 1 = 18 pixels; with a caption 13 high the whole is 18 + 13 + 1 =
    // 32, and at least 16 + 2 * 6 = 28 wide.
    const int glyphHeight = kGap + kGlyph + kGap;
    return {std::max(captionSize.width(), kGlyph + 2 * kCaptionMargin),
            glyphHeight + (captionEmpty ? 0 : captionSize.height() + kGap)};
}

void TSpeedButton::paintEvent(QPaintEvent* e)
{
    if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon) {
        QToolButton::paintEvent(e);
        return;
    }
    // The style's own layout of glyph over caption keeps margins a 16-pixel glyph and an 8-point
    // caption cannot share in a tool bar row: the frame is the style's, the contents are laid
    // out tight here.
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Emptied so that the style does not draw a second glyph and caption under the ones drawn
    // below.
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);

    const bool enabled = isEnabled();
    const bool sunken = isDown() || isChecked();
    const int shift = sunken ? 1 : 0;
    // ContentSize includes the gap above the glyph, so it is added back: a button 40 high with
    // contents of 32 puts the glyph at (40 - 32) / 2 + 1 = 5, or at 6 while pressed or checked.
    const int top = (height() - ContentSize().height()) / 2 + kGap + shift;
    const QPixmap glyph = icon().pixmap(QSize(kGlyph, kGlyph), devicePixelRatio(), enabled ? QIcon::Normal : QIcon::Disabled);
    p.drawPixmap((width() - kGlyph) / 2 + shift, top, glyph);
    const QRect captionRect(shift, top + kGlyph + kGap, width(), fontMetrics().height());
    int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;
    // The accelerator mark is still taken out of the text; this flag only drops the underline when
    // the style does not want it.
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) flags |= Qt::TextHideMnemonic;
    p.drawItemText(captionRect, flags, palette(), enabled, text(), QPalette::ButtonText);
}

void TSpeedButton::Click()
{
    if (OnClick) OnClick(this);
}

}  // namespace ui
