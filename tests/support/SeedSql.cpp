/*
 * Turns SQLite seed statements into PostgreSQL ones by text replacement alone, one pattern after
 * another.
 */
#include "SeedSql.h"

#include "ScratchDatabase.h"

#include <QRegularExpression>

namespace testsupport {

QString seedSql(const QString& sql)
{
    if (!onServer()) return sql;
    QString server = sql;
    server.replace(QRegularExpression(QStringLiteral("\"(kelba\\w*)\\.(\\w+)\"")), QStringLiteral("\\1.\\2"));
    server.replace(QRegularExpression(QStringLiteral("\\bNUMBER\\b")), QStringLiteral("numeric"));
    server.replace(QRegularExpression(QStringLiteral("\\bVARCHAR2\\b")), QStringLiteral("varchar"));
    // The word boundaries keep the DATE inside UPDATE from being replaced.
    server.replace(QRegularExpression(QStringLiteral("\\bDATE\\b")), QStringLiteral("timestamp"));
    server.replace(QRegularExpression(QStringLiteral("\\bCLOB\\b")), QStringLiteral("text"));
    // For example, printf('%08d', CODIGO) becomes lpad(CODIGO::text, 8, '0').
    server.replace(QRegularExpression(QStringLiteral("\\bprintf\\('%0(\\d+)d', (\\w+)\\)")), QStringLiteral("lpad(\\2::text, \\1, '0')"));
    return server;
}

}  // namespace testsupport
