/*
 * Cuts a label's text to the space it has and offers the full text as tooltip when something was
 * cut. Painting, the tooltip and IsElided() all go through shownLines(), so they agree on whether
 * the text fits. The tooltip is brought up to date on each resize and paint.
 */
#include "ui/controls/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace ui {

namespace {
const QString kEllipsis = QStringLiteral("\u2026");
}

ElidedLabel::ElidedLabel(QWidget* parent, const QString& text) : QLabel(text, parent) {}

QRect ElidedLabel::textArea() const { return contentsRect().adjusted(margin(), margin(), -margin(), -margin()); }

QStringList ElidedLabel::shownLines(bool* elided) const
{
    const QRect area = textArea();
    const QFontMetrics metrics = fontMetrics();
    if (!wordWrap()) {
        *elided = metrics.horizontalAdvance(text()) > area.width();
        return {*elided ? metrics.elidedText(text(), Qt::ElideRight, area.width()) : text()};
    }
    // Between words where it can, anywhere in a word wider than the label; the last line that fits
    // ends with the ellipsis when text is left over.
    const int room = std::max(1, area.height() / metrics.lineSpacing());
    // The room is counted in whole lines: an area 50 high with a line spacing of 16 holds 3. It is
    // at least 1, so a label lower than a line still shows one.
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    *elided = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        // With room for 3, the check applies when two lines are stored: if text remains after the
        // third, all of it from that line's start is elided into one line. A third line that ends
        // the text is added uncut.
        if (lines.size() + 1 == room && line.textStart() + line.textLength() < text().size()) {
            lines << metrics.elidedText(text().mid(line.textStart()), Qt::ElideRight, area.width());
            *elided = true;
            break;
        }
        // The space at a break belongs to the line before it and would shift centred or
        // right-aligned text.
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

bool ElidedLabel::IsElided() const
{
    bool elided = false;
    shownLines(&elided);
    return elided;
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    const QMargins frame = contentsMargins();
    const int ellipsis = fontMetrics().horizontalAdvance(kEllipsis) + frame.left() + frame.right() + 2 * margin();
    return {std::min(full.width(), ellipsis), wordWrap() ? fontMetrics().lineSpacing() : full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    // QLabel::setText() is not virtual, so a new text is noticed here, at the repaint it causes.
    updateToolTip();
    bool elided = false;
    const QStringList lines = shownLines(&elided);
    // Wrapped text is drawn below even when it fits, so its breaks are those shownLines() found.
    if (!elided && !wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = textArea();
    const int height = fontMetrics().lineSpacing();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const int block = height * int(lines.size());
    int top = area.top();
    // QRect::bottom() is top + height - 1, hence the 1 added.
    if (align & Qt::AlignBottom) top = area.bottom() + 1 - block;
    else if (align & Qt::AlignVCenter) top = area.top() + (area.height() - block) / 2;
    const int horizontal = int(align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    for (const QString& line : lines) {
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), height), horizontal, palette(), isEnabled(), line, foregroundRole());
        top += height;
    }
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    // A tooltip other than the one set last came from outside, so it is kept to return when the
    // text fits again.
    if (toolTip() != shownToolTip_) ownToolTip_ = toolTip();
    shownToolTip_ = IsElided() ? text() : ownToolTip_;
    if (toolTip() != shownToolTip_) setToolTip(shownToolTip_);
}

}  // namespace ui
