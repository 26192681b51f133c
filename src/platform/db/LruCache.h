#pragma once
// A map from statement text to what the connection keeps for it, bounded: past its capacity the
// least recently used entries go. Statement texts are made freely (filters, title clicks), so an
// unbounded cache would grow for as long as the program runs.
#include <QString>

#include <list>
#include <unordered_map>
#include <utility>

namespace db {

template <typename Value>
class LruCache {
public:
    explicit LruCache(size_t capacity) : capacity_(capacity) {}

    // The entry for `key`, now the most recently used; null when there is none.
    Value* find(const QString& key)
    {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    // Adds the entry as the most recently used, then drops the least recently used ones past the
    // capacity. `drop(value)` is asked for each: it releases the value and returns true, or returns
    // false to keep an entry that is still in use (the cache then stays over its capacity for now).
    template <typename Drop>
    Value& insert(const QString& key, Value value, Drop drop)
    {
        order_.emplace_front(key, std::move(value));
        index_[key] = order_.begin();
        auto it = order_.end();
        while (index_.size() > capacity_ && it != std::next(order_.begin())) {
            --it;
            if (!drop(it->second)) continue;
            index_.erase(it->first);
            it = order_.erase(it);
        }
        return order_.front().second;
    }

    template <typename Visit>
    void forEach(Visit visit)
    {
        for (auto& entry : order_) visit(entry.second);
    }

    size_t size() const { return index_.size(); }

private:
    using Entry = std::pair<QString, Value>;
    size_t capacity_;
    std::list<Entry> order_;   // most recently used first
    std::unordered_map<QString, typename std::list<Entry>::iterator> index_;
};

}  // namespace db
