/*
 * Sorts the raw text of a database error into a db::EngineErrorDetail, for callers that hold
 * nothing but the message. The patterns are tried in a fixed order and the first that matches
 * decides the kind. SQLite's wording and the ORA- codes lead to the same kinds, with table,
 * columns or constraint filled in only where the text gives them.
 */
#include "ErrorText.h"

#include <QRegularExpression>

namespace hostdb {

namespace {

// Matches whole words in any case, so "deleted" does not count as "delete". The word goes into the
// pattern unescaped and must be plain letters.
bool mentions(const QString& text, const char* word)
{
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word)), QRegularExpression::CaseInsensitiveOption)
        .match(text)
        .hasMatch();
}

db::EngineErrorDetail ofKind(db::ErrorKind kind)
{
    db::EngineErrorDetail error;
    error.kind = kind;
    return error;
}

}  // namespace

db::EngineErrorDetail readErrorText(const QString& raw)
{
    using db::ErrorKind;
    const QString text = raw.trimmed();

    // The host's own rules: the text after the code is written for the user.
    static const QRegularExpression application(QStringLiteral("ORA-(20\\d{3}):\\s*([^\\n]*)"));
    // A code with nothing after it is not accepted here and goes on to the later patterns, as
    // there would be no text to show.
    if (auto m = application.match(text); m.hasMatch() && !m.captured(2).trimmed().isEmpty()) {
        db::EngineErrorDetail error = ofKind(ErrorKind::Application);
        error.number = m.captured(1).toInt();
        error.text = m.captured(2).trimmed();
        return error;
    }

    // "kelba_fis.x.A, kelba_fis.x.B": the table of the first, and every column.
    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed:\\s*([^\\n]+)"));
    if (auto m = unique.match(text); m.hasMatch()) {
        db::EngineErrorDetail error = ofKind(ErrorKind::Unique);
        const QStringList parts = m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            error.table = parts.front().trimmed().section(QLatin1Char('.'), 0, -2);
        for (const QString& part : parts)
            error.columns << part.trimmed().section(QLatin1Char('.'), -1);
        return error;
    }
    if (text.contains(QLatin1String("ORA-00001")))
        return ofKind(ErrorKind::Unique);

    // The host names its foreign keys FK$<child table>$<column>.
    static const QRegularExpression childFound(QStringLiteral("ORA-02292:.*\\(([\\w#]+\\.FK\\$[\\w#]+\\$)"));
    // The capture keeps the schema and stops at the second "$": "(KELBA_FIS.FK$CEST$X)" gives
    // "KELBA_FIS.FK$CEST$", enough for the child table to be read from it.
    if (text.contains(QLatin1String("ORA-02292"))) {
        db::EngineErrorDetail error = ofKind(ErrorKind::ForeignKey);
        error.stillReferenced = true;
        if (auto m = childFound.match(text); m.hasMatch())
            error.constraint = m.captured(1);
        return error;
    }
    if (text.contains(QLatin1String("ORA-02291")))
        return ofKind(ErrorKind::ForeignKey);
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive)) {
        // Deleting a row still in use is reported by the host's triggers above; SQLite's own message,
        // which names no table, is then about a code that does not exist, unless the statement
        // quoted with it says otherwise.
        db::EngineErrorDetail error = ofKind(ErrorKind::ForeignKey);
        error.stillReferenced = mentions(text, "delete");
        return error;
    }

    // "kelba_fis.cest.descricao" splits at its last dot into table "kelba_fis.cest" and column
    // "descricao".
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed:\\s*([^\\s,]+)"));
    if (auto m = notNull.match(text); m.hasMatch()) {
        db::EngineErrorDetail error = ofKind(ErrorKind::NotNull);
        error.table = m.captured(1).section(QLatin1Char('.'), 0, -2);
        error.column = m.captured(1).section(QLatin1Char('.'), -1);
        return error;
    }
    // The greedy start runs to the last dot, so of a quoted schema, table and column only the
    // column is kept.
    static const QRegularExpression oracleNull(QStringLiteral("ORA-01400:.*\\.\"?(\\w+)\"?\\)"));
    if (auto m = oracleNull.match(text); m.hasMatch()) {
        db::EngineErrorDetail error = ofKind(ErrorKind::NotNull);
        error.column = m.captured(1);
        return error;
    }

    static const QRegularExpression check(QStringLiteral("CHECK constraint failed:\\s*([^\\n]+)"));
    static const QRegularExpression oracleCheck(QStringLiteral("ORA-02290:.*\\(([\\w.$#]+)\\)"));
    for (const QRegularExpression* form : {&check, &oracleCheck}) {
        if (auto m = form->match(text); m.hasMatch()) {
            db::EngineErrorDetail error = ofKind(ErrorKind::Check);
            error.constraint = m.captured(1).trimmed();
            return error;
        }
    }

    // Both SQLite wordings are tested because neither contains the other.
    if (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive) || text.contains(QLatin1String("ORA-00054")))
        return ofKind(ErrorKind::LockTimeout);

    // Unrecognised text keeps no detail; userMessage then quotes its first line.
    return ofKind(ErrorKind::Other);
}

}  // namespace hostdb
