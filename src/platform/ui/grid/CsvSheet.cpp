/*
 * Writes a sheet line by line to a file that takes its place at the path only when Finish commits
 * it. The constructor opens it and writes the titles, AddRow turns values into text, and writeLine
 * quotes, joins and writes the fields. Failures come out as SheetError, and a sheet destroyed
 * before Finish leaves what stood at the path as it was.
 */
#include "ui/grid/CsvSheet.h"

#include "db/TField.h"

namespace ui {

namespace {
void appendField(QByteArray& line, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Looking at single bytes is enough: in UTF-8 these ASCII characters do not occur inside a
    // longer sequence.
    if (!bytes.contains(';') && !bytes.contains('"') && !bytes.contains('\n') && !bytes.contains('\r')) {
        line += bytes;
        return;
    }
    // For example, 5" x 7" is written as "5"" x 7""".
    line += '"';
    for (char c : bytes) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}
}  // namespace

CsvSheet::CsvSheet(const QString& path, const std::vector<SheetColumn>& columns) : columns_(columns), file_(path)
{
    if (!file_.open(QIODevice::WriteOnly)) throw SheetError::CannotCreate(path, file_.errorString());
    // Left in the buffer, so the first writeLine sends it out ahead of the titles.
    line_ = QByteArrayLiteral("\xEF\xBB\xBF");
    QStringList titles;
    for (const SheetColumn& c : columns_) titles << c.Title;
    writeLine(titles);
}

void CsvSheet::AddRow(const std::vector<QVariant>& values)
{
    QStringList fields;
    // values must hold an entry for each column, in the same order.
    for (size_t i = 0; i < columns_.size(); ++i) {
        const QVariant& value = values[i];
        const SheetColumn& column = columns_[i];
        if (!value.isValid() || value.isNull()) fields << QString();
        else if (column.Type == SheetColumn::Kind::Number && !column.DisplayFormat.isEmpty())
            fields << db::formatFloat(column.DisplayFormat, value.toDouble());
        else fields << db::variantToText(value);
    }
    writeLine(fields);
}

void CsvSheet::writeLine(const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line_ += ';';
        appendField(line_, fields[i]);
    }
    line_ += "\r\n";
    if (file_.write(line_) != line_.size()) throw SheetError::CannotWrite(file_.fileName(), file_.errorString());
    line_.clear();
}

void CsvSheet::Finish()
{
    if (!file_.commit()) throw SheetError::CannotWrite(file_.fileName(), file_.errorString());
}

}  // namespace ui
