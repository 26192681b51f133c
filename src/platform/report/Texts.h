#pragma once
// The texts a band prints: a fixed caption, a field of the current record, and what the system
// knows at printing time (date and time, page number).
#include "report/FontMeasures.h"
#include "report/Printable.h"

#include <optional>

namespace db {
class TQuery;
class TField;
}

namespace report {

class TextPrintable : public Printable {
    Q_OBJECT
public:
    using Printable::Printable;
    // The text breaks into lines within the width and the item grows downwards to hold them.
    // Without it the text keeps to one line: at least as high as the font (ascent and descent),
    // ending with an ellipsis after a whole letter when it is wider than the item.
    bool WordWrap = false;

    virtual QString Text(const PrintContext& context) const = 0;
    qreal HeightFor(QPainter& painter, const PrintContext& context) const override;

protected:
    qreal ContentWidth(QPainter& painter, const PrintContext& context) const override;
    void Paint(QPainter& painter, const QRectF& rect, const PrintContext& context) const override;

private:
    int flags() const;
    // The font's measures on the painter's device, kept while neither changes.
    const FontMeasures& measures(QPainter& painter) const;
    mutable std::optional<FontMeasures> measures_;
};

class Label : public TextPrintable {
    Q_OBJECT
public:
    using TextPrintable::TextPrintable;
    QString Caption;
    QString Text(const PrintContext&) const override { return Caption; }
};

class DataText : public TextPrintable {
    Q_OBJECT
public:
    using TextPrintable::TextPrintable;
    db::TQuery* DataSet = nullptr;
    QString DataField;

    void Prepare() override;
    // The field's display text; empty when the dataset has no such field.
    QString Text(const PrintContext& context) const override;

private:
    db::TField* field_ = nullptr;
};

class SysData : public TextPrintable {
    Q_OBJECT
public:
    enum Kind { DateTime, PageNumber };
    using TextPrintable::TextPrintable;
    Kind Data = DateTime;
    QString Text(const PrintContext& context) const override;
};

}  // namespace report
