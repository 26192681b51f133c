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

// The host names its foreign keys FK$<child table>$<column>.
void splitForeignKey(const QString& constraint, EDBEngineError::Detail& detail)
{
    detail.constraint = constraint;
    const QStringList parts = constraint.section(QLatin1Char('.'), -1).split(QLatin1Char('$'));
    if (parts.size() == 3 && parts[0].compare(QLatin1String("fk"), Qt::CaseInsensitive) == 0) {
        detail.table = parts[1].toLower();
        detail.column = parts[2].toLower();
    }
}

QString captured(const QString& message, const char* pattern)
{
    const QRegularExpression re{QString::fromLatin1(pattern)};
    const QRegularExpressionMatch m = re.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

EDBEngineError::Detail errorDetail(int rc, const QString& message)
{
    EDBEngineError::Detail detail;
    switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        detail.kind = ErrorKind::Unique;
        splitColumn(captured(message, "UNIQUE constraint failed:\\s*([^,\\n]+)"), detail);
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
        detail.kind = ErrorKind::ForeignKey;
        return detail;
    default:
        break;
    }
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        detail.kind = ErrorKind::LockTimeout;
        return detail;
    }
    // The host's triggers raise in the server's own form.
    if (message.contains(QLatin1String("ORA-02292")) || message.contains(QLatin1String("ORA-02291"))) {
        detail.kind = ErrorKind::ForeignKey;
        splitForeignKey(captured(message, "\\(([\\w.$#]+)\\)"), detail);
    } else if (message.contains(QLatin1String("ORA-00001"))) {
        detail.kind = ErrorKind::Unique;
        detail.constraint = captured(message, "\\(([\\w.$#]+)\\)");
    } else if (message.contains(QLatin1String("ORA-01400"))) {
        detail.kind = ErrorKind::NotNull;
        splitColumn(captured(message, "\\(([\\w.$#\"]+)\\)").remove(QLatin1Char('"')), detail);
    } else if (message.contains(QLatin1String("ORA-02290"))) {
        detail.kind = ErrorKind::Check;
        detail.constraint = captured(message, "\\(([\\w.$#]+)\\)");
    }
    return detail;
}

}  // namespace db::sqlite
