#include "report/Texts.h"

#include "db/TQuery.h"

#include <QPainter>

#include <cmath>

namespace report {

namespace {
constexpr qreal kUnbounded = 1e6;

// Setting a font the painter already has would make it look its font up again for the next text.
void useFont(QPainter& painter, const QFont& font)
{
    if (painter.font() != font) painter.setFont(font);
}
}  // namespace

// Measured on the device printed on: its metrics decide where the letters land.
const FontMeasures& TextPrintable::measures(QPainter& painter) const
{
    if (!measures_ || !measures_->Matches(Font, painter.device())) measures_.emplace(Font, painter.device());
    return *measures_;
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
    // A line needs the font's whole height, descenders included, whatever height it was given.
    if (!WordWrap) return std::max<qreal>(Height, measures(painter).LineHeight());
    painter.setFont(Font);
    const qreal needed = painter.boundingRect(QRectF(0, 0, Width, kUnbounded), flags(), Text(context)).height();
    return std::max<qreal>(Height, std::ceil(needed));
}

void TextPrintable::Paint(QPainter& painter, const QRectF& rect, const PrintContext& context) const
{
    useFont(painter, Font);
    painter.setPen(Qt::black);
    QString text = Text(context);
    // A line wider than its item ends at a whole letter with an ellipsis instead of a cut one. Most
    // texts plainly fit: only the others are shaped to find where they end.
    if (!WordWrap) {
        const FontMeasures& font = measures(painter);
        if (!font.SurelyFits(text, rect.width())) text = font.Metrics().elidedText(text, Qt::ElideRight, rect.width());
    }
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
