/*
 * Gives band items their common placement: Print settles the rectangle and background, then leaves
 * the drawing to the subclass's Paint. The base measurements simply return the design's Height and
 * Width.
 */
#include "report/Printable.h"

#include "report/Band.h"

#include <QPainter>

#include <algorithm>

namespace report {

Printable::Printable(Band* band, const QString& name) : QObject(band)
{
    setObjectName(name);
}

// The constructor takes only a Band as parent, which this cast relies on.
Band* Printable::ParentBand() const { return static_cast<Band*>(parent()); }

QFont Printable::DefaultFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);   // 8 pt at 96 per inch
    return font;
}

qreal Printable::HeightFor(QPainter&, const PrintContext&) const { return Height; }

qreal Printable::ContentWidth(QPainter&, const PrintContext&) const { return Width; }

void Printable::Print(QPainter& painter, const PrintContext& context, qreal bandTop, qreal bandHeight) const
{
    if (!Enabled) return;
    // Settled before the position, which depends on it: in a band of 700, an item of 100 starts at
    // 600 aligned right, or at 300 centred.
    const qreal width = AutoSize ? ContentWidth(painter, context) : Width;
    qreal left = Left;
    if (AlignToBand) {
        const qreal bandWidth = ParentBand()->Width();
        if (Alignment & Qt::AlignRight) left = bandWidth - width;
        else if (Alignment & Qt::AlignHCenter) left = (bandWidth - width) / 2;
        else left = 0;
    }
    // An item never prints past its band (a grown band lets a wrapped text take what it needs).
    const QRectF rect(left, bandTop + Top, width, std::min<qreal>(HeightFor(painter, context), bandHeight - Top));
    if (!Transparent) painter.fillRect(rect, Color);
    Paint(painter, rect, context);
}

}  // namespace report
