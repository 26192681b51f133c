/*
 * Loads the field into the check mark and writes the mark back after a click.
 */
#include "ui/controls/TDBCheckBox.h"

#include "ui/forms/TApplication.h"

namespace ui {

TDBCheckBox::TDBCheckBox(QWidget* parent, const QString& name, const QString& caption) : QCheckBox(caption, parent), TDBControl(this)
{
    setObjectName(name);
    link_.OnDataChange = [this] {
        db::TField* field = link_.Field();
        setChecked(field && field->AsString() == ValueChecked);
    };
    link_.OnUpdateData = [this] { link_.Field()->SetAsString(isChecked() ? ValueChecked : ValueUnchecked); };
    // setChecked() does not emit clicked, so loading a record neither writes the field nor runs
    // OnClick.
    connect(this, &QCheckBox::clicked, this, [this] {
        Dispatch([this] { link_.WriteNow(); });
        Dispatch([this] {
            if (OnClick) OnClick(this);
        });
    });
}

}  // namespace ui
