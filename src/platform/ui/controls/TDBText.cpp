/*
 * Shows the field's display text, refreshed by the link's OnDataChange; it sets no OnUpdateData.
 */
#include "ui/controls/TDBText.h"

namespace ui {

TDBText::TDBText(QWidget* parent, const QString& name) : ElidedLabel(parent), TDBControl(this)
{
    setObjectName(name);
    // Keeps a value that looks like markup from being rendered as rich text.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    link_.OnDataChange = [this] {
        db::TField* field = link_.Field();
        setText(field ? field->DisplayText() : QString());
    };
}

}  // namespace ui
