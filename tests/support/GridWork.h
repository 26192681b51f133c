#pragma once
// Counts what a grid does to follow its dataset from record to record: the current row moving,
// the row indicator redrawn in the header, the view scrolling. A walk over the records with the
// controls disabled costs none of it; a grid dragged along costs some for every record.
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QScrollBar>

#include <memory>

class GridWork {
public:
    explicit GridWork(QAbstractItemView* view) : counter_(std::make_unique<QObject>())
    {
        QObject* c = counter_.get();
        QObject::connect(view->model(), &QAbstractItemModel::headerDataChanged, c, [this] { ++count_; });
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, c, [this](const QModelIndex& now) {
            ++count_;
            visited_ << now.row();
        });
        QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, c, [this] { ++count_; });
    }

    int count() const { return count_; }
    // The rows the grid's current row went to, in order.
    const QList<int>& visited() const { return visited_; }

private:
    std::unique_ptr<QObject> counter_;   // the connections end with the counter
    int count_ = 0;
    QList<int> visited_;
};
