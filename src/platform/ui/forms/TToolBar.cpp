/*
 * Lays buttons in a row and keeps their sizes in step. Adding a button, setting the size and a
 * button's contentChanged all end in fitAll, which measures the whole row again because one taller
 * button raises the others too. The buttons are found as direct children of the bar, so no
 * separate list is kept.
 */
#include "ui/forms/TToolBar.h"

#include <algorithm>
#include <QHBoxLayout>

namespace ui {

TToolBar::TToolBar(QWidget* parent, const QString& name) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    setObjectName(name);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The stretch stays last and takes the spare width, which packs the buttons to the left; new
    // ones go in at count() - 1, just before it.
    layout_->addStretch(1);
    setFixedHeight(buttonSize_.height());
}

TToolButton* TToolBar::AddButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new TToolButton(this, name, TToolButton::tbsButton, caption, hint);
    add(button);
    return button;
}

TSpeedButton* TToolBar::AddSpeedButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new TSpeedButton(this, name, caption, hint);
    add(button);
    return button;
}

TToolButton* TToolBar::AddDivider(const QString& name)
{
    auto* divider = new TToolButton(this, name, TToolButton::tbsDivider);
    // Not connected to contentChanged as add does, since fitAll gives a divider its height only
    // and leaves its width alone.
    layout_->insertWidget(layout_->count() - 1, divider);
    fitAll();
    return divider;
}

void TToolBar::SetButtonSize(const QSize& size)
{
    buttonSize_ = size;
    fitAll();
}

void TToolBar::add(TSpeedButton* button)
{
    layout_->insertWidget(layout_->count() - 1, button);
    connect(button, &TSpeedButton::contentChanged, this, &TToolBar::fitAll);
    fitAll();
}

void TToolBar::fitAll()
{
    // Every button is at least the bar's size and as large as its glyph and caption need; the row
    // is as high as its highest button, and dividers run its full height.
    const QList<TSpeedButton*> buttons = findChildren<TSpeedButton*>(QString(), Qt::FindDirectChildrenOnly);
    int rowHeight = buttonSize_.height();
    for (TSpeedButton* button : buttons) {
        auto* toolButton = qobject_cast<TToolButton*>(button);
        if (toolButton && toolButton->ButtonStyle() == TToolButton::tbsDivider) continue;
        // With the bar at 67 × 26, contents of 80 × 32 make this button 80 wide and the whole row
        // 32 high.
        const QSize content = button->ContentSize();
        button->setFixedWidth(std::max(buttonSize_.width(), content.width()));
        rowHeight = std::max(rowHeight, content.height());
    }
    // A second pass, because the row's height is known only after the last button has been
    // measured.
    for (TSpeedButton* button : buttons) button->setFixedHeight(rowHeight);
    setFixedHeight(rowHeight);
}

}  // namespace ui
