#pragma once
// The translations a connection keeps, by statement text and numeric parameters: the most recently
// used ones only. A statement still running holds its own reference, so dropping an entry never
// pulls a translation away from it. A text that carries a password (SET ROLE) is translated for its
// run only, never kept.
#include "../LruCache.h"
#include "Secrets.h"
#include "Translator.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace db::dialect {

class TranslationCache {
public:
    // The cached translation, or what `translate()` (a std::unique_ptr<Translation>) makes, kept
    // unless the text carries a password. Such a text is never in the cache, so a text found there is
    // not tokenized again to look for one (statements written row by row come here for every row).
    template <typename Translate>
    std::shared_ptr<const Translation> get(const QString& oracleSql, const QSet<QString>& numericParams, Translate translate)
    {
        QString key = oracleSql;
        if (numericParams.size() == 1) {
            key += QChar(0) + *numericParams.cbegin();   // the usual case, without a list to sort
        } else if (!numericParams.isEmpty()) {
            QStringList names = numericParams.values();
            names.sort();
            key += QChar(0) + names.join(QChar(0));
        }
        if (auto* cached = cache_.find(key)) return *cached;
        std::shared_ptr<const Translation> made = translate();
        if (carriesSecret(oracleSql)) return made;
        return cache_.insert(key, std::move(made), [](auto&) { return true; });
    }
    size_t size() const { return cache_.size(); }

private:
    LruCache<std::shared_ptr<const Translation>> cache_{512};
};

}  // namespace db::dialect
