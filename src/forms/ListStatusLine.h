#pragma once
// The line under a list's grid: how many records the list holds (counted by the database while the
// grid has not read them all, never by reading them, and only after the list is drawn) and a mark
// while a filter is on, in the session's language.
#include <QFrame>
#include <QPointer>

#include <optional>

class QLabel;
namespace ui {
class TDBGrid;
}

class ListStatusLine : public QFrame {
    Q_OBJECT
public:
    // The line hides itself when the grid goes (a window that puts another grid in its place).
    ListStatusLine(QWidget* parent, ui::TDBGrid* grid);

    // The list shows only the records a filter (or a search) lets through.
    void SetFiltered(bool filtered);
    bool Filtered() const { return filtered_; }

    QLabel* Contagem;
    QLabel* MarcaFiltro;

private:
    void recount();
    void inserted(int count);
    void removed(int count);
    void showTexts();

    QPointer<ui::TDBGrid> grid_;
    std::optional<int> records_;
    bool counting_ = false;
    bool filtered_ = false;
};
