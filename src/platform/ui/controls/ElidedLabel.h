#pragma once
// A one-line label (unless it wraps) whose text, when wider than the label, ends with an ellipsis after a whole
// letter and shows in full as its tooltip. It never asks for more width than an ellipsis, so a long
// text cannot widen its window.
#include <QLabel>

namespace ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent, const QString& text = {});

    // The text does not fit and shows cut with an ellipsis.
    bool IsElided() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int textWidth() const;
    void updateToolTip();

    QString ownToolTip_;    // a tooltip given from outside, shown while the text fits
    QString shownToolTip_;  // the tooltip this label set last
};

}  // namespace ui
