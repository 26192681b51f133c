// Dataset states, old values, cached updates written by an update object, transactions and sequences.
#include "TestDatabase.h"

#include "db/Exceptions.h"
#include "db/TDataSource.h"
#include "db/TUpdateSQL.h"

#include <gtest/gtest.h>

namespace {

// Checks the dataset layer by driving a cached-update query over a small two-row table and then
// reading the table itself. SetUp seeds the rows, gives the update object its three statements and
// opens q. Edits go from a field through Post into q's cache, and save() has them written with the
// update object's texts inside a transaction. Assertions on q show the cache, while t.scalar shows
// what the table holds, so many tests compare the two. Seeding quotes schema and table as one
// name, whereas statements under test use the host's dotted spelling.
class Dataset : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.seed("CREATE TABLE \"kelba_fis.item\"(id NUMBER PRIMARY KEY, nome VARCHAR2(40) NOT NULL,"
               " aliquota NUMBER, inicio DATE)");
        t.seed("INSERT INTO \"kelba_fis.item\" VALUES (1, 'um', 1.5, '2024-01-01 00:00:00'), (2, 'dois', 2, NULL)");
        // The first value handed out is 10, which the tests below count on.
        t.createSequence("kelba_fis.sq_item", 10);
        // The row is found by :OLD_ID because id itself is among the columns set; with :id in the
        // where clause, a changed key would look for a row that does not exist yet.
        upd.ModifySQL.SetText("update kelba_fis.item set id = :id, nome = :nome, aliquota = :aliquota, inicio = :inicio"
                              " where id = :OLD_ID");
        upd.InsertSQL.SetText("insert into kelba_fis.item (id, nome, aliquota, inicio) values (:id, :nome, :aliquota, :inicio)");
        upd.DeleteSQL.SetText("delete kelba_fis.item where id = :OLD_ID");
        // The order by fixes the positions the tests navigate by: record 1 is 'um', record 2 is
        // 'dois'.
        q.SQL().Add("select * from kelba_fis.item order by id");
        // With this on, Post only changes the cache; the table stays as it was until save().
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        q.Open();
    }

    void save() { t.save(q); }

    // Members are destroyed in reverse order, so q goes before the update object it points to and
    // before the database. Keep this order.
    TestDatabase t;
    db::TUpdateSQL upd;
    db::TQuery q{nullptr, "Q_Item"};
};

TEST_F(Dataset, OpensWithFieldKindsAndNavigates)
{
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("ID").DataType(), db::TFieldType::Float);
    EXPECT_EQ(q.FieldByName("inicio").DataType(), db::TFieldType::DateTime);
    EXPECT_EQ(q.FieldByName("id").AsString(), "1");   // a whole float reads "1", never "1.0"
    // Text uses the decimal comma, while the seeded literal and the values read through t.scalar
    // use a dot.
    EXPECT_EQ(q.FieldByName("aliquota").AsString(), "1,5");
    EXPECT_EQ(q.FieldByName("inicio").AsDateTime().date(), QDate(2024, 1, 1));
    EXPECT_TRUE(q.Bof());
    // Reaching the last record is not yet Eof; it takes a further Next that finds no record.
    q.Next();
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_FALSE(q.Eof());
    q.Next();
    EXPECT_TRUE(q.Eof());
    // The last argument makes the search ignore case, so "UM" finds 'um'. The cursor stands past
    // the end here, so the search must also cover records before it.
    EXPECT_TRUE(q.Locate({"nome"}, {"UM"}, true));
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_FALSE(q.Locate({"nome"}, {"três"}));
    EXPECT_THROW(q.FieldByName("nada"), db::EDatabaseError);
}

// A table's CLOB reads as a memo on either engine; text an expression makes stays a string.
TEST_F(Dataset, ATablesClobIsAMemoAndComputedTextIsAString)
{
    t.seed("CREATE TABLE \"kelba_fis.nota\"(id NUMBER, nota CLOB)");
    t.seed("INSERT INTO \"kelba_fis.nota\" VALUES (1, 'n')");
    db::TQuery n;
    n.SQL().Add("select nota, 'x' || nota texto from kelba_fis.nota");
    n.Open();
    EXPECT_EQ(n.FieldByName("nota").DataType(), db::TFieldType::Memo);
    EXPECT_EQ(n.FieldByName("texto").DataType(), db::TFieldType::String);
}

// The parameters are those of the whole text, however it was written; values given stay with the
// names the text keeps, and an emptied text keeps none.
TEST_F(Dataset, AStatementWrittenLineByLineHasTheParametersOfItsWholeText)
{
    db::TQuery w;
    w.SQL().Add("select nome from kelba_fis.item");
    w.SQL().Add("where id = :id");
    w.ParamByName("id").SetValue(2);
    // The name after the dashes is comment text and must not become a parameter, hence a count of
    // 2 below.
    w.SQL().Add("and nome <> :nome -- :comentario");
    // Parameters are found whatever the case of the name. The 2 given to id before this line was
    // added must survive the change of text.
    w.ParamByName("NOME").SetValue("três");
    ASSERT_EQ(w.Params().Count(), 2);
    EXPECT_EQ(w.Params().Items(0).Name(), "id");
    EXPECT_EQ(w.Params().Items(1).Name(), "nome");
    w.Open();
    EXPECT_EQ(w.Fields(0).AsString(), "dois");
    // Index 2 is the third line, the one holding :nome, so the count falls from 2 to 1.
    w.SQL().Delete(2);   // closes the query; the kept name keeps its value
    w.Open();
    EXPECT_EQ(w.Params().Count(), 1);
    EXPECT_EQ(w.Fields(0).AsString(), "dois");
    // Emptying the text drops id together with its value. Adding the same name again therefore
    // starts unbound, and Open refuses to run.
    w.SQL().Clear();
    w.SQL().Add("select nome from kelba_fis.item where id = :id");
    EXPECT_FALSE(w.ParamByName("id").Bound());
    EXPECT_THROW(w.Open(), db::EDatabaseError);
    EXPECT_THROW(w.ParamByName("nome"), db::EDatabaseError);
}

TEST_F(Dataset, EditPostCancelKeepOldValues)
{
    q.FieldByName("nome");
    EXPECT_THROW(q.FieldByName("nome").SetAsString("x"), db::EDatabaseError);   // browse state
    q.Edit();
    EXPECT_EQ(q.State(), db::TDataSetState::Edit);
    q.FieldByName("nome").SetAsString("UM");
    EXPECT_EQ(q.FieldByName("nome").OldValue().toString(), "um");
    // Nothing was posted, so cancelling restores the field and leaves no pending update behind.
    q.Cancel();
    EXPECT_EQ(q.FieldByName("nome").AsString(), "um");
    EXPECT_FALSE(q.UpdatesPending());

    q.Edit();
    q.FieldByName("nome").SetAsString("UM");
    q.Post();
    EXPECT_EQ(q.State(), db::TDataSetState::Browse);
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(q.UpdateStatus(), db::TUpdateStatus::Modified);
    q.Edit();
    q.FieldByName("nome").SetAsString("Um");
    EXPECT_EQ(q.FieldByName("nome").OldValue().toString(), "um");   // the stored value, not the cached one
    q.Post();
    // Both posts are dropped together: the field returns to the stored 'um', not to the 'UM' of
    // the first post.
    q.CancelUpdates();
    EXPECT_EQ(q.FieldByName("nome").AsString(), "um");
    EXPECT_FALSE(q.UpdatesPending());
}

TEST_F(Dataset, RecordEventsRunInOrderAndBeforePostCanAbort)
{
    QStringList events;
    // The key is filled in as soon as the record exists, so it already reads 10 before the first
    // Post.
    q.AfterInsert = [&](db::TQuery& d) {
        events << "AfterInsert";
        d.FieldByName("id").SetAsFloat(double(t.connection->nextValue("kelba_fis.sq_item")));
    };
    q.BeforePost = [&](db::TQuery& d) {
        events << "BeforePost";
        // The first Post stops here because nome is still empty, so AfterPost does not run for it.
        // That is why BeforePost appears twice and AfterPost once in the list below.
        if (d.FieldByName("nome").IsNull()) throw db::EAbort();
    };
    q.AfterPost = [&](db::TQuery&) { events << "AfterPost"; };
    q.Append();
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 10);
    EXPECT_THROW(q.Post(), db::EAbort);
    EXPECT_EQ(q.State(), db::TDataSetState::Insert);   // an aborted post leaves the row being edited
    q.FieldByName("nome").SetAsString("dez");
    q.Post();
    EXPECT_EQ(events, QStringList({"AfterInsert", "BeforePost", "BeforePost", "AfterPost"}));
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(q.UpdateStatus(), db::TUpdateStatus::Inserted);
}

TEST_F(Dataset, ARecordBeingInsertedIsShownWhereItWillLand)
{
    q.First();
    q.Insert();   // before the current record
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.RecNo(), 1);
    q.FieldByName("nome").SetAsString("zero");
    // valueAt counts rows from 0 while RecNo counts from 1, so the record at RecNo 1 is row 0.
    const int nome = q.FieldByName("nome").Index();
    EXPECT_EQ(q.valueAt(0, nome).toString(), "zero");
    // The open insert pushes the existing rows down by one before anything is posted.
    EXPECT_EQ(q.valueAt(1, nome).toString(), "um");
    q.Cancel();
    EXPECT_EQ(q.RecordCount(), 2);

    q.Append();   // after the last one
    EXPECT_EQ(q.RecNo(), 3);
    q.FieldByName("id").SetAsFloat(3);
    q.FieldByName("nome").SetAsString("três");
    // An append leaves the rows before it where they were.
    EXPECT_EQ(q.valueAt(1, nome).toString(), "dois");
    q.Post();
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(q.valueAt(2, nome).toString(), "três");
}

TEST_F(Dataset, TypedNumbersAreReadTheBrazilianWay)
{
    q.Edit();
    const struct {
        const char* typed;
        double stored;
    } cases[] = {{"1.234", 1234}, {"1,5", 1.5}, {"0.5", 0.5}, {"2", 2}};
    // A dot before three digits groups thousands, so "1.234" is 1234, yet in "0.5" it is the
    // decimal point. The comma in "1,5" is a decimal one.
    for (const auto& c : cases) {
        q.FieldByName("aliquota").SetAsString(c.typed);
        EXPECT_DOUBLE_EQ(q.FieldByName("aliquota").AsFloat(), c.stored) << c.typed;
    }
    EXPECT_THROW(q.FieldByName("aliquota").SetAsString("abc"), db::EDatabaseError);
}

TEST_F(Dataset, CachedUpdatesAreWrittenByTheUpdateObjectInATransaction)
{
    q.Edit();
    q.FieldByName("aliquota").SetAsFloat(3.25);
    q.Post();
    q.Append();
    q.FieldByName("id").SetAsFloat(3);
    q.FieldByName("nome").SetAsString("três");
    q.FieldByName("inicio").SetAsDateTime(QDateTime(QDate(2025, 5, 6), QTime()));
    q.Post();
    // The appended record is third, so First and Next land on 'dois', the row to delete. One save
    // then carries an update, an insert and a delete.
    q.First();
    q.Next();
    q.Delete();
    save();
    EXPECT_FALSE(q.UpdatesPending());
    // Rows 1 and 3 remain. Row 3 was given no aliquota and sum skips nulls, so the total is the
    // 3.25 of row 1.
    EXPECT_EQ(t.scalar("select count(*) || ':' || sum(aliquota) from kelba_fis.item"), "2:3.25");
    // An invalid QTime beside a valid date gives midnight, and a date at midnight reads without
    // its time.
    EXPECT_EQ(t.scalar("select inicio from kelba_fis.item where id = 3"), "06/05/2025");
}

TEST_F(Dataset, EveryPendingChangeIsWrittenWhicheverRecordIsCurrent)
{
    // A change on a record that is no longer the current one.
    q.Edit();
    q.FieldByName("aliquota").SetAsFloat(7);
    q.Post();
    // Moves off the changed record, so a save that looked at the current record alone would miss
    // it.
    q.Next();
    save();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(t.scalar("select aliquota from kelba_fis.item where id = 1"), "7");

    // The same record changed twice, then a record inserted and deleted again before saving.
    q.Edit();
    q.FieldByName("nome").SetAsString("DOIS");
    q.Post();
    // The second edit starts from a cached change; the saved row must carry both, 'DOIS' and 8.
    q.Edit();
    q.FieldByName("aliquota").SetAsFloat(8);
    q.Post();
    q.Append();
    q.FieldByName("id").SetAsFloat(3);
    q.FieldByName("nome").SetAsString("três");
    q.Post();
    q.Delete();
    // Still true because of record 2. Record 3 was never written, so its insert and delete must
    // cancel out and leave the table at two rows.
    EXPECT_TRUE(q.UpdatesPending());
    q.First();
    save();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(t.scalar("select count(*) || ':' || max(nome) || ':' || max(aliquota) from kelba_fis.item where id = 2"), "1:DOIS:8");
    EXPECT_EQ(t.scalar("select count(*) from kelba_fis.item"), "2");

    // Saved one record at a time, as the screens do.
    for (int id = 4; id <= 6; ++id) {
        q.Append();
        q.FieldByName("id").SetAsFloat(id);
        q.FieldByName("nome").SetAsString(QStringLiteral("n%1").arg(id));
        q.Post();
        save();
        EXPECT_FALSE(q.UpdatesPending());
    }
    EXPECT_EQ(t.scalar("select count(*) from kelba_fis.item"), "5");
}

TEST_F(Dataset, RowsWrittenOneAfterAnotherFollowTheUpdateObjectsTextTheirValuesAndTheFields)
{
    // Each row saved on its own, as an import writes them: what the statement is made of may change
    // between two rows.
    auto append = [&](int id, const QVariant& aliquota) {
        q.Append();
        q.FieldByName("id").SetAsFloat(id);
        q.FieldByName("nome").SetAsString(QStringLiteral("n%1").arg(id));
        q.FieldByName("aliquota").SetAsVariant(aliquota);
        q.Post();
        save();
    };
    append(3, QVariant());   // no number where the next row has one
    append(4, 2.5);
    // The new text must be picked up although two rows were already written with the old one: 'n5'
    // and 1 are stored as 'N5' and 2.
    upd.InsertSQL.SetText("insert into kelba_fis.item (id, nome, aliquota) values (:id, upper(:nome), :aliquota * 2)");
    append(5, 1);
    // After reopening, aliquota comes first and id last, so values must be matched to parameters
    // by name again. Positions kept from the earlier order would put them in the wrong columns.
    q.Close();
    q.SQL().Clear();
    q.SQL().Add("select aliquota, inicio, nome, id from kelba_fis.item order by id");   // the fields in another order
    q.Open();
    append(6, 4);
    EXPECT_EQ(t.scalar("select count(*) from kelba_fis.item where aliquota is null and id = 3"), "1");
    EXPECT_EQ(t.scalar("select nome || ':' || aliquota from kelba_fis.item where id = 4"), "n4:2.5");
    EXPECT_EQ(t.scalar("select nome || ':' || aliquota from kelba_fis.item where id = 5"), "N5:2");
    EXPECT_EQ(t.scalar("select nome || ':' || aliquota from kelba_fis.item where id = 6"), "N6:8");
}

TEST_F(Dataset, RollbackLeavesTheCacheIntactAndTheRowEditable)
{
    q.Edit();
    q.FieldByName("nome").SetAsString("UM");
    q.Post();
    q.Append();
    q.FieldByName("id").SetAsFloat(2);   // duplicate key: the insert fails after the modify was written
    q.FieldByName("nome").SetAsString("repetido");
    q.Post();
    EXPECT_THROW(save(), db::EDatabaseError);
    EXPECT_FALSE(t.connection->inTransaction());
    // The stored name is still 'um', so the update was undone along with the failed insert.
    EXPECT_EQ(t.scalar("select nome from kelba_fis.item where id = 1"), "um");
    EXPECT_TRUE(q.UpdatesPending());

    // The cursor is still on the rejected record. Correcting its key is enough, as the next save
    // writes the kept change to record 1 as well.
    q.Edit();
    q.FieldByName("id").SetAsFloat(5);
    q.Post();
    save();
    EXPECT_EQ(t.scalar("select nome from kelba_fis.item where id = 1"), "UM");
    EXPECT_EQ(t.scalar("select nome from kelba_fis.item where id = 5"), "repetido");
}

TEST_F(Dataset, AModifyThatChangesNoRowFails)
{
    t.seed("DELETE FROM \"kelba_fis.item\" WHERE id = 1");   // removed by another user
    q.Edit();
    q.FieldByName("nome").SetAsString("UM");
    q.Post();
    try {
        // To the engine an update matching no row is no error, so the save itself has to notice
        // that nothing was changed.
        save();
        FAIL() << "saved a row that no longer exists";
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-20000: O registro foi alterado ou excluído")) << e.message().toStdString();
    }
}

TEST_F(Dataset, TwoDatabasesOnOneHandleShareTheTransaction)
{
    db::TDatabase other(nullptr, "Outro");
    other.DatabaseName = "Outro";
    // Both databases now work on one connection, so a transaction started through either is seen,
    // and can be ended, through the other.
    other.SetHandle(t.connection.get());
    t.database.StartTransaction();
    EXPECT_TRUE(other.InTransaction());
    db::TQuery w;
    // Written in another case than the name registered above; the query must still find that
    // database.
    w.DatabaseName = "OUTRO";
    w.SQL().Add("update kelba_fis.item set nome = 'x'");
    w.ExecSQL();
    EXPECT_EQ(w.RowsAffected(), 2);
    other.Rollback();
    EXPECT_FALSE(t.database.InTransaction());
    EXPECT_EQ(t.scalar("select nome from kelba_fis.item where id = 1"), "um");
}

TEST_F(Dataset, SequenceValuesNeverRepeatAfterARollback)
{
    EXPECT_EQ(t.scalar("select kelba_fis.sq_item.nextval from dual"), "10");
    t.database.StartTransaction();
    EXPECT_EQ(t.scalar("select KELBA_FIS.SQ_ITEM.NEXTVAL SEQUENCIAL from dual"), "11");
    EXPECT_EQ(t.scalar("select kelba_fis.sq_item.nextval from dual"), "12");
    // Values 11 and 12 are not given back, so the next one is 13.
    t.database.Rollback();
    EXPECT_EQ(t.scalar("select kelba_fis.sq_item.nextval from dual"), "13");

    // Also across connections: a second desktop continues after the values taken.
    auto second = t.open();
    EXPECT_EQ(second->nextValue("KELBA_FIS.SQ_ITEM"), 14);
}

TEST_F(Dataset, DataSourcePassesChangesOn)
{
    db::TDataSource ds;
    int records = 0, states = 0;
    db::TField* changed = nullptr;
    // A null field means the record as a whole changed; otherwise the argument is the one field
    // edited. The void casts give both branches the same type.
    QObject::connect(&ds, &db::TDataSource::dataChange, [&](db::TField* f) { f ? (void)(changed = f) : (void)++records; });
    QObject::connect(&ds, &db::TDataSource::stateChange, [&] { ++states; });
    ds.SetDataSet(&q);
    // Attaching may already have signalled, so counting restarts here and the 1 below belongs to
    // Next.
    records = 0;
    q.Next();
    EXPECT_EQ(records, 1);
    q.Edit();
    q.FieldByName("nome").SetAsString("x");
    EXPECT_EQ(changed, &q.FieldByName("nome"));
    q.Cancel();
    // One change into Edit and one back to Browse. The counter is not reset after attaching, so
    // attaching must not add to it.
    EXPECT_EQ(states, 2);
}

TEST_F(Dataset, ClosingTheDatabaseClosesItsDatasetsAndOnlyDetaches)
{
    t.database.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(t.connection->nextValue("kelba_fis.sq_item"), 10);   // the host's connection is still open
}

}  // namespace
