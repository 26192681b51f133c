#pragma once
// What a user made of a list, kept between sessions: the window's size and the grid's column widths
// and order. One settings file per user under the user's configuration folder, a group per form;
// nothing of it goes to the database.
#include <QString>

class QWidget;
namespace ui {
class TDBGrid;
}

namespace ListSettings {

// "<config folder>/classificacao_fiscal/<USER>.ini"; the session user's name is kept to letters,
// digits, '.', '-' and '_' (anything else becomes '_'), so it cannot name a file elsewhere.
QString FilePath(const QString& user);

// Applies what was kept for the form `window` (by its object name); nothing kept leaves it as it is.
void Restore(QWidget* window, ui::TDBGrid* grid, const QString& user);
void Save(const QWidget* window, const ui::TDBGrid* grid, const QString& user);

}  // namespace ListSettings
