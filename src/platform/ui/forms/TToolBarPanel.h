#pragma once
// The strip at the top of every list and editor window: a white panel 37 pixels high holding a
// 5-pixel white strip, the tool bar and a line along its bottom. A tool bar whose buttons show a
// glyph above the caption makes it as high as they need (5 + buttons + 3).
#include <QFrame>

namespace ui {

class TToolBar;

class TToolBarPanel : public QFrame {
    Q_OBJECT
public:
    // Creates Panel_ToolBar with Panel_TopToolBar, ToolBar1 and Bevel_Panel inside.
    explicit TToolBarPanel(QWidget* parent);
    TToolBar* ToolBar() const { return toolBar_; }

private:
    TToolBar* toolBar_;
};

// Lays a window out as every screen of the system is: the tool bar strip on top (returned in
// `panel`) and, filling the rest, the client area ("ClientArea", with a vertical layout) that the
// window returns, where its controls go.
QWidget* LayOutUnderToolBar(QWidget* window, TToolBarPanel*& panel);

}  // namespace ui
