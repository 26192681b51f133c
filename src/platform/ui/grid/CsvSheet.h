#pragma once
// Text separated by semicolons, as spreadsheets set to Brazilian Portuguese open it: UTF-8 with a
// byte order mark, lines ended by CR LF, a field holding a semicolon, a quote or a line break in
// quotes (its quotes doubled). Each value is written as the grid shows it.
#include "ui/grid/SheetFile.h"

#include <QSaveFile>

namespace ui {

class CsvSheet : public SheetFile {
public:
    CsvSheet(const QString& path, const std::vector<SheetColumn>& columns);

    void AddRow(const std::vector<QVariant>& values) override;
    void Finish() override;

private:
    void writeLine(const QStringList& fields);

    std::vector<SheetColumn> columns_;
    QSaveFile file_;   // written beside the path, put in its place by Finish
    QByteArray line_;
};

}  // namespace ui
