#pragma once
// What a text printable measures of its font on the device printed on, kept from one record to the
// next: building the metrics and shaping a text are most of what a band costs.
#include <QFont>
#include <QFontMetricsF>

#include <array>

class QPaintDevice;
class QString;

namespace report {

class FontMeasures {
public:
    FontMeasures(const QFont& font, const QPaintDevice* device);

    // Measured for this font on a device of this resolution.
    bool Matches(const QFont& font, const QPaintDevice* device) const;
    const QFontMetricsF& Metrics() const { return metrics_; }
    // A line's whole height: ascent and descent.
    qreal LineHeight() const { return line_; }
    // True when the text certainly fits on one line of `width`, told from its letters' advances
    // without shaping it; false when it may not (or holds letters this does not judge).
    bool SurelyFits(const QString& text, qreal width) const;

private:
    QFont font_;
    int dpi_;
    QFontMetricsF metrics_;
    qreal line_;
    qreal margin_;   // per letter, for kerning that widens a pair
    mutable std::array<qreal, 256> advances_;   // of Latin-1 letters, measured at first use (< 0: not yet)
};

}  // namespace report
