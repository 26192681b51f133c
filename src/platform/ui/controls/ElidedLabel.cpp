#include "ui/controls/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace ui {

namespace {
const QString kEllipsis = QStringLiteral("\u2026");
}

ElidedLabel::ElidedLabel(QWidget* parent, const QString& text) : QLabel(text, parent) {}

int ElidedLabel::textWidth() const { return contentsRect().width() - 2 * margin(); }

bool ElidedLabel::IsElided() const { return !wordWrap() && fontMetrics().horizontalAdvance(text()) > textWidth(); }

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    if (wordWrap()) return full;
    const QMargins frame = contentsMargins();
    const int ellipsis = fontMetrics().horizontalAdvance(kEllipsis) + frame.left() + frame.right() + 2 * margin();
    return {std::min(full.width(), ellipsis), full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    updateToolTip();
    if (!IsElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(), isEnabled(), shown,
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    if (toolTip() != shownToolTip_) ownToolTip_ = toolTip();
    shownToolTip_ = IsElided() ? text() : ownToolTip_;
    if (toolTip() != shownToolTip_) setToolTip(shownToolTip_);
}

}  // namespace ui
