/*
 * Converts a list of lines to and from plain text and comma text, and looks up name=value lines.
 * Both setters build the new list before replacing lines_ and calling changed(), so an OnChange
 * handler reads the new content.
 */
#include "TStrings.h"

namespace db {

QString TStrings::Text() const
{
    qsizetype size = 0;
    for (const QString& line : lines_) size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines_) {
        text += line;
        text += QLatin1StringView("\r\n");
    }
    return text;
}

void TStrings::SetText(const QString& text)
{
    QString normalized = text;
    // CR LF must go first, or its CR would become a second line break.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    // Drops only the piece after a final break: "a\n\n" gives "a" and "", and empty text gives no
    // lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    lines_ = lines;
    changed();
}

QString TStrings::CommaText() const
{
    QStringList items;
    for (const QString& line : lines_) {
        // An empty line is quoted too, since SetCommaText reads no item after a trailing comma.
        if (line.isEmpty() || line.contains(u' ') || line.contains(u',') || line.contains(u'"'))
            items.append(QLatin1Char('"') + QString(line).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"'));
        else
            items.append(line);
    }
    return items.join(u',');
}

void TStrings::SetCommaText(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && text[i] == u' ') ++i;
        if (i >= n) break;
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') { item += u'"'; i += 2; continue; }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != u',' && text[i] != u' ') item += text[i++];
        }
        items.append(item);
        while (i < n && text[i] == u' ') ++i;
        // Blanks separate items as well: a b,,c gives a, b, an empty item and c.
        if (i < n && text[i] == u',') ++i;
    }
    lines_ = items;
    changed();
}

QString TStrings::Values(const QString& name) const
{
    for (const QString& line : lines_) {
        const qsizetype eq = line.indexOf(u'=');
        // Only the first '=' splits, so a=b=c yields b=c for a.
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

}  // namespace db
