/*
 * Lets one class serve as button and divider: the style given at construction decides whether
 * painting goes to the speed button or draws a two-tone line.
 */
#include "ui/forms/TToolButton.h"

#include <QPainter>

namespace ui {

TToolButton::TToolButton(QWidget* parent, const QString& name, Style style, const QString& caption, const QString& hint)
    : TSpeedButton(parent, name, caption, hint), style_(style)
{
    if (style_ == tbsDivider) {
        // Disabled, so that a divider does not answer the mouse.
        setEnabled(false);
        setFixedWidth(8);
    }
}

void TToolButton::paintEvent(QPaintEvent* e)
{
    if (style_ == tbsButton) {
        TSpeedButton::paintEvent(e);
        return;
    }
    // An etched vertical line in the middle.
    QPainter p(this);
    // In a width of 8 the first line falls at x = 3 and the lighter one at 4.
    const int x = width() / 2 - 1;
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(x, 2, x, height() - 3);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(x + 1, 2, x + 1, height() - 3);
}

}  // namespace ui
