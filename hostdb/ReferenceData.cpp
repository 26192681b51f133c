/*
 * Reads the fiscal reference tables from JSON and CSV files into typed entries, and counts in a
 * LoadReport what was loaded, skipped and repaired. CSV text is cut by parseCsv, and most readers
 * then reach their fields by header name through CsvTable; the NCM table has a path of its own
 * because it comes in two export formats. A row that fails a check is skipped with a reason and
 * reading goes on, while an unreadable file or a missing column throws. readReferenceData runs the
 * readers over one directory, with a fresh report for each.
 */
#include "ReferenceData.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

namespace hostdb {

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return QString::fromUtf8(file.readAll());
}

// Cuts after the last forward slash, so the report shows "cst.csv" for "data/cst/cst.csv"; a path
// without a slash is returned whole.
QString fileName(const QString& path) { return path.section(QLatin1Char('/'), -1); }

// Compares with '0' to '9' because QChar::isDigit would also accept the digits of other scripts.
// "0101.21.00" gives "01012100".
QString digitsOf(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

// Blanks of every kind (the tables carry non-breaking spaces) trimmed and collapsed.
QString cleanText(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text.simplified();
}

// A CSV file as rows of named fields; rows whose field count differs from the header's are skipped.
class CsvTable {
public:
    // Loads the whole table at once. An empty file leaves it without header or rows, and the
    // reader then returns nothing instead of throwing.
    CsvTable(const QString& path, LoadReport& report)
    {
        report.source = fileName(path);
        std::vector<QStringList> rows = parseCsv(readText(path));
        if (rows.empty())
            return;
        header_ = rows.front();
        // Names are trimmed so that a blank around a heading does not hide its column. If a name
        // occurs twice, the later column replaces the earlier one.
        for (int i = 0; i < header_.size(); ++i)
            index_.insert(header_[i].trimmed(), i);
        for (size_t r = 1; r < rows.size(); ++r) {
            // parseCsv returns an empty line as one empty field. This test comes before the field
            // count so that blank lines are not reported as skipped.
            if (rows[r].size() == 1 && rows[r].front().trimmed().isEmpty())
                continue;   // blank line
            // field() relies on this: with every kept row as long as the header, an index taken
            // from the header is in range.
            if (rows[r].size() != header_.size()) {
                report.skip(QStringLiteral("wrong number of fields"));
                continue;
            }
            rows_.push_back(rows[r]);
        }
    }
    const std::vector<QStringList>& rows() const { return rows_; }
    QString field(const QStringList& row, const QString& name) const
    {
        auto it = index_.find(name);
        // Throwing on an unknown name keeps a renamed column from loading as blank data. It
        // happens when a row is read, so a table with a header alone does not reach it.
        if (it == index_.end())
            throw std::runtime_error(QStringLiteral("column %1 missing").arg(name).toStdString());
        return row.at(*it);
    }

private:
    QStringList header_;
    QHash<QString, int> index_;
    std::vector<QStringList> rows_;
};

// "dd/mm/yyyy". The tables hold tens of thousands of them: that exact shape is read digit by digit,
// anything else by Qt's format reader, which takes what it takes.
QDate brazilianDate(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.size() == 10 && t[2] == QLatin1Char('/') && t[5] == QLatin1Char('/')) {
        int digits[8];
        int n = 0;
        // The places of the eight digits; 2 and 5 hold the slashes. Stopping at the first other
        // character leaves n below 8 and sends the text to Qt's reader.
        for (qsizetype at : {0, 1, 3, 4, 6, 7, 8, 9}) {
            const char16_t c = t[at].unicode();
            if (c < u'0' || c > u'9')
                break;
            digits[n++] = c - u'0';
        }
        // "01/04/2022" gives the digits 0 1 0 4 2 0 2 2, hence year 2022, month 4, day 1. An
        // impossible day such as 31/02/2022 makes an invalid QDate, which callers must test for.
        if (n == 8)
            return QDate(digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7], digits[2] * 10 + digits[3],
                         digits[0] * 10 + digits[1]);
    }
    return QDate::fromString(t.toString(), QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

// Adds up the counts of all skip reasons. Repairs are left out, because a repaired row can still
// be loaded.
int LoadReport::skippedCount() const
{
    int n = 0;
    for (int v : skipped)
        n += v;
    return n;
}

// One line with the file and its loaded count, then an indented line for each skip reason and each
// kind of repair.
QStringList LoadReport::summary() const
{
    QStringList lines{QStringLiteral("%1: %2 loaded").arg(source).arg(loaded)};
    for (auto it = skipped.begin(); it != skipped.end(); ++it)
        lines << QStringLiteral("  skipped %1 (%2)").arg(it.value()).arg(it.key());
    for (auto it = repaired.begin(); it != repaired.end(); ++it)
        lines << QStringLiteral("  repaired %1 (%2)").arg(it.value()).arg(it.key());
    return lines;
}

std::vector<QStringList> parseCsv(const QString& input, QChar separator)
{
    // Fields are cut from the text in runs between the characters that matter (separator, quote,
    // line break), not built character by character: a table of ten thousand lines is read at once.
    std::vector<QStringList> rows;
    // A byte order mark left in place would become part of the first header name, and that column
    // would not be found.
    QStringView text(input);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);
    const QChar* const data = text.data();
    const qsizetype size = text.size();
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;   // the current row has content (so a final line without newline counts)
    qsizetype i = 0;
    while (i < size) {
        if (quoted) {
            // Up to the next quote: a doubled one is a quote of the field, a single one ends the quoting.
            const qsizetype quote = text.indexOf(QLatin1Char('"'), i);
            const qsizetype runEnd = quote < 0 ? size : quote;
            field += text.sliced(i, runEnd - i);
            // The quote is never closed: the rest of the text has gone into the field, and the row
            // is still added after the loop because the opening quote set any.
            if (quote < 0)
                break;
            if (quote + 1 < size && data[quote + 1] == QLatin1Char('"')) {
                field += QLatin1Char('"');
                i = quote + 2;
            } else {
                quoted = false;
                i = quote + 1;
            }
            continue;
        }
        qsizetype j = i;
        while (j < size && data[j] != separator && data[j] != QLatin1Char('"') && data[j] != QLatin1Char('\n')
               && data[j] != QLatin1Char('\r'))
            ++j;
        // The run before the special character is stored first. It is added to the field, not
        // assigned, since a field can consist of quoted and unquoted pieces: ab"c" gives abc.
        if (j > i) {
            field += text.sliced(i, j - i);
            any = true;
        }
        if (j == size)
            break;
        const QChar c = data[j];
        i = j + 1;
        if (c == QLatin1Char('"')) {
            quoted = true;
            // Set even if nothing follows, so that a last line holding just "" still counts as a
            // row with one empty field.
            any = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            // A field is due after each separator, so a last line "a," yields a and an empty
            // field.
            any = true;
        } else {
            // CR LF is one line break; taken as two it would add a blank row after each line. A
            // lone CR ends a row as well.
            if (c == QLatin1Char('\r') && i < size && data[i] == QLatin1Char('\n'))
                ++i;
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        }
    }
    // Adds a last row that has no line break after it. After a final line break any is false, so
    // no empty row is added.
    if (any) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

// The environment variable is read on each call and wins over the directory compiled in; unset and
// empty both fall back to the latter.
QString sharedDataDir()
{
    const QString env = qEnvironmentVariable("ERP_SHARED_DATA_DIR");
    if (!env.isEmpty())
        return env;
    return QStringLiteral(ERP_SHARED_DATA_DIR);
}

namespace {

// One line of the federal table, whichever export it came from.
struct NcmLine {
    // The texts as the export has them, neither trimmed nor checked; readNcmTable does both for
    // the two formats.
    QString code, description, start, end;
};

// "Vigente em 02/11/2025" (JSON) or "(Vigente em 02/11/2025)" (CSV).
QDate statedDate(const QString& text)
{
    static const QRegularExpression date(QStringLiteral("(\\d{2}/\\d{2}/\\d{4})"));
    const QRegularExpressionMatch m = date.match(text);
    // Takes the first date found anywhere in the text, so both wordings fit. Without one the
    // result is a null date, which csvNcmLines takes as a reason to look at its next line.
    return m.hasMatch() ? brazilianDate(m.captured(1)) : QDate();
}

// Throws for malformed JSON only. A missing key reads as an empty text or list, so valid JSON with
// other keys gives no lines, or lines that readNcmTable passes over.
std::vector<NcmLine> jsonNcmLines(const QString& path, QDate& stated)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readText(path).toUtf8(), &error);
    if (doc.isNull())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, error.errorString()).toStdString());
    stated = statedDate(doc.object().value(QStringLiteral("Data_Ultima_Atualizacao_NCM")).toString());
    std::vector<NcmLine> lines;
    for (const QJsonValue& value : doc.object().value(QStringLiteral("Nomenclaturas")).toArray()) {
        const QJsonObject o = value.toObject();
        lines.push_back({o.value(QStringLiteral("Codigo")).toString(), o.value(QStringLiteral("Descricao")).toString(),
                         o.value(QStringLiteral("Data_Inicio")).toString(), o.value(QStringLiteral("Data_Fim")).toString()});
    }
    return lines;
}

// The CSV export: title, "(Vigente em ...)", the act and a blank line before the header row.
std::vector<NcmLine> csvNcmLines(const QString& path, QDate& stated, LoadReport& report)
{
    std::vector<NcmLine> lines;
    bool header = false;
    for (const QStringList& row : parseCsv(readText(path), QLatin1Char(';'))) {
        if (!header) {
            // The first date found stays: later lines of the preamble, such as the act with a date
            // of its own, do not replace it.
            if (!stated.isValid())
                stated = statedDate(row.value(0));
            // The row that sets the flag is passed over by the continue below, so data starts on
            // the next row.
            header = row.value(0).trimmed() == QStringLiteral("Código");
            continue;
        }
        if (row.size() == 1 && row.front().trimmed().isEmpty())
            continue;   // blank line
        // Code, description, start and end are the first four columns; further ones are ignored.
        if (row.size() < 4) {
            report.skip(QStringLiteral("wrong number of fields"));
            continue;
        }
        lines.push_back({row[0], row[1], row[2], row[3]});
    }
    // Without this, a file in another layout would look like an empty table, since all its rows
    // would pass as preamble.
    if (!header)
        throw std::runtime_error(QStringLiteral("%1: no header row \"Código;Descrição;...\"").arg(path).toStdString());
    return lines;
}

}  // namespace

// For callers that do not need the date the table states for itself.
std::vector<NcmEntry> readNcm(const QString& path, LoadReport& report)
{
    QDate validFrom;
    return readNcmTable(path, report, validFrom);
}

// Brings both exports to the same lines, then applies one set of rules to them. A name ending in
// .csv, in upper or lower case, is read as CSV and any other as JSON.
std::vector<NcmEntry> readNcmTable(const QString& path, LoadReport& report, QDate& validFrom)
{
    report.source = fileName(path);
    // Cleared first because csvNcmLines looks for a date only while this one is invalid; a date
    // left by the caller would be kept.
    validFrom = QDate();
    const std::vector<NcmLine> lines = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
        ? csvNcmLines(path, validFrom, report) : jsonNcmLines(path, validFrom);

    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    auto clean = [&](QString text) {
        // The expression only where it can match: most texts have no tags.
        if (text.contains(QLatin1Char('<')))
            text.remove(tags);
        text = cleanText(text);
        // The leading dashes of the table's levels ("- - Outros") go; cleanText left single spaces only.
        qsizetype dashes = 0;
        while (dashes < text.size() && (text[dashes] == QLatin1Char('-') || text[dashes] == QLatin1Char(' ')))
            ++dashes;
        // Removes dashes at the start only, so a hyphen inside the description stays.
        text.remove(0, dashes);
        return text;
    };
    // "dddd.dd.dd" (an item) or "dd.dd" (a heading), checked character by character.
    auto shaped = [](const QString& code, const char* shape) {
        const qsizetype length = qsizetype(qstrlen(shape));
        if (code.size() != length)
            return false;
        for (qsizetype i = 0; i < length; ++i) {
            const QChar c = code[i];
            if (shape[i] == 'd' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(shape[i]))
                return false;
        }
        return true;
    };

    std::vector<NcmEntry> out;
    QHash<QString, QString> headings;   // "0101" -> heading text
    QSet<QString> seen;
    for (const NcmLine& line : lines) {
        const QString code = line.code.trimmed();
        if (shaped(code, "dd.dd")) {
            // "01.01" is kept under "0101", the first four digits of its items. The map fills as
            // the lines go by, so a heading must stand before its items to reach their
            // descriptions.
            headings.insert(digitsOf(code), clean(line.description));
            continue;
        }
        if (!shaped(code, "dddd.dd.dd"))
            continue;   // chapters and subheadings are levels of the tree, not goods codes
        NcmEntry e;
        e.formatted = code;
        e.code = digitsOf(code);
        // The first accepted line wins. A code enters seen only at the end of the loop, so a line
        // refused for its dates does not block a later good one.
        if (seen.contains(e.code)) {
            report.skip(QStringLiteral("duplicate NCM"));
            continue;
        }
        e.start = brazilianDate(line.start);
        if (!e.start.isValid()) {
            report.skip(QStringLiteral("start date not dd/mm/yyyy"));
            continue;
        }
        e.end = brazilianDate(line.end);
        // A blank end date means no end and is accepted; text that is present but unreadable drops
        // the line, as otherwise a limited code would look open-ended.
        if (!e.end.isValid() && !line.end.trimmed().isEmpty()) {
            report.skip(QStringLiteral("end date not dd/mm/yyyy"));
            continue;
        }
        // 31/12/9999 becomes a null date, so that open-ended has one form whether the export
        // writes it or leaves it blank.
        if (e.end.isValid() && e.end.year() == 9999)
            e.end = QDate();   // open-ended
        const QString text = clean(line.description);
        const QString head = headings.value(e.code.left(4));
        // An item often says little alone: "Outros" under the heading "Cavalos" becomes "Cavalos -
        // Outros".
        e.description = head.isEmpty() ? text : head + QStringLiteral(" - ") + text;
        if (e.description.isEmpty()) {
            report.skip(QStringLiteral("no description"));
            continue;
        }
        seen.insert(e.code);
        out.push_back(e);
    }
    report.loaded = int(out.size());
    return out;
}

std::vector<CestEntry> readCest(const QString& path, LoadReport& report)
{
    CsvTable table(path, report);
    static const QRegularExpression codeShape(QStringLiteral("^\\d{2}\\.\\d{3}\\.\\d{2}$"));
    std::vector<CestEntry> out;
    QSet<QString> seen;
    for (const QStringList& row : table.rows()) {
        CestEntry e;
        e.code = cleanText(table.field(row, QStringLiteral("code")));
        // cleanText leaves single spaces inside the code; removing them makes "01. 001.00" pass as
        // "01.001.00".
        e.code.remove(QLatin1Char(' '));
        if (!codeShape.match(e.code).hasMatch()) {
            report.skip(QStringLiteral("CEST code not dd.ddd.dd"));
            continue;
        }
        if (seen.contains(e.code)) {
            report.skip(QStringLiteral("duplicate CEST code"));
            continue;
        }
        e.description = cleanText(table.field(row, QStringLiteral("name")));
        for (QString ncm : table.field(row, QStringLiteral("ncms")).split(QLatin1Char(','))) {
            ncm = cleanText(ncm);
            if (ncm.isEmpty()) {
                // Splitting an empty column still gives one blank entry. It counts as a repair
                // only if the column holds something, as in "0401,,0402"; a wholly blank column is
                // reported once, after the loop.
                if (!table.field(row, QStringLiteral("ncms")).trimmed().isEmpty())
                    report.repair(QStringLiteral("blank NCM entry dropped"));
                continue;
            }
            const QString digits = digitsOf(ncm);
            // Comparing with the bare digits refuses an entry with a dot or a letter in it. The
            // entry alone is dropped, and the CEST stays.
            if (digits != ncm || digits.size() < 2 || digits.size() > 8) {
                report.repair(QStringLiteral("NCM entry not 2 to 8 digits dropped"));
                continue;
            }
            if (digits.size() == 3) {
                // Chapters below 10 lost their leading zero when the table went through a spreadsheet.
                ncm = QLatin1Char('0') + digits;
                // For example "401" is stored as "0401".
                report.repair(QStringLiteral("three-digit NCM prefix given its leading zero"));
            }
            e.ncms << ncm;
        }
        if (e.ncms.isEmpty())
            report.repair(QStringLiteral("catch-all CEST without NCM kept"));
        seen.insert(e.code);
        out.push_back(e);
    }
    report.loaded = int(out.size());
    return out;
}

std::vector<CfopEntry> readCfop(const QString& path, LoadReport& report)
{
    CsvTable table(path, report);
    std::vector<CfopEntry> out;
    QSet<int> seen;
    for (const QStringList& row : table.rows()) {
        CfopEntry e;
        bool ok = false;
        const QString code = table.field(row, QStringLiteral("code")).trimmed();
        e.code = code.toInt(&ok);
        // The length is checked beside the conversion because toInt would also take "102".
        if (!ok || code.size() != 4) {
            report.skip(QStringLiteral("CFOP code not four digits"));
            continue;
        }
        // The direction must be one of the two known words; a row with another is skipped, not
        // given a default.
        const QString direction = table.field(row, QStringLiteral("type_in_out")).trimmed();
        if (direction == QLatin1String("in"))
            e.operation = QStringLiteral("E");
        else if (direction == QLatin1String("out"))
            e.operation = QStringLiteral("S");
        else {
            report.skip(QStringLiteral("direction neither in nor out"));
            continue;
        }
        if (seen.contains(e.code)) {
            report.skip(QStringLiteral("duplicate CFOP"));
            continue;
        }
        e.name = cleanText(table.field(row, QStringLiteral("name")));
        seen.insert(e.code);
        out.push_back(e);
    }
    report.loaded = int(out.size());
    return out;
}

std::vector<CstEntry> readCst(const QString& path, const QString& group, LoadReport& report)
{
    CsvTable table(path, report);
    // The same file is read once per group, so the group tells the reports apart. It must follow
    // the CsvTable constructor, which sets source.
    report.source += QStringLiteral(" (%1)").arg(group);
    static const QRegularExpression codeShape(QStringLiteral("^\\d{2}$"));
    std::vector<CstEntry> out;
    for (const QStringList& row : table.rows()) {
        // Rows of other groups are not errors, so they pass without being counted as skipped.
        if (table.field(row, QStringLiteral("tax_group_id:id")).trimmed() != group)
            continue;
        CstEntry e;
        e.code = table.field(row, QStringLiteral("code")).trimmed();
        if (!codeShape.match(e.code).hasMatch()) {
            report.skip(QStringLiteral("CST code not two digits"));
            continue;
        }
        const QString type = table.field(row, QStringLiteral("cst_type")).trimmed();
        // Only "in" gives E; other contents of the column give S.
        e.operation = type == QLatin1String("in") ? QStringLiteral("E") : QStringLiteral("S");
        e.name = cleanText(table.field(row, QStringLiteral("name")));
        out.push_back(e);
    }
    report.loaded = int(out.size());
    return out;
}

std::vector<NatureEntry> readNatures(const QString& path, LoadReport& report)
{
    // The file has no CST column: the group in the row's id decides it (output / input situation).
    struct Group { const char* marker; const char* out; const char* in; };
    // The markers carry underscores on both sides so that they match whole parts of the id. A null
    // input situation means the group exists for outputs alone.
    static const Group groups[] = {
        {"_monofasico_", "02", "70"}, {"_0_", "06", "73"},    {"_susp_", "08", "74"},
        {"_seminc_", "08", "74"},     {"_isento_", "07", "71"}, {"_st_", "05", "75"},
        {"_value_", "03", nullptr},
    };
    CsvTable table(path, report);
    std::vector<NatureEntry> out;
    QSet<QString> seen;
    static const QRegularExpression codeShape(QStringLiteral("^\\d{3}$"));
    for (const QStringList& row : table.rows()) {
        // The added underscore lets a marker match at the end: an id ending in "_st" then contains
        // "_st_".
        const QString id = table.field(row, QStringLiteral("id")).trimmed() + QLatin1Char('_');
        const Group* group = nullptr;
        // The search does not stop at the first hit, so the order of the table matters: with two
        // markers in one id, the later entry decides.
        for (const Group& g : groups)
            if (id.contains(QLatin1String(g.marker)))
                group = &g;
        if (!group) {
            report.skip(QStringLiteral("company regime, not a revenue nature"));
            continue;
        }
        const QString code = table.field(row, QStringLiteral("code")).trimmed();
        if (!codeShape.match(code).hasMatch() || code == QLatin1String("000")) {
            report.skip(QStringLiteral("nature code not three digits"));
            continue;
        }
        // One row usually makes two entries: code 101 in the "_st_" group gives 05/101 and 75/101,
        // whereas in "_value_" it gives 03/101 alone.
        for (const char* cst : {group->out, group->in}) {
            if (!cst)
                continue;
            const QString key = QLatin1String(cst) + QLatin1Char('/') + code;
            // Checked per pair because groups share situations: "_susp_" and "_seminc_" both use
            // 08 and 74. The first row keeps the pair, and a full repeat adds two to the skip
            // count.
            if (seen.contains(key)) {
                report.skip(QStringLiteral("same (CST, code) listed again"));
                continue;
            }
            seen.insert(key);
            out.push_back({QLatin1String(cst), code, cleanText(table.field(row, QStringLiteral("name"))),
                           cleanText(table.field(row, QStringLiteral("ncms")))});
        }
    }
    report.loaded = int(out.size());
    return out;
}

std::vector<FcpEntry> readFcp(const QString& path, LoadReport& report)
{
    CsvTable table(path, report);
    std::vector<FcpEntry> out;
    for (const QStringList& row : table.rows()) {
        FcpEntry e;
        e.uf = table.field(row, QStringLiteral("uf")).trimmed().toUpper();
        bool ok = false;
        e.rate = table.field(row, QStringLiteral("aliquota_fcp")).trimmed().toDouble(&ok);
        if (e.uf.size() != 2 || !ok) {
            report.skip(QStringLiteral("state or rate unreadable"));
            continue;
        }
        out.push_back(e);
    }
    report.loaded = int(out.size());
    return out;
}

std::vector<StateEntry> readStates(const QString& path, LoadReport& report)
{
    CsvTable table(path, report);
    std::vector<StateEntry> out;
    for (const QStringList& row : table.rows()) {
        StateEntry e;
        e.uf = table.field(row, QStringLiteral("uf")).trimmed().toUpper();
        e.name = cleanText(table.field(row, QStringLiteral("nome")));
        bool ok = false;
        e.ibgeCode = table.field(row, QStringLiteral("codigo_uf")).trimmed().toInt(&ok);
        e.region = cleanText(table.field(row, QStringLiteral("regiao")));
        // A state needs its two-letter code, a numeric IBGE code and a name; the region may be
        // blank.
        if (e.uf.size() != 2 || !ok || e.name.isEmpty()) {
            report.skip(QStringLiteral("state row incomplete"));
            continue;
        }
        out.push_back(e);
    }
    report.loaded = int(out.size());
    return out;
}

// Reads the tables one after another from fixed names under dir. An exception from a reader ends
// the whole load, so the caller gets all the tables or none.
ReferenceData readReferenceData(const QString& dir)
{
    ReferenceData d;
    // Gives each reader a report of its own. The extra arguments go between path and report, where
    // readCst takes its group, and the reports keep the order of the calls below.
    auto read = [&](auto reader, const QString& file, auto& target, auto... extra) {
        LoadReport report;
        target = reader(dir + QLatin1Char('/') + file, extra..., report);
        d.reports.push_back(report);
    };
    read(readNcm, QStringLiteral("ncm/ncm-2025-11.json"), d.ncm);
    read(readCest, QStringLiteral("cest/cest-2024.csv"), d.cest);
    read(readCfop, QStringLiteral("cfop/cfop-2024.csv"), d.cfop);
    read(readCst, QStringLiteral("cst/cst.csv"), d.cstIpi, QStringLiteral("tax_group_ipi"));
    // The PIS rows alone fill the list used for both PIS and COFINS.
    read(readCst, QStringLiteral("cst/cst.csv"), d.cstPisCofins, QStringLiteral("tax_group_pis"));
    read(readNatures, QStringLiteral("natureza-receita/natureza-receita.csv"), d.natures);
    read(readFcp, QStringLiteral("fcp/fcp-por-uf.csv"), d.fcp);
    read(readStates, QStringLiteral("uf/estados.csv"), d.states);
    return d;
}

}  // namespace hostdb
