/*
 * Keeps named styles and style sheets, each in its own allocation, so that references to them stay
 * good while others are added. AddMainStyles fills a repository with 23 styles and then two sheets
 * that refer to them by lookup, which is why the styles must come first.
 */
#include "ui/styles/TcxStyleRepository.h"

namespace ui {

// Red is in the lowest byte, then green, then blue: 13160660 is 0xC8D0D4 and gives 212, 208, 200.
// Bits above the lowest 24 are ignored.
QColor ColorFromTColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TcxStyleRepository::TcxStyleRepository(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
}

// Adding a name again destroys the style held under it, so references and pointers handed out
// earlier for that name must no longer be used.
const TcxStyle& TcxStyleRepository::AddStyle(const QString& name, const TcxStyle& style)
{
    auto& slot = styles_[name];
    slot = std::make_unique<TcxStyle>(style);
    return *slot;
}

// The sheet is copied as it stands, so the caller may alter its own and add it under another name.
// Replacing a name ends earlier references, as with styles.
const TcxStyleSheet& TcxStyleRepository::AddStyleSheet(const QString& name, const TcxStyleSheet& sheet)
{
    auto& slot = sheets_[name];
    slot = std::make_unique<TcxStyleSheet>(sheet);
    return *slot;
}

// Gives null for an unknown name; find is used because indexing the map would insert an empty
// slot.
const TcxStyle* TcxStyleRepository::Style(const QString& name) const
{
    auto it = styles_.find(name);
    return it == styles_.end() ? nullptr : it->second.get();
}

const TcxStyleSheet* TcxStyleRepository::StyleSheet(const QString& name) const
{
    auto it = sheets_.find(name);
    return it == sheets_.end() ? nullptr : it->second.get();
}

namespace {
// The size is in pixels, not points, so it does not vary with the screen's resolution setting.
QFont font(const char* family, int pixels, bool bold = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
}  // namespace

void AddMainStyles(TcxStyleRepository& r)
{
    const QColor white = Qt::white, black = Qt::black, grey = QColor(128, 128, 128);
    const QColor face = ColorFromTColor(13160660);       // 212, 208, 200
    const QColor light = ColorFromTColor(15593713);      // 241, 240, 237
    const QColor steel = ColorFromTColor(10841658);      // 58, 110, 165
    const QColor straw = ColorFromTColor(12377822);      // 222, 222, 188
    const QColor navy = ColorFromTColor(6956042);        // 10, 36, 106
    const QFont verdana = font("Verdana", 11), tahoma = font("Tahoma", 13), tahomaBold = font("Tahoma", 13, true);

    // An empty optional leaves that attribute unset in the style: cxStyle7 has no text colour,
    // cxStyle14 and cxStyle15 have no font.
    const struct {
        const char* name;
        std::optional<QColor> color, text;
        std::optional<QFont> font;
    } table[] = {
        {"cxStyle1", white, black, verdana},      {"cxStyle2", light, black, verdana},
        {"cxStyle3", white, black, verdana},      {"cxStyle4", face, black, verdana},
        {"cxStyle5", grey, face, verdana},        {"cxStyle6", steel, white, verdana},
        {"cxStyle7", straw, std::nullopt, verdana}, {"cxStyle8", navy, white, verdana},
        {"cxStyle9", face, black, verdana},       {"cxStyle10", white, navy, verdana},
        {"cxStyle11", navy, white, verdana},      {"cxStyle12", face, black, tahoma},
        {"cxStyle13", white, black, tahoma},      {"cxStyle14", face, black, std::nullopt},
        {"cxStyle15", white, black, std::nullopt}, {"cxStyle16", face, black, tahoma},
        {"cxStyle17", grey, face, tahoma},        {"cxStyle18", steel, white, tahomaBold},
        {"cxStyle19", face, black, tahomaBold},   {"cxStyle20", navy, white, tahoma},
        {"cxStyle21", face, black, tahomaBold},   {"cxStyle22", white, navy, tahoma},
        {"cxStyle23", navy, white, tahoma},
    };
    for (const auto& row : table) r.AddStyle(QString::fromLatin1(row.name), {row.color, row.text, row.font});

    // A name missing from the table above would give a null pointer here without any error, so the
    // spellings must match.
    auto s = [&r](const char* name) { return r.Style(QString::fromLatin1(name)); };
    TcxStyleSheet sheet;
    sheet.Caption = QStringLiteral("Windows Standard");
    sheet.Content = s("cxStyle1");
    sheet.ContentEven = s("cxStyle2");
    sheet.ContentOdd = s("cxStyle3");
    sheet.Inactive = s("cxStyle8");
    sheet.Selection = s("cxStyle11");
    sheet.Footer = s("cxStyle4");
    sheet.Group = s("cxStyle5");
    sheet.GroupByBox = s("cxStyle6");
    sheet.Header = s("cxStyle7");
    sheet.Indicator = s("cxStyle9");
    sheet.Preview = s("cxStyle10");
    r.AddStyleSheet(QStringLiteral("Default"), sheet);
    // Default was stored as a copy, so this assignment affects only Default2, which otherwise has
    // the same styles.
    sheet.BandHeader = s("cxStyle12");
    r.AddStyleSheet(QStringLiteral("Default2"), sheet);
}

}  // namespace ui
