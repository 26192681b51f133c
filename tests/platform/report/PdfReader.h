#pragma once
// What a printed PDF shows, read back with poppler's tools: the text of each page as laid out, the
// words with their boxes, the page count and size. Positions come in points from the page's top left.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

struct PdfWord {
    int page;   // counts from 1
    QString text;
    double xMin, yMin, xMax, yMax;
};

struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0;
};

// The text a tool printed; ligatures the fonts draw ("ﬁ" in "fim") read as their letters.
inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(60000);
    QString text = QString::fromUtf8(tool.readAllStandardOutput());
    static const struct {
        char16_t ligature;
        const char* letters;
    } ligatures[] = {{u'\uFB00', "ff"}, {u'\uFB01', "fi"}, {u'\uFB02', "fl"}, {u'\uFB03', "ffi"}, {u'\uFB04', "ffl"}};
    for (const auto& l : ligatures) text.replace(QChar(l.ligature), QLatin1String(l.letters));
    return text;
}

// One text per page, laid out as printed.
inline QStringList pdfPages(const QString& path)
{
    QStringList pages = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

inline std::vector<PdfWord> pdfWords(const QString& path)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        words.push_back({page, text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// The first word with this text on the page (page 0: any page); null when there is none.
inline const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text, int page = 0)
{
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page)) return &w;
    return nullptr;
}

inline PdfInfo pdfInfo(const QString& path)
{
    PdfInfo info;
    const QString text = runTool(QStringLiteral("pdfinfo"), {path});
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    static const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    if (auto m = pages.match(text); m.hasMatch()) info.pages = m.captured(1).toInt();
    if (auto m = size.match(text); m.hasMatch()) {
        info.width = m.captured(1).toDouble();
        info.height = m.captured(2).toDouble();
    }
    return info;
}

// Where a design position (pixels at 96 per inch from the band's left) lands on the PDF page: the
// pages have 10 mm margins.
inline double designToPoints(double pixels) { return 10 / 25.4 * 72 + pixels * 0.75; }
