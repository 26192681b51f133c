#pragma once
// The window size and the columns of a lookup dialog, kept per user as a list's are. One dialog
// serves many lookups: each is kept under the form's name and the fields its grid shows, and a
// set of fields never seen before starts from the designed layout.
#include <QSize>
#include <QString>

class QWidget;
namespace ui {
class TDBGrid;
}

class LookupLayout {
public:
    explicit LookupLayout(QWidget* dialog) : dialog_(dialog) {}

    // Once the grid holds the columns of this use: the designed size, then what the user kept.
    void Restore(ui::TDBGrid* grid);
    // Keeps what the user made of the use last restored.
    void Save() const;

private:
    QWidget* dialog_;
    QSize designed_;   // the size before any use
    ui::TDBGrid* grid_ = nullptr;
    QString user_;
    QString group_;
};
