#pragma once
// A list of text lines that says when it changes (a query's SQL is held this way).
#include <QString>
#include <QStringList>

#include <functional>

namespace db {

class TStrings {
public:
    int Count() const { return int(lines_.size()); }
    const QString& operator[](int i) const { return lines_.at(i); }
    const QStringList& Lines() const { return lines_; }
    // Lines joined by CR LF, each ended by one.
    QString Text() const;
    void SetText(const QString& text);   // split at CR LF, LF or CR
    void SetLines(const QStringList& lines) { lines_ = lines; changed(); }
    void Add(const QString& line) { lines_.append(line); changed(); }
    void Insert(int i, const QString& line) { lines_.insert(i, line); changed(); }
    void Delete(int i) { lines_.removeAt(i); changed(); }
    void Clear() { lines_.clear(); changed(); }
    // Comma text: items separated by commas; an item with a blank, comma or quote is double-quoted.
    QString CommaText() const;
    void SetCommaText(const QString& text);
    // Value of the first "name=value" line with that name (names without case), or empty text.
    QString Values(const QString& name) const;

    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }
    QStringList lines_;
};

}  // namespace db
