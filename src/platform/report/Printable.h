#pragma once
// Something a band prints: a text, an image or a shape at a place of the band. Positions and sizes
// are in the design's pixels (96 per inch); fonts take pixel sizes in the same units.
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QObject>

class QPainter;

namespace report {

class Band;

// What printables may show besides their own data.
struct PrintContext {
    QDateTime printedAt;
    int page = 0;   // counts from 1
};

class Printable : public QObject {
    Q_OBJECT
public:
    Printable(Band* band, const QString& name);

    Band* ParentBand() const;

    int Left = 0;
    int Top = 0;
    int Width = 64;
    int Height = 17;
    bool Enabled = true;
    // The width follows the contents (texts only); the item keeps its left edge.
    bool AutoSize = true;
    // Alignment places the whole item in its band instead of the contents in the item.
    bool AlignToBand = false;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool Transparent = true;
    QColor Color = Qt::white;
    QFont Font = DefaultFont();
    // Free for the report's own use.
    int Tag = 0;

    // Called once before every printing of the report: look up what the rows will need.
    virtual void Prepare() {}
    // The height it takes at the current record: more than Height only for a text that wraps.
    virtual qreal HeightFor(QPainter& painter, const PrintContext& context) const;
    // Prints at the current record, the band starting at `bandTop`.
    void Print(QPainter& painter, const PrintContext& context, qreal bandTop, qreal bandHeight) const;

    static QFont DefaultFont();

protected:
    // The width the contents need, for AutoSize; Width when they have no width of their own.
    virtual qreal ContentWidth(QPainter& painter, const PrintContext& context) const;
    virtual void Paint(QPainter& painter, const QRectF& rect, const PrintContext& context) const = 0;
};

}  // namespace report
