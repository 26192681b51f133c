/*
 * Puts translated texts on the components of a form. The constructor ties apply to the
 * dispatcher's signal and runs it once; apply finds the component behind each key and passes the
 * text to the helper for captions, parts or hints. The form's own strings are not pushed anywhere:
 * GetText looks them up in the language active at the time of the call.
 */
#include "ui/languages/TsiLang.h"

#include "ui/controls/TDBRadioGroup.h"
#include "ui/forms/TForm.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace ui {

namespace {
// The order of the casts matters: forms, buttons, labels and group boxes are widgets too, so the
// plain QWidget case for tab pages must stay last.
void setCaption(QObject* component, const QString& text)
{
    if (auto* form = qobject_cast<TForm*>(component)) form->setWindowTitle(text);
    // A tool bar button grows with its caption.
    else if (auto* speedButton = qobject_cast<TSpeedButton*>(component)) speedButton->SetCaption(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(component)) button->setText(text);
    else if (auto* action = qobject_cast<QAction*>(component)) {
        if (!action->isSeparator()) action->setText(text);
    }
    else if (auto* label = qobject_cast<QLabel*>(component)) label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(component)) group->setTitle(text);
    else if (auto* widget = qobject_cast<QWidget*>(component)) {
        // A page of a page control carries its caption on the tab.
        auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
        // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
        // grandparent.
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs) tabs->setTabText(tabs->indexOf(widget), text);
    }
}

// "Grid.FIELD" and "RadioGroup.N": a part of a component.
void setPartCaption(QObject* component, const QString& part, const QString& text)
{
    if (auto* grid = qobject_cast<TDBGrid*>(component)) {
        grid->SetColumnTitle(part, text);
    } else if (auto* group = qobject_cast<TDBRadioGroup*>(component)) {
        // The group's radio buttons are its items, in order.
        bool isIndex = false;
        // toInt gives 0 for text that is no number, so without isIndex a mistyped part would
        // rename the first item.
        const int index = part.toInt(&isIndex);
        const QList<QRadioButton*> items = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        if (isIndex && index >= 0 && index < items.size()) items[index]->setText(text);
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

// The pointer becomes null when the dispatcher is destroyed, and the language is then Portuguese.
int TsiLang::ActiveLanguage() const
{
    return dispatcher_ ? dispatcher_->ActiveLanguage() : 1;
}

QString TsiLang::GetText(const QString& id) const
{
    for (const String& s : strings_) {
        if (s.id != id) continue;
        // Languages count from 1 and the list from 0, so Spanish, 2, reads entry 1. A list that is
        // too short gives an empty text, which falls back to entry 0.
        const QString text = s.texts.value(ActiveLanguage() - 1);
        return text.isEmpty() ? s.texts.value(0) : text;
    }
    return {};
}

void TsiLang::apply(int language)
{
    for (const Entry& e : entries_) {
        // Unlike GetText there is no fallback to Portuguese here: the component keeps the text it
        // is showing.
        const QString text = e.texts.value(language - 1);
        if (text.isEmpty()) continue;
        // "rgDifal.1" splits into the component "rgDifal" and the part "1". Only captions reach
        // parts; a hint under a dotted key is passed over.
        const qsizetype dot = e.component.indexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? e.component : e.component.left(dot);
        QObject* component = name == form_->objectName() ? form_ : form_->FindComponent(name);
        if (!component) continue;
        if (dot >= 0) {
            if (e.property == Caption) setPartCaption(component, e.component.mid(dot + 1), text);
        } else if (e.property == Caption) {
            setCaption(component, text);
        } else {
            setHint(component, text);
        }
    }
}

}  // namespace ui
