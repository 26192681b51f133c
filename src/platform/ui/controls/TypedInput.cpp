/*
 * Checks what the user typed for a number or a date and either returns the value or throws
 * EInputRefused. The refusal is put together from three parts: the caption found near the control,
 * the typed text and a description of what is accepted, in one of three languages. TypedNumber
 * receives a number already read by its caller, while TypedDate reads the text itself through
 * ReadDate.
 */
#include "ui/controls/TypedInput.h"

#include "ui/controls/TDBControl.h"
#include "ui/forms/EInputRefused.h"
#include "ui/languages/TsiLangDispatcher.h"

#include "db/TField.h"

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace ui {

namespace {

// Portuguese, Spanish, English.
using Texts = std::array<const char*, 3>;

QString inLanguage(const Texts& texts)
{
    const int language = TsiLangDispatcher::StandardLanguage();
    // Language numbers start at 1, so 2 picks the Spanish text at index 1; a number outside 1 to 3
    // falls back to Portuguese.
    return QString::fromUtf8(texts[size_t(language >= 1 && language <= 3 ? language - 1 : 0)]);
}

[[noreturn]] void refuse(const QString& caption, const QString& typed, const QString& accepted)
{
    const QString message = inLanguage({"O campo \"%1\" não aceita \"%2\": informe %3.", "El campo \"%1\" no acepta \"%2\": ingrese %3.",
                                        "The field \"%1\" does not accept \"%2\": enter %3."});
    // One arg call with all three texts fills the places in a single pass, so a "%3" typed by the
    // user is not itself replaced.
    throw EInputRefused(message.arg(caption, typed.trimmed(), accepted));
}

QString numberText(double value)
{
    // Up to 15 significant digits without trailing zeros: a limit of 100 reads "100", not
    // "100.00".
    return QLocale().toString(value, 'g', 15);
}

// "a number from 0 to 100 with up to 2 decimal places", and so on.
QString acceptedNumbers(std::optional<std::pair<double, double>> range, std::optional<int> decimals)
{
    // Zero decimals are expressed as "a whole number", which makes the clause about decimal places
    // unnecessary.
    const bool whole = decimals && *decimals == 0;
    QString text = whole ? inLanguage({"um número inteiro", "un número entero", "a whole number"})
                         : inLanguage({"um número", "un número", "a number"});
    if (range)
        text += inLanguage({" de %1 a %2", " de %1 a %2", " from %1 to %2"}).arg(numberText(range->first), numberText(range->second));
    if (decimals && !whole) {
        text += *decimals == 1 ? inLanguage({" com até 1 casa decimal", " con hasta 1 decimal", " with up to 1 decimal place"})
                               : inLanguage({" com até %1 casas decimais", " con hasta %1 decimales", " with up to %1 decimal places"})
                                     .arg(*decimals);
    }
    return text;
}

// True when the value needs no more than `decimals` decimals: rounded to them it reads back the
// same (the typed text and its rounding are then one decimal number).
bool fitsDecimals(double value, int decimals)
{
    // With 2 decimals, 1.234 becomes "1.23" and reads back different, so it does not fit; 0.1
    // becomes "0.10" and reads back equal. Going through text avoids the binary error of scaling
    // by a power of ten.
    return QString::number(value, 'f', decimals).toDouble() == value;
}

// The widget's rectangle in its window's coordinates.
QRect inWindow(const QWidget* widget)
{
    // Controls and labels may have different parents; window coordinates make their positions
    // comparable.
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

}  // namespace

double TypedNumber(const QWidget* control, const db::TField& field, const QString& typed, std::optional<double> value,
                   std::optional<int> decimals)
{
    const auto range = field.Range();
    // The test for a value comes first because the later ones dereference it. Infinity and NaN are
    // refused even without a range, and both ends of the range are accepted.
    const bool fits = value && std::isfinite(*value) && (!decimals || fitsDecimals(*value, *decimals)) &&
                      (!range || (*value >= range->first && *value <= range->second));
    // RefuseNumber does not return, so the value below is always present.
    if (!fits) RefuseNumber(FieldCaption(control, field), typed, range, decimals);
    return *value;
}

void RefuseNumber(const QString& caption, const QString& typed, std::optional<std::pair<double, double>> range, std::optional<int> decimals)
{
    refuse(caption, typed, acceptedNumbers(range, decimals));
}

QDate ReadDate(const QString& typed)
{
    static const QRegularExpression withSlashes(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    // Without slashes, day and month need two digits each, since "1122024" could be split in more
    // than one way.
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    const QString text = typed.trimmed();
    QRegularExpressionMatch match = withSlashes.match(text);
    if (!match.hasMatch()) match = digitsOnly.match(text);
    // Both patterns capture day, month and year in that order, while QDate takes the year first.
    // "31022024" matches but gives an invalid date, as February has no 31st.
    return match.hasMatch() ? QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt()) : QDate();
}

QDate TypedDate(const QWidget* control, const db::TField& field, const QString& typed)
{
    if (typed.trimmed().isEmpty()) return {};
    const QDate date = ReadDate(typed);
    if (!date.isValid())
        refuse(FieldCaption(control, field), typed,
               inLanguage({"uma data existente como dd/mm/aaaa, com ou sem as barras", "una fecha existente como dd/mm/aaaa, con o sin las barras",
                           "an existing date as dd/mm/yyyy, with or without the slashes"}));
    return date;
}

QString FieldCaption(const QWidget* control, const db::TField& field)
{
    const QRect at = inWindow(control);
    const QLabel* left = nullptr;
    const QLabel* above = nullptr;
    for (QLabel* label : control->window()->findChildren<QLabel*>()) {
        // A buddy label wins at once, wherever it is placed. The "&" that marks its shortcut
        // letter is taken out of a copy of the text.
        if (label->buddy() == control) return label->text().remove(u'&');
        // Descriptions shown beside codes and units ("%") do not name a field.
        if (TDBControl::Of(label) || !label->isVisibleTo(control->window())) continue;
        if (!label->text().contains(QRegularExpression(QStringLiteral("\\w{2}")))) continue;
        const QRect r = inWindow(label);
        // The label's middle must lie within the control's height, so labels of a different height
        // still count as on the same line.
        const bool sameLine = r.center().y() >= at.top() && r.center().y() <= at.bottom();
        // The nearest label has the rightmost edge: for a control starting at 160, one ending at
        // 150 beats one ending at 80.
        if (sameLine && r.right() <= at.left() && (!left || inWindow(left).right() < r.right())) left = label;
        // The label must end above the control and overlap it horizontally; the lowest such label
        // is kept.
        const bool overIt = r.bottom() <= at.top() && r.right() >= at.left() && r.left() <= at.right();
        if (overIt && (!above || inWindow(above).bottom() < r.bottom())) above = label;
    }
    if (left) return left->text().remove(u'&');
    if (above) return above->text().remove(u'&');
    return field.FieldName();
}

}  // namespace ui
