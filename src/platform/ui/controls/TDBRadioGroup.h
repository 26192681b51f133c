#pragma once
// A data-aware group of radio buttons in columns: item i stands for Values[i] in the field (its
// caption when no values are given). A choice by the user writes the field at once and then runs
// OnChange; loading a record selects the item of the field's value, or none.
#include "ui/controls/TDBControl.h"

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace ui {

class TDBRadioGroup : public QGroupBox, public TDBControl {
    Q_OBJECT
public:
    TDBRadioGroup(QWidget* parent, const QString& name, const QString& caption);

    void SetItems(const QStringList& captions, const QStringList& values, int columns);
    // -1 when no item is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);

    TNotifyEvent OnChange;

protected:
    void ApplyReadOnly() override;

private:
    void load();
    QString valueOf(int index) const;

    QButtonGroup* buttons_;
    QStringList captions_;
    QStringList values_;
};

}  // namespace ui
