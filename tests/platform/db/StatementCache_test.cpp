// The connection's statement caches: bounded, and never keyed by a text that carries a password.
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Exercises the embedded connection's caches from outside, by running statements and reading the
// cache counters, to show that their size is bounded and that role-setting texts are not added.
TEST(StatementCache, KeepsOnlyTheMostRecentlyUsedTexts)
{
    TestDatabase t;
    if (!t.sqlite()) GTEST_SKIP() << "the server engine's caches are shown by its own tests";
    // Every number makes a different text, so 2000 of them go well past both limits.
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(t.scalar(QStringLiteral("select %1 from dual").arg(i)), QString::number(i));
    EXPECT_LE(t.sqlite()->translationsCached(), 512u);
    EXPECT_LE(t.sqlite()->statementsPrepared(), 256u);
}

TEST(StatementCache, ATextThatSetsARoleIsNeverCached)
{
    TestDatabase t;
    if (!t.sqlite()) GTEST_SKIP() << "the server engine's caches are shown by its own tests";
    QString seen;
    t.sqlite()->createFunction("sys.set_role", 2, [&](db::sqlite::Connection&, const QVariantList& a) {
        // The translated statement passes the password as the second argument; seeing it here
        // proves that the statement really ran.
        seen = a[1].toString();
        return QVariant();
    });
    const char* texts[] = {
        "SET ROLE kelba_user IDENTIFIED BY \"segredo1\"",
        "SET  ROLE kelba_user IDENTIFIED BY \"segredo2\"",
        "/* papel */ SET ROLE kelba_user IDENTIFIED BY \"segredo3\"",
        "-- papel\nset role kelba_user identified by \"segredo4\"",
    };
    const size_t before = t.sqlite()->translationsCached();
    for (const char* text : texts) {
        db::TQuery q;
        q.SQL().SetText(text);
        q.ExecSQL();
        EXPECT_TRUE(seen.startsWith("segredo")) << text;
    }
    // An unchanged count shows that none of the four spellings was kept.
    EXPECT_EQ(t.sqlite()->translationsCached(), before);
}

}  // namespace
