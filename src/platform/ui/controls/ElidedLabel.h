#pragma once
// A label whose text, when it does not fit, ends with an ellipsis after a whole letter and shows in
// full as its tooltip: on its one line, or, when it wraps, on the last line its height holds (a word
// wider than the label breaks anywhere). It never asks for more width than an ellipsis, so a long
// text cannot widen its window.
#include <QLabel>
#include <QStringList>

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
    QRect textArea() const;
    // The lines drawn: the text, or as much of it as fits with the ellipsis at its end.
    QStringList shownLines(bool* elided) const;
    void updateToolTip();

    QString ownToolTip_;    // a tooltip given from outside, shown while the text fits
    QString shownToolTip_;  // the tooltip this label set last
};

}  // namespace ui
