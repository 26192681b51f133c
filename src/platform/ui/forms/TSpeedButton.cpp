#include "ui/forms/TSpeedButton.h"

#include "ui/forms/TApplication.h"

namespace ui {

TSpeedButton::TSpeedButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint)
    : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(p);
    connect(this, &QToolButton::clicked, this, [this] { Dispatch([this] { Click(); }); });
}

void TSpeedButton::Click()
{
    if (OnClick) OnClick(this);
}

}  // namespace ui
