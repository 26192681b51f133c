/*
 * Builds the strip above a window's controls and the layout that places it. The panel's height
 * follows its tool bar's through the vertical layout. LayOutUnderToolBar puts a new panel over a
 * client area, hands the panel back by reference and returns the area.
 */
#include "ui/forms/TToolBarPanel.h"

#include "ui/forms/TToolBar.h"

#include <QVBoxLayout>

namespace ui {

TToolBarPanel::TToolBarPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    // 37 pixels; more when the tool bar's buttons carry glyphs above their captions.
    setMinimumHeight(37);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this the child panel would not paint its Window colour, and the white set below
    // would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel_TopToolBar"));
    top->setFixedHeight(5);

    toolBar_ = new TToolBar(this, QStringLiteral("ToolBar1"));

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(toolBar_);
    // Takes the slack between the parts, 5 + 26 + 3 = 34 with the default buttons, and the minimum
    // of 37, so that the line stays at the bottom.
    layout->addStretch(1);
    layout->addWidget(bevel);
}

QWidget* LayOutUnderToolBar(QWidget* window, TToolBarPanel*& panel)
{
    // The window must not have a layout yet, as Qt does not replace an existing one.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel = new TToolBarPanel(window);
    layout->addWidget(panel);
    auto* clientArea = new QWidget(window);
    clientArea->setObjectName(QStringLiteral("ClientArea"));
    auto* clientLayout = new QVBoxLayout(clientArea);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clientArea, 1);
    return clientArea;
}

}  // namespace ui
