#pragma once
// Typing on a list moves it to the first record, in the list's order, whose ordered column begins
// with the typed text. The database finds the place: the record's number is a count over the list's
// statement, so a list of a million rows is neither walked nor read to compare.
#include "forms/ListOrdering.h"

#include <functional>

namespace db {
class TQuery;
}
namespace ui {
class TDBGrid;
struct TColumn;
}  // namespace ui

namespace IncrementalSearch {

// The number of the first record of `list` (ordered as `ordering` says) whose value of the ordered
// field begins with `typed`, compared in upper case; 0 when no record does.
int FirstRecordBeginningWith(db::TQuery& list, const ListOrdering::Ordering& ordering, const QString& typed);

// Moves `list` to that record; beeps when none begins with the text.
void GoTo(db::TQuery& list, const ListOrdering::Ordering& ordering, const QString& typed);

// The grid's handler of typed text: moves its dataset to that record; beeps when none begins with
// the text. A list not ordered by one of the grid's columns is first ordered by the current column,
// as a click on its title would (`orderBy`).
void Search(ui::TDBGrid* grid, const QString& typed, const std::function<void(const ui::TColumn&)>& orderBy);

}  // namespace IncrementalSearch
