#pragma once
// A label that shows its field's display text. Its width comes from its place in the window, never
// from the text: a long value ends with an ellipsis (in full as the tooltip) and nothing around it moves.
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/TDBControl.h"

namespace ui {

class TDBText : public ElidedLabel, public TDBControl {
    Q_OBJECT
public:
    TDBText(QWidget* parent, const QString& name);
};

}  // namespace ui
