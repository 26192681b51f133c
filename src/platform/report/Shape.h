#pragma once
// A line across the middle of its box, or a rectangle around it.
#include "report/Printable.h"

namespace report {

class Shape : public Printable {
    Q_OBJECT
public:
    enum Kind { HorLine, Rectangle };
    Shape(Band* band, const QString& name);
    Kind ShapeKind = HorLine;
    int PenWidth = 1;

protected:
    void Paint(QPainter& painter, const QRectF& rect, const PrintContext& context) const override;
};

}  // namespace report
