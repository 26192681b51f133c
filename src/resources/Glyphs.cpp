#include "resources/Glyphs.h"

#include "ui/forms/TForm.h"
#include "ui/forms/TSpeedButton.h"

#include <QHash>
#include <QIcon>

namespace Glyphs {

namespace {

// Button name -> icon resource.
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> glyphs{};
    return glyphs;
}

}  // namespace

void Apply(QObject* form)
{
    auto* owner = qobject_cast<ui::TForm*>(form);
    if (!owner) return;
    for (QObject* component : owner->Components()) {
        auto* button = qobject_cast<ui::TSpeedButton*>(component);
        if (!button) continue;
        const auto found = table().constFind(button->objectName());
        if (found == table().constEnd()) continue;
        button->setIcon(QIcon(*found));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
}

}  // namespace Glyphs
