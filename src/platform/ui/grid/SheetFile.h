#pragma once
// A spreadsheet file written row after row (XlsxSheet, CsvSheet): a row of titles, then one row
// per record. Nothing reaches the chosen path before Finish; a file dropped unfinished (a cancel, an error) leaves
// nothing behind, and a file already at that path stays as it was.
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <vector>

namespace ui {

struct SheetColumn {
    enum class Kind { Text, Number, Date };
    QString Title;
    Kind Type = Kind::Text;
    // A number's display format as the grid applies it ("##0.00"), and the decimals it shows.
    QString DisplayFormat;
    std::optional<int> Decimals;
    int Width = 64;   // on the screen, in pixels
};

// What went wrong writing the file, in the screens' language.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
    // The file could not be made at `path` (or beside it), or not written; `detail` says why.
    static SheetError CannotCreate(const QString& path, const QString& detail);
    static SheetError CannotWrite(const QString& path, const QString& detail);
    const QString& Reason() const { return reason_; }

private:
    QString reason_;
};

class SheetFile {
public:
    virtual ~SheetFile() = default;

    // One value per column; a Null leaves the cell empty. Raises SheetError.
    virtual void AddRow(const std::vector<QVariant>& values) = 0;
    // Puts the file at its path. Raises SheetError.
    virtual void Finish() = 0;
};

}  // namespace ui
