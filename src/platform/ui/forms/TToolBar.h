#pragma once
// A row of tool buttons of one size (67 × 26 unless set), left to right in the order added.
#include "ui/forms/TToolButton.h"

#include <QWidget>

class QHBoxLayout;

namespace ui {

class TToolBar : public QWidget {
    Q_OBJECT
public:
    TToolBar(QWidget* parent, const QString& name);

    TToolButton* AddButton(const QString& name, const QString& caption, const QString& hint);
    // A plain speed button in the row (the detail editors' toolbar buttons are of that class).
    TSpeedButton* AddSpeedButton(const QString& name, const QString& caption, const QString& hint);
    TToolButton* AddDivider(const QString& name);
    // Applies to the buttons there and to those added later. A button whose caption (or glyph
    // above its caption) needs more room is wider (or the whole row higher).
    void SetButtonSize(const QSize& size);

private:
    void add(TSpeedButton* button);
    void fitAll();
    QHBoxLayout* layout_;
    QSize buttonSize_{67, 26};
};

}  // namespace ui
