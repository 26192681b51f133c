/*
 * Turns a failed libpq result, or a connection failure without one, into an EDBEngineError. The
 * SQLSTATE picks the error kind and an Oracle-style first line, while the server's diagnostic
 * fields fill in the table, column and constraint. A state without a branch of its own leaves that
 * line empty, and the server's text is then searched for an application error. Nothing is kept
 * between calls except a compiled pattern.
 */
#include "ErrorDetail.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace db::postgresql {

namespace {

QString field(const pg_result* r, int code)
{
    // A null result or an absent field both become an empty string, so callers need no null
    // checks.
    const char* value = r ? PQresultErrorField(r, code) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

QString qualified(const QString& schema, const QString& name)
{
    // Without a schema the bare name is returned, and an empty name stays empty rather than
    // becoming "schema.".
    return schema.isEmpty() || name.isEmpty() ? name : schema + QLatin1Char('.') + name;
}

}  // namespace

// Six bits a character, as the server packs it.
int sqlstateCode(const char* state)
{
    int code = 0;
    // The first character takes the lowest bits: "23505" gives 2 + (3 << 6) + (5 << 12) + (0 <<
    // 18) + (5 << 24) = 83906754. A null or empty state gives 0.
    for (int i = 0; state && state[i] && i < 5; ++i) code |= ((state[i] - '0') & 0x3F) << (6 * i);
    return code;
}

EDBEngineError engineError(const pg_result* r, const QString& connectionMessage, bool connectionLost, int lockTimeoutMs)
{
    const QByteArray state = r && PQresultErrorField(r, PG_DIAG_SQLSTATE) ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE))
                                                                            : QByteArray();
    QString server = field(r, PG_DIAG_MESSAGE_PRIMARY);
    // With no primary message, as when there is no result, the connection's own text stands in.
    if (server.isEmpty()) server = connectionMessage.trimmed();
    const QString detailText = field(r, PG_DIAG_MESSAGE_DETAIL);
    const QString schema = field(r, PG_DIAG_SCHEMA_NAME);
    EDBEngineError::Detail detail;
    detail.table = qualified(schema, field(r, PG_DIAG_TABLE_NAME));
    detail.column = field(r, PG_DIAG_COLUMN_NAME);
    detail.constraint = field(r, PG_DIAG_CONSTRAINT_NAME);
    // Used in the message only; detail.constraint keeps the bare name, whereas detail.table
    // carries its schema.
    const QString constraint = qualified(schema, detail.constraint);

    QString oracle;
    // Tested first, so a lost connection outranks whatever state the result carries.
    if (connectionLost || state.startsWith("08")) {
        detail.kind = ErrorKind::ConnectionLost;
        oracle = QStringLiteral("ORA-03113: end-of-file on communication channel (connection to the database server lost)");
    } else if (state == "23505") {
        detail.kind = ErrorKind::Unique;
        // "Key (codigo, uf)=(1, SP) already exists.": the key's columns; the column, when it has one.
        const QRegularExpressionMatch key = QRegularExpression(QStringLiteral("^Key \\(([\\w, ]+)\\)=")).match(detailText);
        // A key over an expression, such as lower(nome), does not match and leaves the columns
        // empty.
        if (key.hasMatch()) {
            detail.columns = key.captured(1).split(QStringLiteral(", "));
            if (detail.columns.size() == 1) detail.column = detail.columns.front();
        }
        oracle = QStringLiteral("ORA-00001: unique constraint (%1) violated").arg(constraint);
    } else if (state == "23503") {
        detail.kind = ErrorKind::ForeignKey;
        // Both directions of a foreign key failure share this state; only the detail text tells
        // them apart.
        detail.stillReferenced = detailText.contains(QLatin1String("is still referenced"));
        oracle = detail.stillReferenced
                     ? QStringLiteral("ORA-02292: integrity constraint (%1) violated - child record found").arg(constraint)
                     : QStringLiteral("ORA-02291: integrity constraint (%1) violated - parent key not found").arg(constraint);
    } else if (state == "23502") {
        detail.kind = ErrorKind::NotNull;
        oracle = QStringLiteral("ORA-01400: cannot insert NULL into (%1)").arg(qualified(detail.table, detail.column));
    } else if (state == "23514") {
        detail.kind = ErrorKind::Check;
        oracle = QStringLiteral("ORA-02290: check constraint (%1) violated").arg(constraint);
    } else if (state == "55P03") {
        detail.kind = ErrorKind::LockTimeout;
        // 5000 ms reads as "5 s", 2500 as "2.5 s".
        oracle = QStringLiteral("ORA-00054: resource busy: another user is changing this row; waited %1 s").arg(lockTimeoutMs / 1000.0);
    } else if (state == "40P01" || state == "40001") {
        detail.kind = ErrorKind::Deadlock;
        oracle = QStringLiteral("ORA-00060: deadlock detected while waiting for resource");
    }
    // The host's own rules raise their message in the host database's form already: "ORA-20nnn: <text>".
    static const QRegularExpression application(QStringLiteral("ORA-(20\\d{3}):\\s*([^\\n]*)"));
    // Applies only when no state matched above. "ORA-20015: Pedido fechado" gives number 20015 and
    // that text, and the message stays the server's own, without a second ORA line.
    if (const QRegularExpressionMatch m = application.match(server); oracle.isEmpty() && m.hasMatch()) {
        detail.kind = ErrorKind::Application;
        detail.number = m.captured(1).toInt();
        detail.text = m.captured(2).trimmed();
    }
    const QString message = oracle.isEmpty() ? server : oracle + QLatin1Char('\n') + server;
    return EDBEngineError(message, sqlstateCode(state.constData()), detail);
}

}  // namespace db::postgresql
