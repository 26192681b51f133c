/*
 * Paints the two pictures with QPainter on each call, from fixed pixel coordinates. Each pixmap is
 * filled first, because a new QPixmap starts with undefined content.
 */
#include "Pictures.h"

#include <QPainter>

namespace Pictures {

namespace {
const QColor kBlue(0x1f, 0x4e, 0x8c);
const QColor kDarkBlue(0x10, 0x2a, 0x5c);
}  // namespace

QPixmap ErrorBackground()
{
    QPixmap picture(479, 209);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, 209);
    band.setColorAt(0, kBlue.lighter(120));
    band.setColorAt(1, kDarkBlue);
    p.fillRect(QRect(0, 0, 150, 209), band);
    QFont mark(QStringLiteral("Verdana"));
    mark.setPixelSize(26);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 60, 150, 40), Qt::AlignCenter, QStringLiteral("KELBA"));
    mark.setPixelSize(11);
    mark.setBold(false);
    p.setFont(mark);
    p.drawText(QRect(0, 100, 150, 20), Qt::AlignCenter, QStringLiteral("Classificação Fiscal"));
    p.setPen(QPen(kBlue, 1));
    p.setBrush(Qt::NoBrush);
    // The outline reaches one pen width beyond the rectangle, so its sides are one pixel less than
    // the 479 × 209 picture; at full size the right and bottom edges would be cut off.
    p.drawRect(QRect(0, 0, 478, 208));
    return picture;
}

QPixmap ExclamationIcon()
{
    QPixmap picture(53, 57);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kDarkBlue);
    p.drawEllipse(QRectF(2, 4, 49, 49));
    p.setBrush(Qt::white);
    // Bar and dot are centred on the circle: 23 + 7 / 2 and 2 + 49 / 2 both give 26.5.
    p.drawRoundedRect(QRectF(23, 13, 7, 23), 3, 3);
    p.drawEllipse(QRectF(23, 40, 7, 7));
    return picture;
}

}  // namespace Pictures
