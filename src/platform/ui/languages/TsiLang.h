#pragma once
// A form's translator: texts of its components and its own strings in each language, applied when
// it is made (create it last in the form's constructor) and whenever the dispatcher's language
// changes. An empty text leaves the component's text as it is.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace ui {

class TForm;
class TsiLangDispatcher;

class TsiLang : public QObject {
    Q_OBJECT
public:
    enum Property { Caption, Hint };
    struct Entry {
        QString component;   // the component's name; the form's own name for its caption
        Property property;
        QStringList texts;   // one per language, Portuguese first
    };
    struct String {
        QString id;          // "IDS_0"
        QStringList texts;
    };

    TsiLang(TForm* owner, const QString& name, TsiLangDispatcher* dispatcher, std::vector<Entry> entries,
            std::vector<String> strings = {});

    // A string in the active language; in Portuguese when that language has no text.
    QString GetText(const QString& id) const;
    int ActiveLanguage() const;

private:
    void apply(int language);

    TForm* form_;
    QPointer<TsiLangDispatcher> dispatcher_;
    std::vector<Entry> entries_;
    std::vector<String> strings_;
};

}  // namespace ui
