// The connection's statement caches: bounded, and never keyed by a text that carries a password.
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(StatementCache, KeepsOnlyTheMostRecentlyUsedTexts)
{
    TestDatabase t;
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(t.scalar(QStringLiteral("select %1 from dual").arg(i)), QString::number(i));
    EXPECT_LE(t.connection->translationsCached(), 512u);
    EXPECT_LE(t.connection->statementsPrepared(), 256u);
}

TEST(StatementCache, ATextThatSetsARoleIsNeverCached)
{
    TestDatabase t;
    QString seen;
    t.connection->createFunction("sys.set_role", 2, [&](db::Connection&, const QVariantList& a) {
        seen = a[1].toString();
        return QVariant();
    });
    const char* texts[] = {
        "SET ROLE kelba_user IDENTIFIED BY \"segredo1\"",
        "SET  ROLE kelba_user IDENTIFIED BY \"segredo2\"",
        "/* papel */ SET ROLE kelba_user IDENTIFIED BY \"segredo3\"",
        "-- papel\nset role kelba_user identified by \"segredo4\"",
    };
    const size_t before = t.connection->translationsCached();
    for (const char* text : texts) {
        db::TQuery q;
        q.SQL().SetText(text);
        q.ExecSQL();
        EXPECT_TRUE(seen.startsWith("segredo")) << text;
    }
    EXPECT_EQ(t.connection->translationsCached(), before);
}

}  // namespace
