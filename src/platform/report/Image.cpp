/*
 * Paints a picture into the rectangle Printable computes; without a picture it paints nothing.
 */
#include "report/Image.h"

#include <QPainter>

namespace report {

Image::Image(Band* band, const QString& name) : Printable(band, name) { AutoSize = false; }

void Image::Paint(QPainter& painter, const QRectF& rect, const PrintContext&) const
{
    if (Picture.isNull()) return;
    // Unstretched, the source rectangle crops whatever exceeds the box.
    if (Stretch) painter.drawImage(rect, Picture);
    else painter.drawImage(rect.topLeft(), Picture, QRectF(QPointF(0, 0), rect.size()));
}

}  // namespace report
