/*
 * Draws a horizontal line or an unfilled box inside the rectangle it is given, one black pen of
 * PenWidth serving both.
 */
#include "report/Shape.h"

#include <QPainter>

namespace report {

Shape::Shape(Band* band, const QString& name) : Printable(band, name) { AutoSize = false; }

void Shape::Paint(QPainter& painter, const QRectF& rect, const PrintContext&) const
{
    painter.setPen(QPen(Qt::black, PenWidth));
    // No fill, so whatever was drawn earlier inside the rectangle stays visible.
    painter.setBrush(Qt::NoBrush);
    if (ShapeKind == Rectangle) painter.drawRect(rect);
    else painter.drawLine(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()));
}

}  // namespace report
