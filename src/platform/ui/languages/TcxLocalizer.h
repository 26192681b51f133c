#pragma once
// The grid suite's translation: a file of sections, one per language, each holding the suite's own
// texts (menus, filter words, messages) by name. When active, those texts come from the chosen
// language of the file instead of the built-in ones.
#include <QObject>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace ui {

class TcxLocalizer : public QObject {
    Q_OBJECT
public:
    TcxLocalizer(QObject* owner, const QString& name);

    // Reads the file; raises std::runtime_error when it cannot be read.
    void LoadFromFile(const QString& path);
    int LanguageCount() const { return int(languages_.size()); }
    QString LanguageName(int index) const { return languages_.at(size_t(index)).first; }
    // Counted from 0; an index past the last language selects the last one.
    void SetLanguageIndex(int index);
    int LanguageIndex() const { return languageIndex_; }
    bool Active = false;

    // The text of `id` in the chosen language when active and present, else `builtIn`.
    QString Text(const QString& id, const QString& builtIn) const;

private:
    std::vector<std::pair<QString, std::map<QString, QString>>> languages_;
    int languageIndex_ = 0;
};

}  // namespace ui
