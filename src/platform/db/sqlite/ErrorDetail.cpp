/*
 * Turns a failed call's SQLite result code and message text into the structured detail of a
 * database error. The constraint codes are tried first, since they settle the kind and leave only
 * names to cut from the message. Busy and locked codes follow, and any other code is judged by the
 * ORA number in the text. The helpers fill parts of one Detail passed by reference, and a name the
 * text does not yield stays empty.
 */
#include "ErrorDetail.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace db::sqlite {

namespace {

// "schema.table.column" -> table "schema.table", column "column".
void splitColumn(const QString& qualified, EDBEngineError::Detail& detail)
{
    const QString name = qualified.trimmed();
    detail.column = name.section(QLatin1Char('.'), -1);
    detail.table = name.section(QLatin1Char('.'), 0, -2);
}

// "s.t.a, s.t.b": the table of the first, and every column in the key's order.
void splitKey(const QString& list, EDBEngineError::Detail& detail)
{
    const QStringList parts = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return;
    // For "s.t.a, s.t.b" this sets table "s.t" and column "a", and the loop then fills columns
    // with "a" and "b". A one-column key fills both column and columns.
    splitColumn(parts.front(), detail);
    for (const QString& part : parts) detail.columns << part.trimmed().section(QLatin1Char('.'), -1);
}

// The host names its foreign keys FK$<child table>$<column>.
void splitForeignKey(const QString& constraint, EDBEngineError::Detail& detail)
{
    detail.constraint = constraint;
    const QStringList parts = constraint.section(QLatin1Char('.'), -1).split(QLatin1Char('$'));
    // "S.FK$ORDERS$CLIENT" loses its schema, splits into three parts and gives table "orders" and
    // column "client". A name of another shape, or with a further $ in it, leaves only the
    // constraint set.
    if (parts.size() == 3 && parts[0].compare(QLatin1String("fk"), Qt::CaseInsensitive) == 0) {
        detail.table = parts[1].toLower();
        detail.column = parts[2].toLower();
    }
}

QString captured(const QString& message, const char* pattern)
{
    const QRegularExpression re{QString::fromLatin1(pattern)};
    const QRegularExpressionMatch m = re.match(message);
    // Only the first group is returned, so each pattern must put the wanted name there. No match
    // gives an empty string, which the callers pass on without a check.
    return m.hasMatch() ? m.captured(1) : QString();
}

// The host's own routines refuse with "ORA-20nnn: <text for the user>".
bool applicationError(const QString& message, EDBEngineError::Detail& detail)
{
    static const QRegularExpression form(QStringLiteral("ORA-(20\\d{3}):\\s*([^\\n]*)"));
    const QRegularExpressionMatch m = form.match(message);
    if (!m.hasMatch()) return false;
    detail.kind = ErrorKind::Application;
    detail.number = m.captured(1).toInt();
    detail.text = m.captured(2).trimmed();
    return true;
}

}  // namespace

EDBEngineError::Detail errorDetail(int rc, const QString& message)
{
    EDBEngineError::Detail detail;
    // Needs the extended code: a plain SQLITE_CONSTRAINT, or the code of a trigger's RAISE,
    // matches no case and is judged by its message below.
    switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        detail.kind = ErrorKind::Unique;
        splitKey(captured(message, "UNIQUE constraint failed:\\s*([^\\n]+)"), detail);
        return detail;
    case SQLITE_CONSTRAINT_NOTNULL:
        detail.kind = ErrorKind::NotNull;
        splitColumn(captured(message, "NOT NULL constraint failed:\\s*([^\\s,]+)"), detail);
        return detail;
    case SQLITE_CONSTRAINT_CHECK:
        detail.kind = ErrorKind::Check;
        detail.constraint = captured(message, "CHECK constraint failed:\\s*([^\\n]+)").trimmed();
        return detail;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        // The engine's own message names nothing; deleting a row in use is the host's triggers' to
        // report, unless the statement quoted with the message was a delete.
        detail.kind = ErrorKind::ForeignKey;
        // The word boundaries keep a column such as deleted_at from passing for a delete.
        detail.stillReferenced = QRegularExpression(QStringLiteral("\\bdelete\\b"), QRegularExpression::CaseInsensitiveOption)
                                     .match(message)
                                     .hasMatch();
        return detail;
    default:
        break;
    }
    // The low byte of an extended code is its primary code, so variants such as
    // SQLITE_BUSY_SNAPSHOT count here too.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        detail.kind = ErrorKind::LockTimeout;
        return detail;
    }
    if (applicationError(message, detail)) return detail;
    // The host's triggers raise in the server's own form.
    if (message.contains(QLatin1String("ORA-02292")) || message.contains(QLatin1String("ORA-02291"))) {
        detail.kind = ErrorKind::ForeignKey;
        // ORA-02292 is a parent row that still has children, ORA-02291 a child whose parent is
        // missing.
        detail.stillReferenced = message.contains(QLatin1String("ORA-02292"));
        splitForeignKey(captured(message, "\\(([\\w.$#]+)\\)"), detail);
    } else if (message.contains(QLatin1String("ORA-00001"))) {
        detail.kind = ErrorKind::Unique;
        detail.constraint = captured(message, "\\(([\\w.$#]+)\\)");
    } else if (message.contains(QLatin1String("ORA-01400"))) {
        detail.kind = ErrorKind::NotNull;
        // The name arrives with each part quoted, as ("S"."T"."C"). The quotes go before the
        // split, which gives table "S.T" and column "C".
        splitColumn(captured(message, "\\(([\\w.$#\"]+)\\)").remove(QLatin1Char('"')), detail);
    } else if (message.contains(QLatin1String("ORA-02290"))) {
        detail.kind = ErrorKind::Check;
        detail.constraint = captured(message, "\\(([\\w.$#]+)\\)");
    }
    return detail;
}

}  // namespace db::sqlite
