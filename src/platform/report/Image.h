#pragma once
// A picture printed in its box: stretched to fill it, or at its own size from the top left.
#include "report/Printable.h"

#include <QImage>

namespace report {

class Image : public Printable {
    Q_OBJECT
public:
    Image(Band* band, const QString& name);
    QImage Picture;
    bool Stretch = false;

protected:
    void Paint(QPainter& painter, const QRectF& rect, const PrintContext& context) const override;
};

}  // namespace report
