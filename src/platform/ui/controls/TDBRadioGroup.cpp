/*
 * Shows a fixed set of choices as radio buttons and maps the checked one to a text in the bound
 * field. Button ids are item indexes, which ties the button group to the captions and values.
 * Loading goes from the field's text to an index and checks that button; a click writes through
 * the link's WriteNow and then calls OnChange.
 */
#include "ui/controls/TDBRadioGroup.h"

#include "ui/forms/TApplication.h"

#include <algorithm>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace ui {

TDBRadioGroup::TDBRadioGroup(QWidget* parent, const QString& name, const QString& caption)
    : QGroupBox(caption, parent), TDBControl(this), buttons_(new QButtonGroup(this))
{
    setObjectName(name);
    new QGridLayout(this);
    link_.OnDataChange = [this] { load(); };
    link_.OnUpdateData = [this] { link_.Field()->SetAsString(valueOf(ItemIndex())); };
    // idClicked comes from clicks, not from setChecked, so loading a record neither writes the
    // field nor runs OnChange.
    connect(buttons_, &QButtonGroup::idClicked, this, [this] {
        Dispatch([this] { link_.WriteNow(); });
        Dispatch([this] {
            if (OnChange) OnChange(this);
        });
    });
}

void TDBRadioGroup::SetItems(const QStringList& captions, const QStringList& values, int columns)
{
    for (QAbstractButton* b : buttons_->buttons()) delete b;
    captions_ = captions;
    values_ = values;
    auto* grid = static_cast<QGridLayout*>(layout());
    // Rounds up and fills column by column: 5 items in 2 columns give 3 rows, and item 3 starts
    // the second column.
    const int perColumn = (int(captions.size()) + columns - 1) / std::max(columns, 1);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        buttons_->addButton(b, i);
        grid->addWidget(b, i % std::max(perColumn, 1), i / std::max(perColumn, 1));
    }
    // The new buttons start unchecked and without the read-only treatment, so both are applied
    // again.
    ApplyReadOnly();
    load();
}

void TDBRadioGroup::ApplyReadOnly()
{
    // The buttons, not the group: a screen may enable or disable the group meanwhile.
    for (QAbstractButton* b : buttons_->buttons()) IgnoreUser(b);
}

int TDBRadioGroup::ItemIndex() const
{
    return buttons_->checkedId();
}

void TDBRadioGroup::SetItemIndex(int index)
{
    // An exclusive group cannot be emptied by unchecking its button.
    buttons_->setExclusive(false);
    for (QAbstractButton* b : buttons_->buttons()) b->setChecked(buttons_->id(b) == index);
    buttons_->setExclusive(true);
}

QString TDBRadioGroup::valueOf(int index) const
{
    if (index < 0) return {};
    // An item beyond the end of the values stands for its own caption, so a values list may be
    // shorter than the captions.
    return index < values_.size() ? values_[index] : captions_.value(index);
}

void TDBRadioGroup::load()
{
    db::TField* field = link_.Field();
    int index = -1;
    // A null field selects nothing, even if an item's value is empty text.
    if (field && !field->IsNull()) {
        const QString value = field->AsString();
        for (int i = 0; i < captions_.size() && index < 0; ++i)
            if (valueOf(i) == value) index = i;
    }
    SetItemIndex(index);
}

}  // namespace ui
