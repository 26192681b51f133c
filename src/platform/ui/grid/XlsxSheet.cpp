#include "ui/grid/XlsxSheet.h"

#include "db/TField.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ui {

namespace {

// The number format of the grid's decimals, grouped in thousands when its display format is.
QByteArray numberFormat(const SheetColumn& column)
{
    QByteArray format = column.DisplayFormat.contains(QLatin1Char(',')) ? "#,##0" : "0";
    if (*column.Decimals > 0) format += '.' + QByteArray(*column.Decimals, '0');
    return format;
}

lxw_datetime excelDateTime(const QDateTime& at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

}  // namespace

XlsxSheet::XlsxSheet(const QString& path, const std::vector<SheetColumn>& columns)
    : path_(path), columns_(columns)
{
    // A free name beside the path, which also proves the folder takes files; the library creates
    // the file anew when the workbook is closed, with the permissions any new file gets.
    {
        QTemporaryFile name(QFileInfo(path).absoluteDir().filePath(QLatin1Char('.') + QFileInfo(path).fileName() + QStringLiteral(".XXXXXX")));
        if (!name.open()) throw SheetError::CannotCreate(path, name.errorString());
        temporary_.path = name.fileName();
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book_.reset(workbook_new_opt(QFile::encodeName(temporary_.path).constData(), &options));
    if (book_) sheet_ = workbook_add_worksheet(book_.get(), nullptr);
    if (!sheet_) throw SheetError::CannotCreate(path, QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));

    date_ = workbook_add_format(book_.get());
    format_set_num_format(date_, "dd/mm/yyyy");
    dateTime_ = workbook_add_format(book_.get());
    format_set_num_format(dateTime_, "dd/mm/yyyy hh:mm:ss");
    lxw_format* title = workbook_add_format(book_.get());
    format_set_bold(title);
    for (size_t i = 0; i < columns_.size(); ++i) {
        const SheetColumn& column = columns_[i];
        lxw_format* number = nullptr;
        if (column.Type == SheetColumn::Kind::Number && column.Decimals) {
            number = workbook_add_format(book_.get());
            format_set_num_format(number, numberFormat(column).constData());
        }
        numberFormats_.push_back(number);
        // A character of the sheet's font is about seven of the screen's pixels.
        check(worksheet_set_column(sheet_, lxw_col_t(i), lxw_col_t(i), std::max(column.Width, 40) / 7.0, nullptr));
        check(worksheet_write_string(sheet_, 0, lxw_col_t(i), column.Title.toUtf8().constData(), title));
    }
}

XlsxSheet::TemporaryName::~TemporaryName()
{
    if (!path.isEmpty()) QFile::remove(path);
}

// Unfinished, the workbook's memory and the library's own temporary files go, and no file is written.
void XlsxSheet::FreeBook::operator()(lxw_workbook* book) const { lxw_workbook_free(book); }

void XlsxSheet::check(int error)
{
    if (error != LXW_NO_ERROR) throw SheetError::CannotWrite(path_, QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

void XlsxSheet::AddRow(const std::vector<QVariant>& values)
{
    ++row_;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const QVariant& value = values[i];
        if (!value.isValid() || value.isNull()) continue;
        const lxw_col_t col = lxw_col_t(i);
        switch (columns_[i].Type) {
        case SheetColumn::Kind::Number: {
            bool number = false;
            const double d = value.toDouble(&number);
            if (number) {
                check(worksheet_write_number(sheet_, row_, col, d, numberFormats_[i]));
                continue;
            }
            break;
        }
        case SheetColumn::Kind::Date: {
            const QDateTime at = value.toDateTime();
            if (at.isValid()) {
                lxw_datetime when = excelDateTime(at);
                check(worksheet_write_datetime(sheet_, row_, col, &when, at.time() == QTime(0, 0) ? date_ : dateTime_));
                continue;
            }
            break;
        }
        case SheetColumn::Kind::Text: break;
        }
        check(worksheet_write_string(sheet_, row_, col, db::variantToText(value).toUtf8().constData(), nullptr));
    }
}

void XlsxSheet::Finish()
{
    const lxw_error closed = workbook_close(book_.release());   // closing frees it, whatever the outcome
    if (closed != LXW_NO_ERROR) throw SheetError::CannotWrite(path_, QString::fromUtf8(lxw_strerror(closed)));
    // Takes the place of a file of that name at once, or not at all.
    if (std::rename(QFile::encodeName(temporary_.path).constData(), QFile::encodeName(path_).constData()) != 0)
        throw SheetError::CannotWrite(path_, QString::fromLocal8Bit(std::strerror(errno)));
    temporary_.path.clear();
}

}  // namespace ui
