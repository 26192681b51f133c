#include "report/Texts.h"

#include "db/TQuery.h"

#include <QPainter>

namespace report {

namespace {
constexpr qreal kUnbounded = 1e6;
}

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
    if (!WordWrap) return Height;
    painter.setFont(Font);
    const qreal needed = painter.boundingRect(QRectF(0, 0, Width, kUnbounded), flags(), Text(context)).height();
    return std::max<qreal>(Height, needed);
}

void TextPrintable::Paint(QPainter& painter, const QRectF& rect, const PrintContext& context) const
{
    painter.setFont(Font);
    painter.setPen(Qt::black);
    painter.drawText(rect, flags(), Text(context));
}

void DataText::Prepare() { field_ = DataSet && DataSet->Active() ? DataSet->FindField(DataField) : nullptr; }

QString DataText::Text(const PrintContext&) const { return field_ ? field_->DisplayText() : QString(); }

QString SysData::Text(const PrintContext& context) const
{
    if (Data == PageNumber) return QString::number(context.page);
    return context.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

}  // namespace report
