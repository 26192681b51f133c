#pragma once
// A button of a tool bar, or a divider between groups of buttons.
#include "ui/forms/TSpeedButton.h"

namespace ui {

class TToolButton : public TSpeedButton {
    Q_OBJECT
public:
    enum Style { tbsButton, tbsDivider };
    TToolButton(QWidget* parent, const QString& name, Style style, const QString& caption = {}, const QString& hint = {});

    Style ButtonStyle() const { return style_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Style style_;
};

}  // namespace ui
