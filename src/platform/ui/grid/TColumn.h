#pragma once
// A column of a data grid: the field it shows, its title, width and alignments.
#include <QString>
#include <Qt>

namespace ui {

struct TColumn {
    QString FieldName;
    QString Title;
    int Width = 64;
    Qt::Alignment TitleAlignment = Qt::AlignLeft;
    // Alignment of the values; none given: numbers right, everything else left.
    Qt::Alignment Alignment = {};
    bool Visible = true;
};

}  // namespace ui
