#pragma once
// The standard save dialog in the screens' language, opening in the user's documents folder on a
// name made from a window's title.
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

struct SaveFileTypes {
    QStringList Filters;     // "Arquivos PDF (*.pdf)": one per type the file may have
    QStringList Suffixes;    // the suffix of each filter, in the same order ("pdf")
};

// The path the user chose, or empty when he gave up. A name without a suffix gets the one of the
// filter chosen; `title` (characters no file name can hold become blanks) with the first
// suffix is the name suggested, `fallback` when the title leaves nothing.
QString AskFileToSave(QWidget* parent, const QString& name, const QString& caption, const SaveFileTypes& types,
                      const QString& title, const QString& fallback);

}  // namespace ui
