#pragma once
// A label that shows its field's display text.
#include "ui/controls/TDBControl.h"

#include <QLabel>

namespace ui {

class TDBText : public QLabel, public TDBControl {
    Q_OBJECT
public:
    TDBText(QWidget* parent, const QString& name);
};

}  // namespace ui
