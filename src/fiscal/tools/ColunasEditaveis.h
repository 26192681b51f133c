#pragma once
// Columns of a data grid that the user changes in place, although the grid itself never edits: a
// check box showing a 1/0 mark, and a text cell with an ellipsis button that may also be typed
// into. Each hands the change to its screen, which writes it into the dataset; errors raised there
// reach the application's handler.
#include <QColor>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>

namespace ui {
class TDBGrid;
}

namespace ColunasEditaveis {

// Shows the column's field as a check box, ticked when it holds 1; a click or the space bar on the
// cell asks the screen to turn the mark of that row (counted from 0) over.
class ColunaMarca : public QStyledItemDelegate {
    Q_OBJECT
public:
    ColunaMarca(ui::TDBGrid* grid, std::function<void(int row)> inverte, const QColor& fundo = {});

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    std::function<void(int)> inverte_;
    QColor fundo_;
};

// Shows the column's text with an ellipsis button at the right of the cell. The button asks the
// screen to search for the row's value; a double click, F2 or a key typed on the cell opens an
// editor over the text, whose text goes to the screen when the editor is left (Esc drops it).
class ColunaReticencias : public QStyledItemDelegate {
    Q_OBJECT
public:
    ColunaReticencias(ui::TDBGrid* grid, std::function<void(int row)> pesquisa, std::function<void(int row, const QString& texto)> digitado,
                      const QColor& fundo = {});

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The button's place in a cell.
    static QRect Botao(const QRect& celula);

private:
    void abre(const QModelIndex& index, const QString& inicio);
    void fecha();

    ui::TDBGrid* grid_;
    std::function<void(int)> pesquisa_;
    std::function<void(int, const QString&)> digitado_;
    QColor fundo_;
    QPersistentModelIndex aberto_;
};

}  // namespace ColunasEditaveis
