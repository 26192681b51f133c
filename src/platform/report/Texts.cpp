#include "report/Texts.h"

#include "db/TQuery.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace report {

namespace {
constexpr qreal kUnbounded = 1e6;

// Measured on the device printed on: its metrics decide where the letters land.
QFontMetricsF metrics(const QFont& font, QPainter& painter) { return QFontMetricsF(font, painter.device()); }
}  // namespace

int TextPrintable::flags() const
{
    // Horizontal alignment of the text in the item; AlignToBand moves the item instead.
    const Qt::Alignment horizontal = AlignToBand ? Qt::AlignLeft : (Alignment & Qt::AlignHorizontal_Mask);
    return int(horizontal | Qt::AlignTop) | (WordWrap ? Qt::TextWordWrap : 0);
}

qreal TextPrintable::ContentWidth(QPainter& painter, const PrintContext& context) const
{
    painter.setFont(Font);
    return painter.boundingRect(QRectF(0, 0, kUnbounded, Height), int(Qt::AlignLeft | Qt::AlignTop), Text(context)).width();
}

qreal TextPrintable::HeightFor(QPainter& painter, const PrintContext& context) const
{
    // A line needs the font's whole height, descenders included, whatever height it was given.
    const QFontMetricsF font = metrics(Font, painter);
    const qreal line = std::ceil(font.ascent() + font.descent());
    if (!WordWrap) return std::max<qreal>(Height, line);
    painter.setFont(Font);
    const qreal needed = painter.boundingRect(QRectF(0, 0, Width, kUnbounded), flags(), Text(context)).height();
    return std::max<qreal>(Height, std::ceil(needed));
}

void TextPrintable::Paint(QPainter& painter, const QRectF& rect, const PrintContext& context) const
{
    painter.setFont(Font);
    painter.setPen(Qt::black);
    QString text = Text(context);
    // A line wider than its item ends at a whole letter with an ellipsis instead of a cut one.
    if (!WordWrap) text = metrics(Font, painter).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, flags(), text);
}

void DataText::Prepare() { field_ = DataSet && DataSet->Active() ? DataSet->FindField(DataField) : nullptr; }

QString DataText::Text(const PrintContext&) const { return field_ ? field_->DisplayText() : QString(); }

QString SysData::Text(const PrintContext& context) const
{
    if (Data == PageNumber) return QString::number(context.page);
    return context.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

}  // namespace report
