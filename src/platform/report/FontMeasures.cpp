/*
 * Keeps a font's metrics and letter widths so that short texts can be judged without layout.
 * Widths fill in on first use, even from const calls.
 */
#include "report/FontMeasures.h"

#include <QPaintDevice>
#include <QString>

#include <cmath>

namespace report {

FontMeasures::FontMeasures(const QFont& font, const QPaintDevice* device)
    : font_(font), dpi_(device->logicalDpiY()), metrics_(font, device), line_(std::ceil(metrics_.ascent() + metrics_.descent())),
      margin_(metrics_.height() / 20)
{
    advances_.fill(-1);
}

bool FontMeasures::Matches(const QFont& font, const QPaintDevice* device) const
{
    return dpi_ == device->logicalDpiY() && font_ == font;
}

bool FontMeasures::SurelyFits(const QString& text, qreal width) const
{
    qreal total = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Control characters change how a text is laid out (and U+009C separates length variants).
        if (u >= 0x100 || u < 0x20 || (u >= 0x7f && u < 0xa0)) return false;
        qreal& advance = advances_[u];
        if (advance < 0) advance = metrics_.horizontalAdvance(c);
        // With a margin of 1, ten letters of advance 6 need 70.
        total += advance + margin_;
        // Exceeding the width means only "not sure": the caller must then measure properly.
        if (total > width) return false;
    }
    return true;
}

}  // namespace report
