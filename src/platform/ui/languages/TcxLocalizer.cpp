/*
 * Reads a sectioned text file into a list of languages, each with a map from name to text, and
 * answers lookups from the chosen one, falling back to the caller's own text.
 */
#include "ui/languages/TcxLocalizer.h"

#include <QFile>
#include <QTextStream>

#include <stdexcept>

namespace ui {

TcxLocalizer::TcxLocalizer(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }

void TcxLocalizer::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo de tradução %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    // Cleared only after the file has opened, so a failed load leaves the former languages in use.
    languages_.clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            languages_.push_back({line.mid(1, line.size() - 2), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // The name is trimmed but the text keeps its leading spaces: "id = Sim" stores " Sim"
        // under "id". Lines before the first section are dropped.
        if (eq > 0 && !languages_.empty()) languages_.back().second[line.left(eq).trimmed()] = line.mid(eq + 1);
    }
    SetLanguageIndex(languageIndex_);
}

void TcxLocalizer::SetLanguageIndex(int index)
{
    // With three languages, 5 becomes 2. With none loaded the index becomes 0, so choose the
    // language after loading.
    languageIndex_ = languages_.empty() ? 0 : std::clamp(index, 0, int(languages_.size()) - 1);
}

QString TcxLocalizer::Text(const QString& id, const QString& builtIn) const
{
    if (!Active || languages_.empty()) return builtIn;
    const auto& texts = languages_[size_t(languageIndex_)].second;
    const auto it = texts.find(id);
    return it == texts.end() ? builtIn : it->second;
}

}  // namespace ui
