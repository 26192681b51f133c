// Which statements a reader may run without a transaction to undo what they leave in its session:
// one SELECT that calls nothing but the support schema's computations. Anything that might call
// another function, or is not one plain SELECT, keeps the transaction.
#include "db/postgresql/SessionNeutral.h"

#include <gtest/gtest.h>

namespace {

TEST(PostgresqlSessionNeutral, OnlyOneSelectThatCallsNothingRunsWithoutItsTransaction)
{
    const struct {
        const char* sql;
        bool neutral;
    } cases[] = {
        {"select descricao from kelba_fis.classe where id = $1", true},
        {"SELECT a.x FROM kelba_fis.a a JOIN kelba_fis.b b ON (b.id = a.id) WHERE a.y IN (1, 2) AND NOT EXISTS (SELECT 1 FROM kelba_fis.c)", true},
        {"select coalesce(x, 0), nullif(y, ''), cast(z as numeric), case when (x > 1) then 1 else 0 end from kelba_fis.a", true},
        {"select x || 'upper(x)' from kelba_fis.a -- f(\n where y = 1 /* g( */", true},   // a literal and comments call nothing
        {"select * from (select id from kelba_fis.a\n) erp_first limit 257", true},
        {"select erp_oracle.ora_concat(erp_oracle.nvl(x, 'a'), y) from kelba_fis.a where erp_oracle.to_char(d) = $1", true},
        {"select kelba.ora_concat(x, y) from kelba_fis.a", false},
        {"select erp_oracle.nvl(x, kelba.pkg__f(y)) from kelba_fis.a", false},
        {"select upper(x) from kelba_fis.a", false},
        {"select count(*) from kelba_fis.a", false},
        {"select kelba.pkg_kelba__empresa() from erp_oracle.dual", false},
        {"select id from kelba_fis.a where set_config('kelba.empresa', '1', false) is not null", false},
        {"select \"upper\"(x) from kelba_fis.a", false},
        {"select x from kelba_fis.a where exists (select 1 from kelba_fis.b where pg_advisory_lock(1) is null)", false},
        {"select 1; select 2", false},
        {"with a as (select 1) select * from a", false},
        {"insert into kelba_fis.a select 1", false},
        {"  ", false},
        {"select 'never closed", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::postgresql::isSessionNeutralSelect(QString::fromUtf8(c.sql)), c.neutral) << c.sql;
}

}  // namespace
