#pragma once
// What a typed text becomes in its field, or the refusal that names the field and says what it
// takes (EInputRefused, in the language of the standard dialogs). Nothing here writes the field.
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace db {
class TField;
}

namespace ui {

// The number typed into `control` for a numeric `field`. `value` is the text read as a number,
// none when it is not one; `decimals` is the most the control takes (none: no limit). A value
// outside the field's range, with more decimals or not a number is refused.
double TypedNumber(const QWidget* control, const db::TField& field, const QString& typed, std::optional<double> value,
                   std::optional<int> decimals);

// The date a text writes: "dd/mm/yyyy" (day and month of one or two digits) or "ddmmyyyy"; an
// invalid QDate for any other text or a date that does not exist.
QDate ReadDate(const QString& typed);

// The date typed into `control`: "dd/mm/yyyy" (day and month of one or two digits) or "ddmmyyyy".
// Blank text is no date (an invalid QDate); a date that does not exist or another text is refused.
QDate TypedDate(const QWidget* control, const db::TField& field, const QString& typed);

// Refuses a number typed into the field the user knows as `caption`, saying what it takes: numbers
// within `range` (none: any) with at most `decimals` decimals (none: any).
[[noreturn]] void RefuseNumber(const QString& caption, const QString& typed, std::optional<std::pair<double, double>> range,
                               std::optional<int> decimals);

// How the user knows the field of a control: the text of the label whose buddy it is, or else of the
// nearest label on its left on the same line, or else just above it; the field's name without one.
QString FieldCaption(const QWidget* control, const db::TField& field);

}  // namespace ui
