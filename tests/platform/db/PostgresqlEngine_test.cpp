// What only the server engine has: errors as the host reads them (kind, names, Oracle's wording),
// another desktop's locks, a lost server, an address whose password never shows, and a list read
// on demand through a server cursor. Run with ERP_TEST_BACKEND=postgresql.
#include "TestDatabase.h"

#include "db/Exceptions.h"
#include "db/postgresql/Connection.h"
#include "db/postgresql/ErrorDetail.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

class PostgresqlEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestDatabase::onServer()) GTEST_SKIP() << "needs ERP_TEST_BACKEND=postgresql";
        t.emplace();
        t->seed("CREATE TABLE kelba_fis.pai(id numeric CONSTRAINT pk_pai PRIMARY KEY)");
        t->seed("CREATE TABLE kelba_fis.filho(id numeric CONSTRAINT pk_filho PRIMARY KEY,"
                " pai numeric CONSTRAINT fk_filho_pai REFERENCES kelba_fis.pai, nome varchar(10) NOT NULL,"
                " qtd numeric CONSTRAINT ck_filho_qtd CHECK (qtd > 0))");
        t->seed("INSERT INTO kelba_fis.pai VALUES (1), (2); INSERT INTO kelba_fis.filho VALUES (1, 1, 'um', 1), (2, 2, 'dois', 2)");
    }

    // Runs the host's statement on `c` and returns the error it raised.
    static db::EDBEngineError failure(db::Connection& c, const char* sql)
    {
        try {
            c.prepare(QString::fromUtf8(sql)).exec();
        } catch (const db::EDBEngineError& e) {
            return e;
        }
        ADD_FAILURE() << "accepted: " << sql;
        return db::EDBEngineError({}, 0);
    }

    QString address(const char* query = "") const { return t->path + QString::fromUtf8(query); }

    // The host's routine that keeps the session's company, as the company database has it.
    void createSetEmpresa()
    {
        t->seed("CREATE FUNCTION kelba.pkg_kelba__set_empresa(empresa numeric) RETURNS void LANGUAGE sql"
                " AS $$ SELECT set_config('kelba.empresa', empresa::text, false) $$");
    }
    void setEmpresa(int empresa)
    {
        auto set = t->connection->prepare("begin kelba.pkg_kelba.set_empresa(:e); end;", {"e"});
        set.bind("e", empresa);
        set.exec();
    }

    // The round trips `work` costs over the session and its readers, from libpq's record of the
    // messages: each trip is what was sent before waiting for the server's answer (what was sent
    // last without waiting is no trip: it goes with the next one).
    QStringList roundTrips(const std::function<void()>& work)
    {
        auto& server = dynamic_cast<db::postgresql::Connection&>(*t->connection);
        std::fflush(trace.file);
        const size_t from = trace.size;
        server.traceProtocol(trace.file);
        work();
        server.traceProtocol(nullptr);
        std::fflush(trace.file);
        QStringList trips;
        bool answered = true;
        for (const QString& line : QString::fromUtf8(trace.buffer + from, qsizetype(trace.size - from)).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("F\t"))) {
                if (answered) trips.append(QString());
                trips.last() += line + QLatin1Char('\n');
                answered = false;
            } else if (line.startsWith(QLatin1String("B\t"))) {
                answered = true;
            }
        }
        if (!answered) trips.removeLast();
        return trips;
    }

    // Readers inside a snapshot, once the server has read what was sent to them: as many as
    // `expected`, or how many there still are after 5 s.
    int readersInASnapshot(db::Connection& admin, int expected = 0) const
    {
        const char* sql = "select count(*) from pg_stat_activity where datname = current_database()"
                          " and state like 'idle in transaction%'";
        int readers = 0;
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5); std::chrono::steady_clock::now() < deadline;) {
            readers = admin.prepare(sql).query().at(0, 0).toInt();
            if (readers == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return readers;
    }

    // The protocol's record, kept until the test's lists and connections have gone (declared first,
    // it goes last): a list still open writes its reads there.
    struct Trace {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* file = open_memstream(&buffer, &size);
        ~Trace()
        {
            std::fclose(file);
            std::free(buffer);
        }
    } trace;
    std::optional<TestDatabase> t;
};

TEST_F(PostgresqlEngine, ConstraintErrorsSayWhatAndWhereAsTheHostReadsThem)
{
    const struct {
        const char* sql;
        db::ErrorKind kind;
        const char* table;
        const char* constraint;
        const char* column;
        const char* message;   // first line
    } cases[] = {
        {"insert into kelba_fis.pai (id) values (1)", db::ErrorKind::Unique, "kelba_fis.pai", "pk_pai", "id",
         "ORA-00001: unique constraint (kelba_fis.pk_pai) violated"},
        {"delete kelba_fis.pai where id = 1", db::ErrorKind::ForeignKey, "kelba_fis.filho", "fk_filho_pai", "",
         "ORA-02292: integrity constraint (kelba_fis.fk_filho_pai) violated - child record found"},
        {"insert into kelba_fis.filho (id, pai, nome) values (3, 9, 'x')", db::ErrorKind::ForeignKey, "kelba_fis.filho",
         "fk_filho_pai", "", "ORA-02291: integrity constraint (kelba_fis.fk_filho_pai) violated - parent key not found"},
        {"insert into kelba_fis.filho (id, nome) values (3, '')", db::ErrorKind::NotNull, "kelba_fis.filho", "", "nome",
         "ORA-01400: cannot insert NULL into (kelba_fis.filho.nome)"},
        {"update kelba_fis.filho set qtd = 0 where id = 1", db::ErrorKind::Check, "kelba_fis.filho", "ck_filho_qtd", "",
         "ORA-02290: check constraint (kelba_fis.ck_filho_qtd) violated"},
    };
    // Inside one transaction: a refused statement undoes only itself, as on the host database.
    t->connection->startTransaction();
    t->connection->prepare("insert into kelba_fis.pai (id) values (3)").exec();
    for (const auto& c : cases) for (int run = 0; run < 2; ++run) {   // the second run goes with its savepoint in one trip
        const db::EDBEngineError e = failure(*t->connection, c.sql);
        EXPECT_EQ(e.kind(), c.kind) << c.sql;
        EXPECT_EQ(e.table(), c.table) << c.sql;
        EXPECT_EQ(e.constraint(), c.constraint) << c.sql;
        EXPECT_EQ(e.column(), c.column) << c.sql;
        const QStringList lines = e.message().split('\n');
        EXPECT_EQ(lines.value(0), c.message) << c.sql;
        EXPECT_FALSE(lines.value(1).isEmpty()) << c.sql << ": the server's own message follows";
    }
    EXPECT_THROW(t->connection->execNative("INSERT INTO kelba_fis.pai VALUES (1)"), db::EDBEngineError);
    t->connection->commit();
    EXPECT_EQ(t->scalar("select count(*) || '/' || sum(qtd) from kelba_fis.filho"), "2/3");
    EXPECT_EQ(t->scalar("select count(*) from kelba_fis.pai"), "3");
}

TEST_F(PostgresqlEngine, TheHostsOwnRuleReachesTheUserAsWritten)
{
    t->seed("CREATE FUNCTION kelba.pkg_regra__recusa() RETURNS void LANGUAGE plpgsql AS"
            " $$ BEGIN RAISE EXCEPTION 'ORA-20001: Classificação fiscal em uso.'; END $$");
    const db::EDBEngineError e = failure(*t->connection, "begin kelba.pkg_regra.recusa; end;");
    EXPECT_EQ(e.message(), "ORA-20001: Classificação fiscal em uso.");
    // An application error: its number and its text for the user, as the routine raised them.
    EXPECT_EQ(e.kind(), db::ErrorKind::Application);
    EXPECT_EQ(e.number(), 20001);
    EXPECT_EQ(e.detail().text, "Classificação fiscal em uso.");
}

TEST_F(PostgresqlEngine, ARowAnotherDesktopHoldsIsWaitedForAsLongAsTheAddressSays)
{
    t->connection->startTransaction();
    t->connection->prepare("update kelba_fis.filho set nome = 'meu' where id = 1").exec();

    auto impatient = db::openConnection(address("?options=-c%20lock_timeout%3D300ms"));
    impatient->startTransaction();
    const db::EDBEngineError e = failure(*impatient, "update kelba_fis.filho set nome = 'outro' where id = 1");
    EXPECT_EQ(e.kind(), db::ErrorKind::LockTimeout);
    EXPECT_TRUE(e.message().startsWith("ORA-00054: resource busy: another user is changing this row; waited 0.3 s\n")) << e.message().toStdString();
    // The refused statement undid only itself: the other row is still ours to change.
    impatient->prepare("update kelba_fis.filho set nome = 'outro' where id = 2").exec();
    impatient->commit();
    t->connection->commit();
    EXPECT_EQ(t->scalar("select nome from kelba_fis.filho where id = 2"), "outro");
}

TEST_F(PostgresqlEngine, ADeadlockIsReportedToOneOfTheTwoDesktops)
{
    auto other = t->open();
    t->connection->startTransaction();
    other->startTransaction();
    t->connection->prepare("update kelba_fis.filho set nome = 'a' where id = 1").exec();
    other->prepare("update kelba_fis.filho set nome = 'b' where id = 2").exec();
    std::optional<db::ErrorKind> first;
    std::thread waiting([&] {
        try {
            t->connection->prepare("update kelba_fis.filho set nome = 'a' where id = 2").exec();
        } catch (const db::EDBEngineError& e) {
            first = e.kind();
            t->connection->rollback();   // lets the other one through
        }
    });
    std::optional<db::ErrorKind> second;
    QString message;
    try {
        other->prepare("update kelba_fis.filho set nome = 'b' where id = 1").exec();
    } catch (const db::EDBEngineError& e) {
        second = e.kind();
        message = e.message();
        other->rollback();
    }
    waiting.join();
    ASSERT_TRUE(first || second);
    EXPECT_NE(bool(first), bool(second));
    EXPECT_EQ(first.value_or(*second), db::ErrorKind::Deadlock);
    if (second) {
        EXPECT_TRUE(message.startsWith("ORA-00060: deadlock detected while waiting for resource\n"));
    }
}

TEST_F(PostgresqlEngine, ALostServerIsReportedOnEveryLaterCall)
{
    auto admin = t->open();
    t->connection->startTransaction();
    t->connection->prepare("update kelba_fis.filho set nome = 'perdido' where id = 1").exec();
    const QString pid = t->connection->prepare("select pg_backend_pid() from dual").query().at(0, 0).toString();
    admin->prepare("select pg_terminate_backend(" + pid + ") from dual").query();

    // The first one was prepared before: it goes with its savepoint in one trip.
    const char* later[] = {"update kelba_fis.filho set nome = 'perdido' where id = 1", "select 1 from dual"};
    for (const char* sql : later) {
        const db::EDBEngineError e = failure(*t->connection, sql);
        EXPECT_EQ(e.kind(), db::ErrorKind::ConnectionLost) << sql;
        EXPECT_TRUE(e.message().startsWith("ORA-03113: end-of-file on communication channel")) << e.message().toStdString();
    }
    try {
        t->connection->commit();
        ADD_FAILURE() << "a commit after the server went away";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::ConnectionLost);
    }
    EXPECT_EQ(admin->prepare("select nome from kelba_fis.filho where id = 1").query().at(0, 0).toString(), "um");
}

TEST_F(PostgresqlEngine, ThePasswordNeverShows)
{
    EXPECT_FALSE(t->connection->target().contains("secret"));
    EXPECT_TRUE(t->connection->target().startsWith("postgresql://"));
    QUrl wrong(t->path);
    wrong.setPassword("senha-errada-77");
    const QString addresses[] = {wrong.toString(), QString(wrong.toString()).replace(QString::number(wrong.port()), "1")};
    for (const QString& address : addresses) {
        try {
            db::openConnection(address);
            ADD_FAILURE() << "connected with a wrong password";
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::ConnectionLost);
            EXPECT_FALSE(e.message().contains("senha-errada-77")) << e.message().toStdString();
        }
    }

    // SET ROLE: the role's password travels as a value, never in a statement's text or a cache.
    t->seed("CREATE FUNCTION kelba.set_role(papel text, senha text) RETURNS void LANGUAGE sql"
            " AS $$ SELECT set_config('kelba.visto', papel || '/' || senha, false) $$");
    auto* server = dynamic_cast<db::postgresql::Connection*>(t->connection.get());
    ASSERT_TRUE(server);
    const size_t before = server->translationsCached();
    t->connection->prepare("SET ROLE kelba_user IDENTIFIED BY \"Segredo9\"").exec();
    EXPECT_EQ(server->translationsCached(), before);
    EXPECT_EQ(t->connection->prepare("select current_setting('kelba.visto') from dual").query().at(0, 0).toString(), "KELBA_USER/Segredo9");
    EXPECT_EQ(t->connection->prepare("select count(*) from pg_prepared_statements where statement like '%Segr' || 'edo9%'").query().at(0, 0).toInt(), 0);
}

TEST_F(PostgresqlEngine, AParameterTheServerCannotTypeIsText)
{
    // Inside a transaction too, where the server's first refusal must not end the transaction.
    t->connection->startTransaction();
    t->connection->prepare("insert into kelba_fis.pai (id) values (5)").exec();
    for (int i = 0; i < 2; ++i) {
        auto st = t->connection->prepare("select count(*) from kelba_fis.pai where :x is null");
        st.bind("x", QVariant());
        EXPECT_EQ(st.query().at(0, 0).toInt(), 3);
    }
    t->connection->commit();
    EXPECT_EQ(t->scalar("select count(*) from kelba_fis.pai"), "3");
}

TEST_F(PostgresqlEngine, ResultColumnsAreNamedAsTheStatementWritesThemAndROWIDFindsTheRowAgain)
{
    // The screens show and quote the names they are given: as the statement writes them, as on the
    // embedded engine; a name it does not write comes as the table declares it.
    auto st = t->connection->prepare("select ROWID, Id, nome \"Nome do filho\", \"QTD\", pai from kelba_fis.filho order by ID");
    const auto rows = st.query();
    EXPECT_EQ(rows.columns, QStringList({"ROWID", "Id", "Nome do filho", "QTD", "pai"}));
    EXPECT_EQ(t->connection->prepare("select * from kelba_fis.filho").query().columns, QStringList({"id", "pai", "nome", "qtd"}));
    ASSERT_EQ(rows.rowCount(), 2);
    auto again = t->connection->prepare("select nome from kelba_fis.filho where rowid = :r");
    again.bind("r", rows.at(1, 0));
    EXPECT_EQ(again.query().at(0, 0).toString(), "dois");
}

TEST_F(PostgresqlEngine, AnOlderSupportSchemaIsUpgradedWhenADesktopConnects)
{
    const QString current = t->scalar("select erp_oracle.version() from dual");
    ASSERT_GE(current.toInt(), 1);   // installed on the bare database when the fixture connected
    t->seed("DROP FUNCTION erp_oracle.last_day(timestamp);"
            " CREATE OR REPLACE FUNCTION erp_oracle.version() RETURNS int LANGUAGE sql AS 'SELECT 0'");
    auto desktop = t->open();
    EXPECT_EQ(desktop->prepare("select erp_oracle.version() from dual").query().at(0, 0).toString(), current);
    EXPECT_EQ(desktop->prepare("select to_char(last_day(to_date('10/02/2024')), 'DD') from dual").query().at(0, 0).toString(), "29");
}

TEST_F(PostgresqlEngine, AListReadOnDemandSeesTheSessionsRoleAndValues)
{
    // Read by a reader connection of its own, which must act as the session: with the role it has
    // taken (its rights on the host's tables) and the values the host's routines keep.
    const QString role = QUrl(t->path).path().mid(1) + QStringLiteral("_papel");
    t->seed(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role));
    createSetEmpresa();
    setEmpresa(7);
    t->seed(QStringLiteral("SET ROLE %1").arg(role));
    db::TQuery q;
    q.SQL().Add("select current_user || '/' || current_setting('kelba.empresa') from dual");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), role + "/7");
    q.Close();
    t->seed("RESET ROLE");
    EXPECT_EQ(t->scalar("select count(*) || '/' || current_setting('kelba.empresa') from dual where current_user = session_user"), "1/7");
    t->seed(QStringLiteral("DROP ROLE %1").arg(role));
}

TEST_F(PostgresqlEngine, EachListReadOnDemandSeesTheSessionAsItIsWhenItOpens)
{
    // The reader asks the session for its role and values only after a statement has run there:
    // every way the session changes them must reach the next list.
    const QString role = QUrl(t->path).path().mid(1) + QStringLiteral("_papel2");
    t->seed(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role));
    createSetEmpresa();
    auto listed = [] {
        db::TQuery q;
        q.SQL().Add("select current_user || '/' || current_setting('kelba.empresa') from dual");
        q.Open();
        return q.Fields(0).AsString();
    };
    const QString user = t->scalar("select session_user from dual");
    const struct {
        std::function<void()> change;
        QString seen;
    } steps[] = {
        {[&] { setEmpresa(7); }, user + "/7"},
        {[] {}, user + "/7"},
        {[&] { setEmpresa(8); }, user + "/8"},
        {[&] { t->seed(QStringLiteral("SET ROLE %1").arg(role)); }, role + "/8"},
        {[&] { t->seed("RESET ROLE"); }, user + "/8"},
        {[&] {   // a value set in a transaction rolled back is gone with it
             t->connection->startTransaction();
             setEmpresa(9);
             t->connection->rollback();
         },
         user + "/8"},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(listed().toStdString(), step.seen.toStdString());
    }
    t->seed(QStringLiteral("DROP ROLE %1").arg(role));
}

TEST_F(PostgresqlEngine, AListTheServerRefusesAsItOpensSaysWhyAndTheNextListReads)
{
    const struct {
        const char* sql;
        QVariant id;
        const char* state;   // SQLSTATE
    } cases[] = {
        {"select 1 / (id - :id) from kelba_fis.pai", 1, "22012"},          // division by zero while the rows are read
        {"select id from kelba_fis.pai where id = :id", "um", "22P02"},   // a value the column's type cannot take
    };
    for (const auto& c : cases) for (int run = 0; run < 2; ++run) {   // the second run on the same reader
        db::TQuery q;
        q.SQL().Add(c.sql);
        q.ParamByName("id").SetValue(c.id);
        try {
            q.Open();
            ADD_FAILURE() << "opened: " << c.sql;
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Other) << c.sql;
            EXPECT_EQ(e.code(), db::postgresql::sqlstateCode(c.state)) << c.sql << ": " << e.message().toStdString();
        }
        EXPECT_EQ(t->scalar("select count(*) from kelba_fis.filho"), "2") << c.sql;
    }
}

TEST_F(PostgresqlEngine, StatementCachesKeepOnlyTheMostRecentTexts)
{
    auto* server = dynamic_cast<db::postgresql::Connection*>(t->connection.get());
    for (int i = 0; i < 600; ++i) EXPECT_EQ(t->scalar(QStringLiteral("select %1 from dual").arg(i)), QString::number(i));
    EXPECT_LE(server->translationsCached(), 512u);
    EXPECT_LE(server->statementsPrepared(), 256u);
    EXPECT_LE(t->connection->prepare("select count(*) from pg_prepared_statements").query().at(0, 0).toInt(), 257);
}

TEST_F(PostgresqlEngine, AMillionRowsPaintTheirFirstPageWithoutBeingReadAndTheCursorClosesWithTheList)
{
    t->seed("CREATE TABLE kelba_fis.grande AS SELECT g AS id, 'linha ' || g AS nome FROM generate_series(1, 1000000) g");
    auto admin = t->open();
    const char* readers = "select count(*) from pg_stat_activity where datname = current_database()"
                          " and state = 'idle in transaction'";   // a reader inside its snapshot, between two fetches
    {
        db::TQuery q;
        q.SQL().Add("select id, nome from kelba_fis.grande order by id");
        q.Open();
        EXPECT_FALSE(q.AllFetched());
        EXPECT_LT(q.LoadedCount(), 1000);
        EXPECT_EQ(q.FieldByName("nome").AsString(), "linha 1");
        EXPECT_EQ(admin->prepare(readers).query().at(0, 0).toInt(), 1);   // the cursor stays open on the server
    }
    EXPECT_EQ(admin->prepare(readers).query().at(0, 0).toInt(), 0);
}

TEST_F(PostgresqlEngine, ASmallListReadOnDemandCostsOneRoundTripAndRunsItsStatementPreparedOnTheReader)
{
    auto admin = t->open();
    const struct {
        const char* sql;
        bool alone;   // runs as its one command, without a transaction around it
    } cases[] = {
        {"select id from kelba_fis.filho where pai = :pai", true},
        {"select f.id from kelba_fis.filho f join kelba_fis.pai p on (p.id = f.pai) where f.pai in (:pai) and (f.qtd > 0)", true},
        // A function might leave something in the reader's session: the transaction takes it back.
        {"select id from kelba_fis.filho where upper(nome) = upper(nome) and pai = :pai", false},
        {"select id from kelba_fis.filho where pai = :pai and set_config('kelba.empresa', '99', false) is not null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto list = [&](int id) {
            db::TQuery q;
            q.SQL().Add(c.sql);
            q.ParamByName("pai").SetValue(id);
            q.Open();
            return q.RecordCount();
        };
        EXPECT_EQ(list(1), 1);   // prepares and describes the statement on the session, opens a reader
        // The statement came whole in its first rows last time: it runs without a cursor, limited to
        // one row more than a page, and ends in the same trip. The reader prepares it the first time
        // and only runs it after.
        for (const bool prepared : {false, true}) {
            SCOPED_TRACE(prepared ? "prepared on the reader" : "prepared with its first run");
            int rows = 0;
            const QStringList trips = roundTrips([&] { rows = list(2); });
            EXPECT_EQ(rows, 1);
            ASSERT_EQ(trips.size(), 1) << trips.join(QLatin1String("----\n")).toStdString();
            const QString& trip = trips[0];
            const bool parsed = trip.contains(QLatin1String("\tParse\t \"erp_")) && trip.contains(QLatin1String("\"SELECT * FROM (select "));
            EXPECT_EQ(parsed, !prepared) << trip.toStdString();
            EXPECT_EQ(trip.contains(QLatin1String("\"BEGIN READ ONLY\"")), !c.alone) << trip.toStdString();
            EXPECT_EQ(trip.contains(QLatin1String("\"ROLLBACK\"")), !c.alone) << trip.toStdString();
            EXPECT_FALSE(trip.contains(QLatin1String("DECLARE")) || trip.contains(QLatin1String("set_config($"))) << trip.toStdString();
            EXPECT_EQ(trip.count(QLatin1String("\tExecute\t")), c.alone ? 1 : 3) << trip.toStdString();
            EXPECT_EQ(readersInASnapshot(*admin), 0);
        }
    }
}

TEST_F(PostgresqlEngine, AStatementRunAloneOnTheReaderSeesWhatItsTransactionWouldHaveSeen)
{
    // Once it is known to be small, a SELECT that calls nothing runs as its one command on the
    // reader: still read-only, under the session's role, on rows as committed when it runs, and
    // inside the session's transaction the rows come from there, with its own changes.
    const QString role = QUrl(t->path).path().mid(1) + QStringLiteral("_papel4");
    const QString blind = QUrl(t->path).path().mid(1) + QStringLiteral("_cego4");
    t->seed(QStringLiteral("CREATE ROLE %1 NOLOGIN; GRANT USAGE ON SCHEMA kelba_fis TO %1; GRANT SELECT ON kelba_fis.filho TO %1").arg(role));
    t->seed(QStringLiteral("CREATE ROLE %1 NOLOGIN; GRANT USAGE ON SCHEMA kelba_fis TO %1").arg(blind));
    auto admin = t->open();
    const char* sql = "select current_user || '/' || nome as quem, (select setting from pg_settings where name = 'transaction_read_only') ro"
                      " from kelba_fis.filho where pai = :pai order by id";
    auto listed = [&](int pai) {
        db::TQuery q;
        q.SQL().Add(sql);
        q.ParamByName("pai").SetValue(pai);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) rows << q.Fields(0).AsString() + QLatin1Char(' ') + q.Fields(1).AsString();
        return rows;
    };
    const QString user = t->scalar("select session_user from dual");
    listed(2);   // known small from now on
    const struct {
        const char* step;
        std::function<void()> change;
        QStringList seen;
        bool alone;
    } steps[] = {
        {"as it was", [] {}, {user + "/dois on"}, true},
        {"a row committed by another desktop", [&] { admin->execNative("INSERT INTO kelba_fis.filho VALUES (3, 2, 'tres', 1)"); },
         {user + "/dois on", user + "/tres on"}, true},
        {"a role taken", [&] { t->seed(QStringLiteral("SET ROLE %1").arg(role)); }, {role + "/dois on", role + "/tres on"}, true},
        {"the role given up", [&] { t->seed("RESET ROLE"); }, {user + "/dois on", user + "/tres on"}, true},
        {"inside the session's transaction, its own row", [&] {
             t->connection->startTransaction();
             t->seed("INSERT INTO kelba_fis.filho VALUES (4, 2, 'quatro', 1)");
         }, {user + "/dois off", user + "/tres off", user + "/quatro off"}, false},
        {"the transaction rolled back", [&] { t->connection->rollback(); }, {user + "/dois on", user + "/tres on"}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.change();
        QStringList seen;
        const QStringList trips = roundTrips([&] { seen = listed(2); });
        EXPECT_EQ(seen.join(QLatin1Char(',')).toStdString(), step.seen.join(QLatin1Char(',')).toStdString());
        const QString opening = trips.isEmpty() ? QString() : trips.last();
        if (step.alone) {   // the statement, and no transaction around it (a changed role goes before it)
            EXPECT_EQ(opening.count(QLatin1String("\tBind\t \"\" \"erp_")), 1) << opening.toStdString();
            EXPECT_FALSE(opening.contains(QLatin1String("BEGIN")) || opening.contains(QLatin1String("ROLLBACK"))) << opening.toStdString();
        }
    }
    // A role without the right to read the table is refused as the session would be, and the next
    // list reads again.
    t->seed(QStringLiteral("SET ROLE %1").arg(blind));
    try {
        listed(2);
        ADD_FAILURE() << "read without the right to";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.code(), db::postgresql::sqlstateCode("42501")) << e.message().toStdString();
    }
    t->seed("RESET ROLE");
    EXPECT_EQ(listed(1).join(QLatin1Char(',')).toStdString(), (user + "/um on").toStdString());
    // A lone statement the server refuses while it runs says why, and the reader serves on.
    auto divided = [](int by) {
        db::TQuery q;
        q.SQL().Add("select 12 / (id - :by) from kelba_fis.pai order by id");
        q.ParamByName("by").SetValue(by);
        q.Open();
        return q.Fields(0).AsInteger();
    };
    EXPECT_EQ(divided(4), -4);
    for (int run = 0; run < 2; ++run) {
        try {
            divided(1);
            ADD_FAILURE() << "divided by zero";
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.code(), db::postgresql::sqlstateCode("22012")) << e.message().toStdString();
        }
        EXPECT_EQ(divided(4), -4);
    }
    t->seed(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1; DROP OWNED BY %2; DROP ROLE %2").arg(role, blind));
}

TEST_F(PostgresqlEngine, AListThatOutgrowsItsFirstRowsIsReadWholeFromOneSnapshot)
{
    t->seed("CREATE TABLE kelba_fis.itens AS SELECT g AS id FROM generate_series(1, 10) g");
    auto admin = t->open();
    auto open = [](db::TQuery& q) {
        q.SQL().Add("select id from kelba_fis.itens order by id");
        q.Open();
    };
    {
        db::TQuery q;
        open(q);
        EXPECT_EQ(q.RecordCount(), 10);
    }
    admin->execNative("INSERT INTO kelba_fis.itens SELECT g FROM generate_series(11, 600) g");
    db::TQuery q;
    // Sent with its snapshot's end, as last time, the list now fills its first rows: it is opened
    // again in a snapshot of its own, which stays for the rows after them.
    const QStringList trips = roundTrips([&] { open(q); });
    EXPECT_EQ(trips.size(), 2) << trips.join(QLatin1String("----\n")).toStdString();
    EXPECT_FALSE(q.AllFetched());
    EXPECT_EQ(readersInASnapshot(*admin, 1), 1);
    admin->execNative("DELETE FROM kelba_fis.itens WHERE id > 300");   // not seen by the list being read
    q.Last();
    EXPECT_EQ(q.RecordCount(), 600);
    EXPECT_EQ(q.Fields(0).AsInteger(), 600);
    q.First();
    for (int id = 1; !q.Eof(); ++id, q.Next()) ASSERT_EQ(q.Fields(0).AsInteger(), id);
    EXPECT_EQ(readersInASnapshot(*admin), 0);
}

TEST_F(PostgresqlEngine, TheSessionsValuesReachTheServerFunctionsOfAListInTheTripThatOpensIt)
{
    createSetEmpresa();
    t->seed("CREATE FUNCTION kelba.pkg_kelba__empresa() RETURNS text LANGUAGE sql"
            " AS $$ SELECT current_setting('kelba.empresa', true) $$");
    auto listed = [] {
        db::TQuery q;
        q.SQL().Add("select kelba.pkg_kelba.empresa from dual");
        q.Open();
        return q.Fields(0).AsString();
    };
    setEmpresa(7);
    EXPECT_EQ(listed(), "7");
    setEmpresa(8);
    QString seen;
    // The session is asked for its values once after a statement ran there; the reader gets the
    // changed one before the list's statement, in the same trip, and keeps it.
    QStringList trips = roundTrips([&] { seen = listed(); });
    EXPECT_EQ(seen, "8");
    ASSERT_EQ(trips.size(), 2) << trips.join(QLatin1String("----\n")).toStdString();
    const qsizetype set = trips[1].indexOf(QLatin1String("set_config($1, $2, false)"));
    EXPECT_TRUE(set >= 0 && set < trips[1].indexOf(QLatin1String("pkg_kelba__empresa"))) << trips[1].toStdString();
    trips = roundTrips([&] { seen = listed(); });
    EXPECT_EQ(seen, "8");
    ASSERT_EQ(trips.size(), 1) << trips.join(QLatin1String("----\n")).toStdString();
    EXPECT_FALSE(trips[0].contains(QLatin1String("set_config"))) << trips[0].toStdString();
}

TEST_F(PostgresqlEngine, AReaderIsSentOnlyTheSessionsValuesThatChangedAndKeepsThemThroughWhatItsListsDo)
{
    const QString role = QUrl(t->path).path().mid(1) + QStringLiteral("_papel3");
    t->seed(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role));
    createSetEmpresa();
    t->seed("CREATE FUNCTION kelba.pkg_kelba__empresa() RETURNS text LANGUAGE sql"
            " AS $$ SELECT current_user || '/' || current_setting('kelba.empresa', true) $$");
    auto listed = [](const char* sql = "select kelba.pkg_kelba.empresa from dual") {
        db::TQuery q;
        q.SQL().Add(sql);
        q.Open();
        return q.Fields(0).AsString();
    };
    setEmpresa(7);
    listed();   // the reader takes what the session holds
    const QString user = t->scalar("select session_user from dual");
    const struct {
        const char* step;
        std::function<void()> change;
        QString seen;
        QStringList sent;   // the values the reader is sent, in the trip that opens the list
    } steps[] = {
        {"nothing changed", [] {}, user + "/7", {}},
        {"another company", [&] { setEmpresa(8); }, user + "/8", {"'kelba.empresa' 1 '8'"}},
        {"a role taken", [&] { t->seed(QStringLiteral("SET ROLE %1").arg(role)); }, role + "/8", {"'role'"}},
        {"the role given up", [&] { t->seed("RESET ROLE"); }, user + "/8", {"'role' 4 'none'"}},
        // A list whose server function keeps a value of its own in the session: the reader's
        // read-only transaction takes it back with everything else the list did.
        {"a list that sets the company", [&] {
             for (int run = 0; run < 2; ++run) listed("select set_config('kelba.empresa', '99', false) from dual");
         }, user + "/8", {}},
        {"the same company set again", [&] { setEmpresa(8); }, user + "/8", {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.change();
        QString seen;
        const QStringList trips = roundTrips([&] { seen = listed(); });
        EXPECT_EQ(seen.toStdString(), step.seen.toStdString());
        const QString opening = trips.isEmpty() ? QString() : trips.last();
        EXPECT_EQ(opening.contains(QLatin1String("set_config")), !step.sent.isEmpty()) << opening.toStdString();
        for (const QString& value : step.sent) EXPECT_TRUE(opening.contains(value)) << opening.toStdString();
        if (!step.sent.isEmpty()) {
            EXPECT_EQ(opening.count(QLatin1String("\tBind\t \"\" \"\" 0 2 ")), 1) << "one value sent, not all";
        }
    }
    t->seed(QStringLiteral("DROP ROLE %1").arg(role));
}

}  // namespace

TEST_F(PostgresqlEngine, EveryKindOfValueIsStoredAsItsRowIsReadEvenARowLargerThanAChunk)
{
    // A row is stored as it is read, in room made from its texts' lengths: a date grows past its
    // text, a blob shrinks from its hex, and a row larger than a chunk is followed by the rows after it.
    t->seed("CREATE TABLE kelba_fis.formas (id integer PRIMARY KEY, d date, ts timestamp, b bytea, texto text, n numeric,"
            " grande bigint, sim boolean, nada varchar(10))");
    t->seed("INSERT INTO kelba_fis.formas VALUES"
            " (1, '2024-01-02', '2024-01-02 03:04:05.678', '\\x00ff10', 'um', 2.5, 5000000000, true, NULL),"
            " (2, NULL, NULL, NULL, repeat('x', 3000000), NULL, -7, false, 'b'),"
            " (3, '1999-12-31', '1999-12-31 23:59:59', '\\x', 'três', -0.125, NULL, NULL, 'c')");
    for (const bool onDemand : {true, false}) {
        auto st = t->connection->prepare("select d, ts, b, texto, n, grande, sim, nada from kelba_fis.formas order by id");
        db::ResultSet rows = onDemand ? st.open() : st.query();
        rows.fetchAll();
        ASSERT_EQ(rows.rowCount(), 3) << onDemand;
        EXPECT_EQ(rows.at(0, 0).toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        EXPECT_EQ(rows.at(0, 1).toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        EXPECT_EQ(rows.at(0, 2).toByteArray(), QByteArray("\x00\xff\x10", 3));
        EXPECT_EQ(rows.at(0, 3).toString(), "um");
        EXPECT_EQ(rows.at(0, 4).toDouble(), 2.5);
        EXPECT_EQ(rows.at(0, 5).toLongLong(), 5000000000LL);
        EXPECT_EQ(rows.at(0, 6).toInt(), 1);
        EXPECT_FALSE(rows.at(0, 7).isValid());
        for (int c : {0, 1, 2, 4}) EXPECT_FALSE(rows.at(1, c).isValid()) << c;
        EXPECT_EQ(rows.at(1, 3).toString(), QString(3000000, QLatin1Char('x')));
        EXPECT_EQ(rows.at(1, 5).toLongLong(), -7);
        EXPECT_EQ(rows.at(1, 6).toInt(), 0);
        EXPECT_EQ(rows.at(1, 7).toString(), "b");
        EXPECT_EQ(rows.at(2, 0).toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(0, 0)));
        EXPECT_EQ(rows.at(2, 1).toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
        EXPECT_EQ(rows.at(2, 2).toByteArray(), QByteArray());
        EXPECT_EQ(rows.at(2, 3).toString(), QStringLiteral("três"));
        EXPECT_EQ(rows.at(2, 4).toDouble(), -0.125);
        EXPECT_FALSE(rows.at(2, 5).isValid());
        EXPECT_EQ(rows.at(2, 7).toString(), "c");
    }
}
