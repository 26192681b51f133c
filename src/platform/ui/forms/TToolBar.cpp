#include "ui/forms/TToolBar.h"

#include <algorithm>
#include <QHBoxLayout>

namespace ui {

TToolBar::TToolBar(QWidget* parent, const QString& name) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    setObjectName(name);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
}

TToolButton* TToolBar::AddButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new TToolButton(this, name, TToolButton::tbsButton, caption, hint);
    fit(button);
    layout_->insertWidget(layout_->count() - 1, button);
    return button;
}

TSpeedButton* TToolBar::AddSpeedButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new TSpeedButton(this, name, caption, hint);
    fit(button);
    layout_->insertWidget(layout_->count() - 1, button);
    return button;
}

TToolButton* TToolBar::AddDivider(const QString& name)
{
    auto* divider = new TToolButton(this, name, TToolButton::tbsDivider);
    divider->setFixedHeight(buttonSize_.height());
    layout_->insertWidget(layout_->count() - 1, divider);
    return divider;
}

void TToolBar::SetButtonSize(const QSize& size)
{
    buttonSize_ = size;
    for (auto* button : findChildren<TSpeedButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* toolButton = qobject_cast<TToolButton*>(button);
        if (!toolButton || toolButton->ButtonStyle() == TToolButton::tbsButton) fit(button);
        else button->setFixedHeight(size.height());
    }
    setFixedHeight(size.height());
}

void TToolBar::fit(TSpeedButton* button)
{
    const int captionWidth = button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) + 12;
    button->setFixedSize(std::max(buttonSize_.width(), captionWidth), buttonSize_.height());
    setFixedHeight(buttonSize_.height());
}

}  // namespace ui
