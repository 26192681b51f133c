#pragma once
// A flat button with a bold navy caption ("&" marks the accelerator) and a hint. It takes no focus
// when clicked, so the edit being typed in keeps it. With a glyph it shows the glyph above the
// caption, or the glyph alone when it has no caption.
#include "ui/forms/Types.h"

#include <QToolButton>

#include <optional>

namespace ui {

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(QWidget* parent, const QString& name, const QString& caption = {}, const QString& hint = {});

    // Setting the caption or the glyph through these lets a tool bar give the button the room
    // they take.
    void SetCaption(const QString& caption);
    void SetGlyph(const QIcon& glyph);
    // The size the glyph above the caption needs (the caption alone when there is no glyph).
    QSize ContentSize() const;

    TNotifyEvent OnClick;
    // Runs OnClick even when the button is disabled, as a click made by code does; errors reach
    // the caller.
    void Click();

signals:
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The caption's measure for the text and font it was taken with: a tool bar asks every button
    // again each time one of them changes, and measuring text is most of a bar's set-up.
    struct CaptionMeasure {
        QString text;
        QFont font;
        QSize size;
    };
    mutable std::optional<CaptionMeasure> caption_;
};

}  // namespace ui
