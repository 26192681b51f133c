#include "ui/languages/TsiLang.h"

#include "ui/forms/TForm.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

namespace ui {

namespace {
void setCaption(QObject* component, const QString& text)
{
    if (auto* form = qobject_cast<TForm*>(component)) form->setWindowTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(component)) button->setText(text);
    else if (auto* action = qobject_cast<QAction*>(component)) action->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(component)) label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(component)) group->setTitle(text);
    else if (auto* widget = qobject_cast<QWidget*>(component)) {
        // A page of a page control carries its caption on the tab.
        auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs) tabs->setTabText(tabs->indexOf(widget), text);
    }
}

void setHint(QObject* component, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(component)) action->setToolTip(text);
    else if (auto* widget = qobject_cast<QWidget*>(component)) widget->setToolTip(text);
}
}  // namespace

TsiLang::TsiLang(TForm* owner, const QString& name, TsiLangDispatcher* dispatcher, std::vector<Entry> entries,
                 std::vector<String> strings)
    : QObject(owner), form_(owner), dispatcher_(dispatcher), entries_(std::move(entries)), strings_(std::move(strings))
{
    setObjectName(name);
    if (dispatcher_) connect(dispatcher_, &TsiLangDispatcher::languageChanged, this, &TsiLang::apply);
    apply(ActiveLanguage());
}

int TsiLang::ActiveLanguage() const
{
    return dispatcher_ ? dispatcher_->ActiveLanguage() : 1;
}

QString TsiLang::GetText(const QString& id) const
{
    for (const String& s : strings_) {
        if (s.id != id) continue;
        const QString text = s.texts.value(ActiveLanguage() - 1);
        return text.isEmpty() ? s.texts.value(0) : text;
    }
    return {};
}

void TsiLang::apply(int language)
{
    for (const Entry& e : entries_) {
        const QString text = e.texts.value(language - 1);
        if (text.isEmpty()) continue;
        QObject* component = e.component == form_->objectName() ? form_ : form_->FindComponent(e.component);
        if (!component) continue;
        if (e.property == Caption) setCaption(component, text);
        else setHint(component, text);
    }
}

}  // namespace ui
