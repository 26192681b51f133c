#pragma once
// Named visual styles (background, text colour, font) and style sheets that say which style a
// grid uses for its header, rows, selection and the rest.
#include <QColor>
#include <QFont>
#include <QObject>

#include <map>
#include <memory>
#include <optional>

namespace ui {

// A colour given the way the host's run time stores it: 24 bits with red in the low byte and blue
// in the high byte.
QColor ColorFromTColor(int value);

struct TcxStyle {
    std::optional<QColor> Color;       // background
    std::optional<QColor> TextColor;
    std::optional<QFont> Font;
};

struct TcxStyleSheet {
    QString Caption;
    const TcxStyle* Content = nullptr;
    const TcxStyle* ContentEven = nullptr;   // rows 0, 2, 4...
    const TcxStyle* ContentOdd = nullptr;
    const TcxStyle* Inactive = nullptr;
    const TcxStyle* Selection = nullptr;
    const TcxStyle* Footer = nullptr;
    const TcxStyle* Group = nullptr;
    const TcxStyle* GroupByBox = nullptr;
    const TcxStyle* Header = nullptr;
    const TcxStyle* Indicator = nullptr;
    const TcxStyle* Preview = nullptr;
    const TcxStyle* BandHeader = nullptr;
};

class TcxStyleRepository : public QObject {
    Q_OBJECT
public:
    TcxStyleRepository(QObject* owner, const QString& name);

    const TcxStyle& AddStyle(const QString& name, const TcxStyle& style);
    const TcxStyleSheet& AddStyleSheet(const QString& name, const TcxStyleSheet& sheet);
    // Null when there is none of that name.
    const TcxStyle* Style(const QString& name) const;
    const TcxStyleSheet* StyleSheet(const QString& name) const;

private:
    std::map<QString, std::unique_ptr<TcxStyle>> styles_;
    std::map<QString, std::unique_ptr<TcxStyleSheet>> sheets_;
};

// Fills a repository with the library's styles cxStyle1 to cxStyle23 and the style sheets
// "Default" (grid table views) and "Default2" (banded views).
void AddMainStyles(TcxStyleRepository& repository);

}  // namespace ui
