// A save writes a record only while the columns it sets still hold the values read: what another
// desktop wrote in between is never overwritten, and the user keeps what was typed.
#include "TestDatabase.h"

#include "db/Exceptions.h"
#include "db/ModifyGuard.h"
#include "db/TUpdateSQL.h"

#include <gtest/gtest.h>

namespace {

class OptimisticSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.seed("CREATE TABLE \"kelba_fis.item\"(id NUMBER PRIMARY KEY, nome VARCHAR2(40) NOT NULL,"
               " aliquota NUMBER, inicio DATE, obs VARCHAR2(40))");
        upd.ModifySQL.SetText("update /*PRG #1*/ kelba_fis.item\r\n"
                              "   set nome = :nome,\r\n"
                              "       aliquota = :aliquota,\r\n"
                              "       inicio = :inicio\r\n"
                              " where id = :OLD_ID -- the key");
        q.SQL().Add("select * from kelba_fis.item order by id");
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        reset();
    }

    // The rows as every test starts with them, read afresh.
    void reset()
    {
        q.Close();
        t.seed("DELETE FROM \"kelba_fis.item\"");
        t.seed("INSERT INTO \"kelba_fis.item\" VALUES (1, 'um', 1.5, '2024-01-01 00:00:00', NULL),"
               " (2, 'dois', NULL, NULL, NULL)");
        q.Open();
    }

    // Another desktop: its own connection to the same database, its change committed.
    void otherDesktopRuns(const QString& sql)
    {
        const std::unique_ptr<db::Connection> other = t.open();
        other->prepare(sql).exec();
    }

    void type(int id, const QString& nome, double aliquota)
    {
        ASSERT_TRUE(q.Locate({"id"}, {id}));
        q.Edit();
        q.FieldByName("nome").SetAsString(nome);
        q.FieldByName("aliquota").SetAsFloat(aliquota);
        q.Post();
    }

    TestDatabase t;
    db::TUpdateSQL upd;
    db::TQuery q{nullptr, "Q_Item"};
};

TEST_F(OptimisticSave, ARowChangedByAnotherDesktopSinceReadingIsNotOverwritten)
{
    const struct {
        const char* what;
        int id;                   // the record this desktop edits
        const char* otherSql;     // what the other desktop did meanwhile; empty: nothing
        bool refused;
    } cases[] = {
        {"changed a column the save sets", 1, "update kelba_fis.item set nome = 'outro' where id = 1", true},
        {"filled a column read empty", 2, "update kelba_fis.item set inicio = sysdate where id = 2", true},
        {"emptied a column read filled", 1, "update kelba_fis.item set aliquota = null where id = 1", true},
        {"deleted the row", 1, "delete kelba_fis.item where id = 1", true},
        {"changed another row", 1, "update kelba_fis.item set nome = 'outro' where id = 2", false},
        {"changed a column the save does not set", 1, "update kelba_fis.item set obs = 'nota' where id = 1", false},
        {"nothing, columns read empty stay empty", 2, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        type(c.id, "digitado", 9.75);
        if (*c.otherSql) otherDesktopRuns(c.otherSql);
        const QString before = t.scalar(QStringLiteral("select nome || '|' || aliquota from kelba_fis.item where id = %1").arg(c.id));
        try {
            t.save(q);
            EXPECT_FALSE(c.refused) << "saved over the other desktop's change";
        } catch (const db::EDatabaseError& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith("ORA-20000: O registro foi alterado ou excluído por outro usuário"))
                << e.message().toStdString();
            // Known by its kind, not by its text: the window and the callers decide on that.
            const auto* conflict = dynamic_cast<const db::EDBEngineError*>(&e);
            ASSERT_NE(conflict, nullptr);
            EXPECT_EQ(conflict->kind(), db::ErrorKind::SaveConflict);
            EXPECT_EQ(conflict->number(), 20000);
            EXPECT_TRUE(conflict->detail().text.startsWith("O registro foi alterado ou excluído por outro usuário"));
            // Nothing written, and what the user typed is still in the record, waiting to be saved.
            EXPECT_EQ(t.scalar(QStringLiteral("select nome || '|' || aliquota from kelba_fis.item where id = %1").arg(c.id)), before);
            EXPECT_TRUE(q.UpdatesPending());
            EXPECT_EQ(q.FieldByName("nome").AsString(), "digitado");
            EXPECT_EQ(q.FieldByName("aliquota").AsFloat(), 9.75);
            EXPECT_FALSE(t.connection->inTransaction());
            continue;
        }
        EXPECT_EQ(t.scalar(QStringLiteral("select nome || '|' || aliquota from kelba_fis.item where id = %1").arg(c.id)), "digitado|9.75");
        EXPECT_FALSE(q.UpdatesPending());
    }
}

TEST_F(OptimisticSave, AfterReloadingTheRecordTheSaveGoesThrough)
{
    type(1, "digitado", 9.75);
    otherDesktopRuns("update kelba_fis.item set nome = 'outro' where id = 1");
    EXPECT_THROW(t.save(q), db::EDatabaseError);

    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("nome").AsString(), "outro");
    type(1, "digitado", 9.75);
    t.save(q);
    EXPECT_EQ(t.scalar("select nome || '|' || aliquota from kelba_fis.item where id = 1"), "digitado|9.75");

    // The record as saved is what this desktop now holds: saving it again needs no reload.
    type(1, "de novo", 1);
    t.save(q);
    EXPECT_EQ(t.scalar("select nome from kelba_fis.item where id = 1"), "de novo");
}

// Each modify statement is read once: the columns it sets from their own field are checked, its
// condition keeps its meaning, and a statement that would write without the check is refused.
TEST(ModifyGuard, GuardsWhatItCanReadAndRefusesTheRest)
{
    const struct {
        const char* sql;
        const char* guarded;   // null: refused
        const char* checked;
        const char* key;
    } cases[] = {
        {"update t set nome = :nome, aliquota = :ALIQUOTA where id = :OLD_ID",
         "update t set nome = :nome, aliquota = :ALIQUOTA where (id = :OLD_ID) AND DECODE(nome, :OLD_nome, 1, 0) = 1 AND "
         "DECODE(aliquota, :OLD_aliquota, 1, 0) = 1",
         "nome,aliquota", "OLD_ID"},
        {"update /*PRG #1*/ t\r\n   set nome = :nome\r\n where id = :OLD_ID -- the key",
         "update /*PRG #1*/ t\r\n   set nome = :nome\r\n where (id = :OLD_ID) AND DECODE(nome, :OLD_nome, 1, 0) = 1 -- the key", "nome",
         "OLD_ID"},
        {"update t set a = :a where id = :OLD_ID or (x = 1 and y = :OLD_Y);",
         "update t set a = :a where (id = :OLD_ID or (x = 1 and y = :OLD_Y)) AND DECODE(a, :OLD_a, 1, 0) = 1;", "a", "OLD_ID,OLD_Y"},
        {"update t set a = :b, c = sysdate, d = upper(:d), OLD_E = :OLD_E where id = :OLD_ID",
         "update t set a = :b, c = sysdate, d = upper(:d), OLD_E = :OLD_E where id = :OLD_ID", "", ""},
        {"UPDATE DUAL SET DUMMY = DUMMY", "UPDATE DUAL SET DUMMY = DUMMY", "", ""},
        {"update t set a = :a", nullptr, "", ""},
        {"update t set a = :a where", nullptr, "", ""},
        {"update t set a = :a where ;", nullptr, "", ""},
        {"update t set a = :a where id = :OLD_ID returning a into :x", nullptr, "", ""},
        {"update t set a = :a where id = :OLD_ID; delete t", nullptr, "", ""},
        {"update t set a = :a where (id = :OLD_ID", nullptr, "", ""},
        {"update t set a = :a where id = 'x", nullptr, "", ""},
        {"begin update t set a = :a where id = :OLD_ID; end;", nullptr, "", ""},
        {"insert into t (a) values (:a)", nullptr, "", ""},
        {"update t where id = :OLD_ID", nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            const db::GuardedModify g = db::guardModify(c.sql);
            ASSERT_NE(c.guarded, nullptr) << "read as " << g.sql.toStdString();
            EXPECT_EQ(g.sql, c.guarded);
            EXPECT_EQ(g.checked.join(','), c.checked);
            EXPECT_EQ(g.key.join(','), c.key);
        } catch (const db::EDatabaseError& e) {
            EXPECT_EQ(c.guarded, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith("The modify statement cannot be guarded")) << e.message().toStdString();
        }
    }
}

// A modify statement the guard cannot read is refused before it writes anything; the user's change
// stays pending.
TEST_F(OptimisticSave, AnUnguardableModifyStatementIsRefusedBeforeItRuns)
{
    upd.setObjectName("Upd_Item");
    upd.ModifySQL.SetText("update kelba_fis.item set nome = :nome");   // no condition: every row
    type(1, "digitado", 9.75);
    try {
        t.save(q);
        ADD_FAILURE() << "saved with no guard";
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("Upd_Item: The modify statement cannot be guarded")) << e.message().toStdString();
    }
    EXPECT_EQ(t.scalar("select nome from kelba_fis.item where id = 1"), "um");
    EXPECT_EQ(t.scalar("select nome from kelba_fis.item where id = 2"), "dois");
    EXPECT_TRUE(q.UpdatesPending());
}

}  // namespace
