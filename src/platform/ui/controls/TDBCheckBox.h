#pragma once
// A data-aware check box: the field holds ValueChecked ("1") or ValueUnchecked ("0"). A click by
// the user writes the field at once and then runs OnClick.
#include "ui/controls/TDBControl.h"

#include <QCheckBox>

namespace ui {

class TDBCheckBox : public QCheckBox, public TDBControl {
    Q_OBJECT
public:
    TDBCheckBox(QWidget* parent, const QString& name, const QString& caption);

    QString ValueChecked = QStringLiteral("1");
    QString ValueUnchecked = QStringLiteral("0");

    TNotifyEvent OnClick;

protected:
    void ApplyReadOnly() override { IgnoreUser(this); }
};

}  // namespace ui
