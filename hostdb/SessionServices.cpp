// Session services of the host: company context, user and current screen, permissions, national
// language settings, replication mode, and the digits-only helper.
#include "HostDb.h"
#include "Services.h"
#include "Sql.h"

namespace hostdb {

// Keeps only the digits, in their order and as text, so leading zeros survive. Text without a
// digit gives an empty string, which kelba.so_numero below turns into null.
QString onlyDigits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // The explicit range admits ASCII digits only; QChar::isDigit would also let through the
    // digits of other scripts.
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

namespace {

// A column name cannot be a bind, so callers put this result into the SQL text with arg(); it
// comes from this fixed list and never from a caller's text. A new Action needs a case of its own,
// or it would fall through to no_insert.
const char* actionColumn(Action action)
{
    switch (action) {
    case Action::Insert: return "no_insert";
    case Action::Update: return "no_update";
    case Action::Delete: return "no_delete";
    }
    return "no_insert";
}

// 1 when the current user may not do `action` on the current screen; null when nothing says so.
QVariant denied(db::sqlite::Connection& conn, Action action)
{
    const QVariant user = conn.sessionValue(session::user);
    const QVariant screen = conn.sessionValue(session::screen);
    // Without both a user and a screen there is no row to look for, so the answer is null and the
    // table is not read.
    if (sql::isNull(user) || sql::isNull(screen))
        return {};
    // The stored column comes back as it is: 1 for denied, 0 for allowed, null when the pair has
    // no row. A caller must therefore tell 0 from null if the difference matters to it.
    return sql::scalar(conn,
                       QStringLiteral("select %1 from kelba.permissao where upper(usuario) = upper(:usuario) "
                                      "and upper(tela) = upper(:tela)")
                           .arg(QLatin1String(actionColumn(action))),
                       {{QStringLiteral("usuario"), user}, {QStringLiteral("tela"), screen}});
}

// A missing, null or blank argument becomes null and other text loses its outer spaces: "  abc "
// is kept as "abc". After set_usuario or set_tela with a blank, denied() thus finds no user or
// screen.
QVariant textArgument(const QVariantList& args, int i)
{
    if (i >= args.size() || sql::isNull(args[i]))
        return {};
    const QString text = args[i].toString().trimmed();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}  // namespace

// Works in two steps: makes sure the row for user and screen exists, then sets the one column of
// the action. The other two actions keep what they had. Both names are stored in upper case, and
// these statements compare them exactly, so the conversion must come before either step.
void setPermission(db::Connection& conn, const QString& user, const QString& screen, Action action, bool isDenied)
{
    const QVariantMap keys{{QStringLiteral("usuario"), user.toUpper()}, {QStringLiteral("tela"), screen.toUpper()}};
    sql::exec(conn,
              QStringLiteral("insert into kelba.permissao (usuario, tela) select :usuario, :tela from dual "
                             "where not exists (select 1 from kelba.permissao where usuario = :usuario and tela = :tela)"),
              keys);
    // The update needs the same two keys plus the value; the insert has no :valor, so it is added
    // to a copy.
    QVariantMap binds = keys;
    binds.insert(QStringLiteral("valor"), isDenied ? 1 : 0);
    sql::exec(conn,
              QStringLiteral("update kelba.permissao set %1 = :valor where usuario = :usuario and tela = :tela")
                  .arg(QLatin1String(actionColumn(action))),
              binds);
}

void registerSessionServices(db::sqlite::Connection& conn)
{
    conn.createFunction(QStringLiteral("kelba.pkg_kelba.set_empresa"), 1,
                        [](db::sqlite::Connection& c, const QVariantList& args) {
                            // A null argument leaves no current company. Otherwise the number is
                            // cut to a whole one, so 3, 3.0 and the text "3" all store 3.
                            if (sql::isNull(args[0]))
                                c.setSessionValue(session::company, QVariant());
                            else
                                c.setSessionValue(session::company, qlonglong(args[0].toDouble()));
                            return QVariant();
                        });
    conn.createFunction(QStringLiteral("kelba.pkg_kelba.get_empresa"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) { return c.sessionValue(session::company); });

    conn.createFunction(QStringLiteral("kelba.pkg_kelba.set_usuario"), 1,
                        [](db::sqlite::Connection& c, const QVariantList& args) {
                            c.setSessionValue(session::user, textArgument(args, 0));
                            return QVariant();
                        });
    conn.createFunction(QStringLiteral("kelba.pkg_kelba.get_usuario"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) { return c.sessionValue(session::user); });
    conn.createFunction(QStringLiteral("kelba.pkg_kelba.set_tela"), 1,
                        [](db::sqlite::Connection& c, const QVariantList& args) {
                            c.setSessionValue(session::screen, textArgument(args, 0));
                            return QVariant();
                        });
    // The three get_no_ functions look the permission up at each call, so a set_tela or
    // set_usuario in between changes the answer at once.
    conn.createFunction(QStringLiteral("kelba.pkg_kelba.get_no_insert"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) { return denied(c, Action::Insert); });
    conn.createFunction(QStringLiteral("kelba.pkg_kelba.get_no_update"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) { return denied(c, Action::Update); });
    conn.createFunction(QStringLiteral("kelba.pkg_kelba.get_no_delete"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) { return denied(c, Action::Delete); });

    // Brazilian conventions; the engine formats dates itself, so they are kept for whoever asks.
    conn.createFunction(QStringLiteral("kelba.set_nls_parameters"), 0, [](db::sqlite::Connection& c, const QVariantList&) {
        c.setSessionValue(QStringLiteral("nls.date_format"), QStringLiteral("DD/MM/YYYY"));
        // The decimal sign comes first, then the group separator: 1.234,50.
        c.setSessionValue(QStringLiteral("nls.numeric_characters"), QStringLiteral(",."));
        c.setSessionValue(QStringLiteral("nls.language"), QStringLiteral("BRAZILIAN PORTUGUESE"));
        return QVariant();
    });

    conn.createFunction(QStringLiteral("kelba.pkg_rpl.enable_replication_mode"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) {
                            // A plain flag, not a counter: one disable ends the mode however many
                            // times it was enabled.
                            c.setSessionValue(session::replication, 1);
                            return QVariant();
                        });
    conn.createFunction(QStringLiteral("kelba.pkg_rpl.disable_replication_mode"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) {
                            c.setSessionValue(session::replication, 0);
                            return QVariant();
                        });

    conn.createFunction(QStringLiteral("kelba.so_numero"), 1, [](db::sqlite::Connection&, const QVariantList& args) {
        if (sql::isNull(args[0]))
            return QVariant();
        // "12.345-6" gives "123456"; "abc" gives null rather than an empty text.
        const QString digits = onlyDigits(args[0].toString());
        return digits.isEmpty() ? QVariant() : QVariant(digits);
    });
}

}  // namespace hostdb
