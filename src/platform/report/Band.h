#pragma once
// A horizontal strip of the page that prints its printables: once per page at the top (page
// header, then column header), once per record (detail) or at the bottom of every page (footer).
#include "report/Printable.h"

#include <QColor>
#include <QObject>

#include <vector>

namespace report {

class Report;

enum class BandType { PageHeader, ColumnHeader, Detail, PageFooter };

class Band : public QObject {
    Q_OBJECT
public:
    Band(Report* report, BandType type, const QString& name);

    const BandType Type;
    int Height = 20;
    QColor Color = Qt::white;
    bool Enabled = true;

    // As wide as the page's printable width.
    int Width() const;

    template <class T>
    T* Add(const QString& name)
    {
        auto* item = new T(this, name);
        items_.push_back(item);
        return item;
    }
    // Placed 10 pixels to the right of the rightmost printable, or at the left edge of an empty band.
    template <class T>
    T* AddPrintable(const QString& name = {})
    {
        const int left = nextLeft();
        T* item = Add<T>(name);
        item->Left = left;
        return item;
    }
    void Remove(Printable* item);
    const std::vector<Printable*>& Printables() const { return items_; }

    // Its height at the current record: grown for a text that wraps.
    qreal HeightFor(QPainter& painter, const PrintContext& context) const;
    void Print(QPainter& painter, const PrintContext& context, qreal top, qreal height) const;

private:
    int nextLeft() const;
    std::vector<Printable*> items_;
};

}  // namespace report
