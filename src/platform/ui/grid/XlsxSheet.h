#pragma once
// A workbook of one sheet written through libxlsxwriter in its constant-memory mode (each row goes
// to disk as soon as the next begins): numbers as numbers in the grid's decimals, dates as dates,
// every other value as text, so that a code keeps its leading zeros. The workbook is made in a
// temporary file beside the path and takes its place when finished.
#include "ui/grid/SheetFile.h"

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace ui {

class XlsxSheet : public SheetFile {
public:
    XlsxSheet(const QString& path, const std::vector<SheetColumn>& columns);

    void AddRow(const std::vector<QVariant>& values) override;
    void Finish() override;

private:
    void check(int error);

    QString path_;
    std::vector<SheetColumn> columns_;
    // The workbook until it is finished; an unfinished one leaves nothing at either name.
    struct TemporaryName {
        QString path;
        ~TemporaryName();
    } temporary_;
    struct FreeBook {
        void operator()(lxw_workbook* book) const;
    };
    std::unique_ptr<lxw_workbook, FreeBook> book_;
    lxw_worksheet* sheet_ = nullptr;
    std::vector<lxw_format*> numberFormats_;   // per column; null: as the number is
    lxw_format* date_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    unsigned row_ = 0;
};

}  // namespace ui
