/*
 * Lays out and prints a strip of printables, in the order they were added. HeightFor measures the
 * strip first; the caller passes that height to Print.
 */
#include "report/Band.h"

#include "report/Report.h"

#include <QPainter>

#include <algorithm>

namespace report {

Band::Band(Report* report, BandType type, const QString& name) : QObject(report), Type(type) { setObjectName(name); }

int Band::Width() const { return static_cast<Report*>(parent())->BandWidth(); }

int Band::nextLeft() const
{
    if (items_.empty()) return 0;
    int right = 0;
    for (const Printable* item : items_) right = std::max(right, item->Left + item->Width);
    // An item at 0 that is 64 wide puts the next one at 74.
    return right + 10;
}

void Band::Remove(Printable* item)
{
    // Leaves the list before it is deleted, so no later loop meets a dead pointer.
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    delete item;
}

qreal Band::HeightFor(QPainter& painter, const PrintContext& context) const
{
    qreal height = Height;
    for (const Printable* item : items_)
        if (item->Enabled) height = std::max(height, item->Top + item->HeightFor(painter, context));
    return height;
}

void Band::Print(QPainter& painter, const PrintContext& context, qreal top, qreal height) const
{
    if (Color != Qt::white) painter.fillRect(QRectF(0, top, Width(), height), Color);
    for (const Printable* item : items_) item->Print(painter, context, top, height);
}

}  // namespace report
