// erp-db: creates, upgrades and administers the host's company databases: files, or databases on a
// PostgreSQL server.
#include "ChangeHistory.h"
#include "HostDatabase.h"
#include "HostDb.h"
#include "NcmCopiaLocal.h"
#include "NcmTabelaFederal.h"
#include "Schema.h"
#include "db/Exceptions.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "db/TransactionGuard.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

const char* const kHelp = R"(Usage: erp-db COMMAND ...

DATABASE is a company database file, or the address of a database on a PostgreSQL server,
postgresql://USER:PASSWORD@HOST:PORT/NAME (postgres:// too). Messages show an address without its
password.

Commands:
  create [--demo] DATABASE
      Creates a new company database with every table, sequence and server-side service of the
      host. --demo also loads the public fiscal tables (NCM, CEST, CFOP, CST, revenue natures,
      FCP, states; read from $ERP_SHARED_DATA_DIR) and generates companies, customers, some
      thousand classifications, materials and products. Refuses an existing file. The file is built
      under a temporary name (FILE.creating-XXXXXX) and appears only when complete; what a create
      of FILE that was killed left behind is removed. On a server the database must already exist
      (the administrator makes it with createdb) and hold no company database yet; the login needs
      the right to create roles.
  upgrade DATABASE
      Brings DATABASE to the schema version of this program, in place.
  sql DATABASE "STATEMENT"
      Runs one statement in the host's Oracle SQL. A query prints its rows tab-separated, header
      first; anything else prints "N row(s) affected".
  password DATABASE ROLE [--password-file PATH]
      Sets the password of a database role of DATABASE (KELBA_USER), stored as a slow salted hash.
      The password is read from PATH, or from standard input, less one final line break; never from
      the command line. It is taken exactly as given, spaces included; a double quote or another
      line break is refused.
  grant DATABASE USER SCREEN ACTION...
  deny DATABASE USER SCREEN ACTION...
      Allows or denies USER the ACTIONs (insert, update, delete, all) on the screen SCREEN (the name
      the host makes current, e.g. F_CLASSIFICACAO_FISCAL). Without any row everything is allowed.
  ncm import DATABASE TABLE
      Loads the official federal NCM table TABLE (its JSON or its CSV export) into the local NCM copy
      of DATABASE (kelba_fis.ncm_ws) as if the fiscal web service had delivered it: new codes are
      added in full; known codes keep their formatted code and description and take the validity
      dates; the moment of the update is the date the table says it is in force from. The PIS/COFINS
      situation and rates for natural persons, which the federal table does not give, become 01,
      1.65 and 7.6. Reports what the reader skipped, and the codes added, changed and left alone.
      All or nothing.
  history purge DATABASE BEFORE-DATE
      Deletes the classifications' change history written before BEFORE-DATE (YYYY-MM-DD, at
      midnight) and leaves one history row saying how many rows went and up to when, with the
      login's user name (the USER variable) and "ERP-DB HISTORY PURGE" as its user and program.
      The only way to delete history rows: the database refuses any other change or deletion of
      them. On a server the login must own the history (the one that ran create or upgrade).
  --help
      Shows this text.

Exit status: 0 on success, 1 when the command failed, 2 when the command line is wrong.
)";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// A database as messages show it: a server address without its password.
QString shown(const QString& database) { return db::shownTarget(database); }

int create(const QStringList& args)
{
    bool demo = false;
    QString path;
    for (const QString& a : args) {
        if (a == QLatin1String("--demo"))
            demo = true;
        else if (path.isEmpty() && !a.startsWith(QLatin1String("--")))
            path = a;
        else
            throw UsageError("create takes [--demo] DATABASE");
    }
    if (path.isEmpty())
        throw UsageError("create needs a DATABASE");
    QElapsedTimer timer;
    timer.start();
    hostdb::DemoOptions options;
    options.progress = [](const QString& stage) { out() << "  " << stage << "...\n" << Qt::flush; };
    const hostdb::DemoReport report = hostdb::createDatabase(path, demo, options);
    for (const hostdb::LoadReport& load : report.loads)
        for (const QString& line : load.summary())
            out() << line << '\n';
    for (auto it = report.rows.begin(); it != report.rows.end(); ++it)
        out() << QStringLiteral("%1: %2 row(s)\n").arg(it.key(), QString::number(it.value()));
    // One arg() call for all: a second one would replace a "%1" inside the path.
    out() << QStringLiteral("created %1 (schema version %2) in %3 s\n")
                 .arg(shown(path), QString::number(hostdb::latestSchemaVersion()),
                      QString::number(double(timer.elapsed()) / 1000.0, 'f', 2));
    return 0;
}

int upgrade(const QStringList& args)
{
    if (args.size() != 1)
        throw UsageError("upgrade takes DATABASE");
    const hostdb::UpgradeResult r = hostdb::upgradeDatabase(args[0]);
    if (r.from == r.to)
        out() << QStringLiteral("%1 is already at schema version %2\n").arg(shown(args[0]), QString::number(r.to));
    else
        out() << QStringLiteral("%1 upgraded from schema version %2 to %3\n")
                     .arg(shown(args[0]), QString::number(r.from), QString::number(r.to));
    return 0;
}

// Tabs and line breaks inside a value would break the columns.
QString cell(db::TField& field)
{
    if (field.IsNull())
        return {};
    if (field.DataType() == db::TFieldType::Blob)
        return QStringLiteral("<%1 bytes>").arg(field.AsBytes().size());
    QString text = field.AsString();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

int runSql(const QStringList& args)
{
    if (args.size() != 2)
        throw UsageError("sql takes DATABASE \"STATEMENT\"");
    auto conn = hostdb::openDatabase(args[0]);
    db::TDatabase database;
    database.SetHandle(conn.get());
    const bool rows = conn->prepare(args[1]).returnsRows();
    db::TQuery query;
    query.SQL().SetText(args[1]);
    if (!rows) {
        query.ExecSQL();
        out() << QStringLiteral("%1 row(s) affected\n").arg(query.RowsAffected());
        return 0;
    }
    query.Open();
    QStringList header;
    for (int i = 0; i < query.FieldCount(); ++i)
        header << query.Fields(i).FieldName();
    out() << header.join(QLatin1Char('\t')) << '\n';
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList line;
        for (int i = 0; i < query.FieldCount(); ++i)
            line << cell(query.Fields(i));
        out() << line.join(QLatin1Char('\t')) << '\n';
    }
    return 0;
}

// The whole file, or standard input (one line typed without echo on a terminal), less one final line
// break; spaces and anything else stay as given.
QString readSecret(const QString& file)
{
    QByteArray bytes;
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(file, f.errorString()).toStdString());
        bytes = f.readAll();
    } else {
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        if (isatty(STDIN_FILENO)) {
            std::fputs("Password: ", stderr);
            termios saved{};
            tcgetattr(STDIN_FILENO, &saved);
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
            bytes = in.readLine();
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            std::fputs("\n", stderr);
        } else {
            bytes = in.readAll();
        }
    }
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.isEmpty())
        throw std::runtime_error("no password given");
    return QString::fromUtf8(bytes);
}

int password(const QStringList& args)
{
    QStringList positional;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--password-file") && i + 1 < args.size())
            file = args[++i];
        else if (args[i].startsWith(QLatin1String("--")))
            throw UsageError("password takes DATABASE ROLE [--password-file PATH]; the password itself never goes on the command line");
        else
            positional << args[i];
    }
    if (positional.size() != 2)
        throw UsageError("password takes DATABASE ROLE [--password-file PATH]");
    auto conn = hostdb::openDatabase(positional[0]);
    const QString secret = readSecret(file);
    hostdb::setRolePassword(*conn, positional[1], secret);
    out() << QStringLiteral("password of role %1 set\n").arg(positional[1].toUpper());
    return 0;
}

int permission(const QStringList& args, bool denied)
{
    if (args.size() < 4)
        throw UsageError("grant/deny take DATABASE USER SCREEN ACTION...");
    QList<hostdb::Action> actions;
    for (const QString& a : args.mid(3)) {
        const QString name = a.toLower();
        if (name == QLatin1String("insert"))
            actions << hostdb::Action::Insert;
        else if (name == QLatin1String("update"))
            actions << hostdb::Action::Update;
        else if (name == QLatin1String("delete"))
            actions << hostdb::Action::Delete;
        else if (name == QLatin1String("all"))
            actions << hostdb::Action::Insert << hostdb::Action::Update << hostdb::Action::Delete;
        else
            throw UsageError("ACTION is insert, update, delete or all");
    }
    auto conn = hostdb::openDatabase(args[0]);
    db::TransactionGuard transaction(*conn);
    for (hostdb::Action action : actions)
        hostdb::setPermission(*conn, args[1], args[2], action, denied);
    transaction.Commit();
    out() << QStringLiteral("%1 %2 on %3: %4\n")
                 .arg(denied ? QStringLiteral("denied to") : QStringLiteral("granted to"), args[1].toUpper(),
                      args[2].toUpper(), args.mid(3).join(QLatin1Char(' ')));
    return 0;
}

int ncm(const QStringList& args)
{
    if (args.size() != 3 || args[0] != QLatin1String("import"))
        throw UsageError("ncm takes import DATABASE TABLE");
    const NcmTabelaFederal tabela = LeTabelaFederal(args[2]);
    for (const QString& line : tabela.relatorio.summary())
        out() << line << '\n';
    auto conn = hostdb::openDatabase(args[1]);
    db::TDatabase database;
    database.SetHandle(conn.get());
    db::TQuery consulta;
    db::TUpdateSQL atualizacao;
    NcmCopiaLocal::Prepara(consulta, atualizacao);
    QMap<NcmCopiaLocal::Resultado, int> contagem;
    db::TransactionGuard transaction(*conn);
    NcmCopiaLocal copia(consulta);
    for (const NcmObjeto& objeto : tabela.objetos)
        ++contagem[copia.Grava(objeto)];
    transaction.Commit();
    out() << QStringLiteral("%1: added %2, changed %3, left alone %4 (updated %5)\n")
                 .arg(shown(args[1]), QString::number(contagem.value(NcmCopiaLocal::Resultado::Incluido)),
                      QString::number(contagem.value(NcmCopiaLocal::Resultado::Alterado)),
                      QString::number(contagem.value(NcmCopiaLocal::Resultado::Inalterado)),
                      tabela.momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return 0;
}

int history(const QStringList& args)
{
    if (args.size() != 3 || args[0] != QLatin1String("purge"))
        throw UsageError("history takes purge DATABASE BEFORE-DATE");
    const QDate before = QDate::fromString(args[2], Qt::ISODate);
    if (!before.isValid())
        throw UsageError("BEFORE-DATE is a date written YYYY-MM-DD");
    auto conn = hostdb::openDatabase(args[1]);
    // The purge's own history row names who ran it, as the desktops' rows do.
    db::Statement sessao = conn->prepare(QStringLiteral("select kelba.pkg_kelba.set_usuario(:usuario), kelba.pkg_kelba.set_tela(:tela) from dual"));
    sessao.bind(QStringLiteral("usuario"), qEnvironmentVariable("USER").toUpper());
    sessao.bind(QStringLiteral("tela"), QStringLiteral("ERP-DB HISTORY PURGE"));
    sessao.query();
    const qint64 removed = hostdb::purgeChangeHistory(*conn, before);
    out() << QStringLiteral("%1: %2 history row(s) before %3 purged\n")
                 .arg(shown(args[1]), QString::number(removed), before.toString(Qt::ISODate));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")
        || args[0] == QLatin1String("help")) {
        std::fputs(kHelp, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    hostdb::install();
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("create"))
            return create(args);
        if (command == QLatin1String("upgrade"))
            return upgrade(args);
        if (command == QLatin1String("sql"))
            return runSql(args);
        if (command == QLatin1String("password"))
            return password(args);
        if (command == QLatin1String("grant"))
            return permission(args, false);
        if (command == QLatin1String("deny"))
            return permission(args, true);
        if (command == QLatin1String("ncm"))
            return ncm(args);
        if (command == QLatin1String("history"))
            return history(args);
        throw UsageError("unknown command \"" + command.toStdString() + "\"");
    } catch (const UsageError& e) {
        std::fprintf(stderr, "erp-db: %s\nTry \"erp-db --help\".\n", e.what());
        return 2;
    } catch (const db::EDatabaseError& e) {
        std::fprintf(stderr, "erp-db: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erp-db: %s\n", e.what());
        return 1;
    }
}
