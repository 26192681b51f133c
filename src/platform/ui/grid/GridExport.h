#pragma once
// What a grid shows, written to a spreadsheet file: its visible columns in their order on the
// screen, under their titles, and every record of its dataset, not only those read so far.
//
// The grid's dataset is left as it is: one that holds no change of its own is read again, forward
// only, through its own statement and parameters, so that neither its current record nor the
// records it keeps change; one with changes not yet saved (marks, ticks) is read from its own
// records, as the grid shows them, without moving its current record.
#include <QString>

#include <functional>

namespace ui {

class TDBGrid;

// `advance` hears of every record written; when it answers false the export stops and no file is
// left. Returns false when stopped that way. Raises SheetError when the file cannot be written (no
// file left either) and the database's errors as they come.
bool ExportGrid(const TDBGrid& grid, const QString& path, const std::function<bool(int records)>& advance);

}  // namespace ui
