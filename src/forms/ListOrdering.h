#pragma once
// The ordering a list shows: what follows the ORDER BY marker line of its statement, as the title
// clicks and the filter write it (see ListQuery), and the arrow it puts on the ordered column's title.
#include <QString>
#include <QStringList>

#include <optional>

namespace ui {
class TDBGrid;
}

namespace ListOrdering {

struct Ordering {
    QString field;
    bool descending = false;
};

// The first item ordered after the ORDER BY marker line: a quoted name (inner quotes doubled) or a
// plain one, descending when DESC follows it. None without the marker or an ORDER BY after it.
std::optional<Ordering> Of(const QStringList& lines);

// Puts the arrow on the grid's column that its dataset's statement orders by; none otherwise.
void ShowOn(ui::TDBGrid* grid);

}  // namespace ListOrdering
