#pragma once
// What a user made of a list, kept between sessions: the window's size and the grid's column widths
// and order. One settings file per user under the user's configuration folder, a group per form;
// nothing of it goes to the database.
#include <QString>
#include <QStringList>

class QWidget;
namespace ui {
class TDBGrid;
}

namespace ListSettings {

// "<config folder>/classificacao_fiscal/<USER>.ini"; the session user's name is kept to letters,
// digits, '.', '-' and '_' (anything else becomes '_'), so it cannot name a file elsewhere.
QString FilePath(const QString& user);

// The group of a form that shows many sets of columns (a lookup dialog): the form's name and a
// digest of the fields, so that each set keeps its own layout whatever its field names hold.
QString GroupFor(const QString& form, const QStringList& fields);

// Applies what was kept for the form `window` (by its object name, or under `group`): the window's
// size when one was kept; the grid's widths and order replace what it holds, so that nothing kept
// puts its columns back as designed.
void Restore(QWidget* window, ui::TDBGrid* grid, const QString& user);
void Restore(QWidget* window, ui::TDBGrid* grid, const QString& user, const QString& group);
// Keeps the window's size, the column order and the widths the user gave.
void Save(const QWidget* window, const ui::TDBGrid* grid, const QString& user);
void Save(const QWidget* window, const ui::TDBGrid* grid, const QString& user, const QString& group);

}  // namespace ListSettings
