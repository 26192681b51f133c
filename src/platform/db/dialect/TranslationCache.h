#pragma once
// The translations a connection keeps, by statement text and numeric parameters: the most recently
// used ones only. A statement still running holds its own reference, so dropping an entry never
// pulls a translation away from it.
#include "../LruCache.h"
#include "Translator.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace db::dialect {

class TranslationCache {
public:
    // The cached translation, or what `translate()` (a std::unique_ptr<Translation>) makes, kept.
    template <typename Translate>
    std::shared_ptr<const Translation> get(const QString& oracleSql, const QSet<QString>& numericParams, Translate translate)
    {
        QString key = oracleSql;
        if (!numericParams.isEmpty()) {
            QStringList names = numericParams.values();
            names.sort();
            key += QChar(0) + names.join(QChar(0));
        }
        if (auto* cached = cache_.find(key)) return *cached;
        std::shared_ptr<const Translation> made = translate();
        return cache_.insert(key, std::move(made), [](auto&) { return true; });
    }
    size_t size() const { return cache_.size(); }

private:
    LruCache<std::shared_ptr<const Translation>> cache_{512};
};

}  // namespace db::dialect
