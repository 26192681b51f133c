/*
 * Copies a grid's visible columns and its dataset's records into a sheet, one row at a time. The
 * columns are settled first, since the sheet's layout and the field lookups both come from them.
 * Records then come from the dataset's own rows when it is being edited or has pending updates,
 * otherwise from a second query with the same statement. Both loops report to `advance`, and only
 * a run to the end reaches Finish.
 */
#include "ui/grid/GridExport.h"

#include "ui/grid/CsvSheet.h"
#include "ui/grid/TDBGrid.h"
#include "ui/grid/XlsxSheet.h"

#include "db/TQuery.h"

#include <QFileInfo>
#include <QHeaderView>

#include <memory>

namespace ui {

namespace {

// The two lists run in parallel: entry i of each belongs to the i-th column of the file.
struct Shown {
    std::vector<SheetColumn> columns;
    QStringList fields;   // per column
};

Shown shownColumns(const TDBGrid& grid, db::TQuery& data)
{
    Shown shown;
    const QHeaderView* titles = grid.horizontalHeader();
    // Walks places on the screen, not column numbers: with the third column dragged to the front,
    // place 0 gives column 2.
    for (int place = 0; place < titles->count(); ++place) {
        const int column = titles->logicalIndex(place);
        if (column < 0 || column >= int(grid.Columns().size()) || grid.isColumnHidden(column)) continue;
        SheetColumn sheet;
        sheet.Title = grid.model()->headerData(column, Qt::Horizontal).toString();
        sheet.Width = grid.columnWidth(column);
        const QString& name = grid.Columns()[size_t(column)].FieldName;
        if (const db::TField* field = data.FindField(name)) {
            switch (field->DataType()) {
            case db::TFieldType::Float:
            case db::TFieldType::Integer: sheet.Type = SheetColumn::Kind::Number; break;
            case db::TFieldType::DateTime: sheet.Type = SheetColumn::Kind::Date; break;
            default: break;
            }
            sheet.DisplayFormat = field->DisplayFormat();
            sheet.Decimals = field->DisplayDecimals();
        }
        shown.columns.push_back(sheet);
        shown.fields << name;
    }
    return shown;
}

// The file's name chooses its format: XLSX for .xlsx, text separated by semicolons otherwise (.csv).
std::unique_ptr<SheetFile> sheetFor(const QString& path, const std::vector<SheetColumn>& columns)
{
    // Only the last suffix counts: "a.XLSX" becomes a workbook, "a.xlsx.txt" goes to CSV.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return std::make_unique<XlsxSheet>(path, columns);
    return std::make_unique<CsvSheet>(path, columns);
}

// The field of each column in `data`; -1 where it has none (the column stays empty).
std::vector<int> fieldIndexes(db::TQuery& data, const QStringList& names)
{
    std::vector<int> indexes;
    for (const QString& name : names) {
        const db::TField* field = data.FindField(name);
        indexes.push_back(field ? field->Index() : -1);
    }
    return indexes;
}

}  // namespace

bool ExportGrid(const TDBGrid& grid, const QString& path, const std::function<bool(int records)>& advance)
{
    db::TQuery* data = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    if (!data || !data->Active()) return false;
    const Shown shown = shownColumns(grid, *data);
    std::unique_ptr<SheetFile> sheet = sheetFor(path, shown.columns);
    // One buffer serves every row, so a column without a field has to be given a null each time.
    std::vector<QVariant> values(shown.columns.size());
    int records = 0;

    if (data->State() != db::TDataSetState::Browse || data->UpdatesPending()) {
        const std::vector<int> fields = fieldIndexes(*data, shown.fields);
        // FetchMore is asked only once the loaded rows run out: with 50 loaded, row 50 triggers
        // it, and its false ends the export.
        for (int row = 0; row < data->LoadedCount() || data->FetchMore(); ++row) {
            for (size_t i = 0; i < fields.size(); ++i) values[i] = fields[i] < 0 ? QVariant() : data->valueAt(row, fields[i]);
            sheet->AddRow(values);
            if (!advance(++records)) return false;
        }
    } else {
        db::TQuery reading(nullptr, QStringLiteral("Q_Exportacao"));
        reading.DatabaseName = data->DatabaseName;
        reading.ReadOnlyScope = data->ReadOnlyScope;
        reading.SQL().SetLines(data->SQL().Lines());
        // Copied by position, so the statement has to be set first for the two lists to match.
        for (int i = 0; i < data->Params().Count(); ++i) reading.Params().Items(i) = data->Params().Items(i);
        reading.Unidirectional = true;
        reading.Open();
        // Indexes belong to the query being read, so they are looked up again in `reading` once it
        // is open.
        const std::vector<int> fields = fieldIndexes(reading, shown.fields);
        for (; !reading.Eof(); reading.Next()) {
            for (size_t i = 0; i < fields.size(); ++i) values[i] = fields[i] < 0 ? QVariant() : reading.value(fields[i]);
            sheet->AddRow(values);
            if (!advance(++records)) return false;
        }
    }
    sheet->Finish();
    return true;
}

}  // namespace ui
