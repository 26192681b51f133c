// No edit is lost: a disk write that fails in the middle of a save, and another desktop holding the
// write lock, both leave the database intact and every change still in the cache.
#include "TestDatabase.h"

#include "db/Exceptions.h"
#include "db/TUpdateSQL.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>

namespace {

// --- a file system that fails the Nth write ---------------------------------------------------------

struct FaultyFile {
    // Must stay the first member: SQLite hands the methods below a plain sqlite3_file pointer, and
    // they cast it back to FaultyFile.
    sqlite3_file base;
    // The default file system's own handle, allocated by faultyOpen and freed by xClose, or by
    // faultyOpen itself when the open fails.
    sqlite3_file* real;
};

// Set once by registerFaultyVfs, where a non-null value also means the file system is already
// registered.
sqlite3_vfs* realVfs = nullptr;
int writesUntilFailure = 0;   // 0: never fail
// Shared by every file opened through this file system, so the Nth write is counted across all of
// them, not per file.
int writesSeen = 0;

// Fails exactly one write, because the count is compared for equality. With writesUntilFailure =
// 3, writes 1 and 2 pass, the third returns an error without reaching the disk, and the fourth
// passes again, so the rollback that follows can still write.
int faultyWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    ++writesSeen;
    if (writesUntilFailure > 0 && writesSeen == writesUntilFailure) return SQLITE_IOERR_WRITE;
    sqlite3_file* real = reinterpret_cast<FaultyFile*>(f)->real;
    return real->pMethods->xWrite(real, data, amount, offset);
}

// Defines a method that unwraps the real file and passes the call on. The signature and the
// arguments come in their own parentheses so that their commas do not split the macro's arguments,
// and each signature must name the file f.
#define FORWARD(name, signature, args)                                          \
    int name signature                                                          \
    {                                                                           \
        sqlite3_file* real = reinterpret_cast<FaultyFile*>(f)->real;            \
        return real->pMethods->name args;                                       \
    }
FORWARD(xRead, (sqlite3_file * f, void* d, int n, sqlite3_int64 o), (real, d, n, o))
FORWARD(xTruncate, (sqlite3_file * f, sqlite3_int64 s), (real, s))
FORWARD(xSync, (sqlite3_file * f, int flags), (real, flags))
FORWARD(xFileSize, (sqlite3_file * f, sqlite3_int64* s), (real, s))
FORWARD(xLock, (sqlite3_file * f, int l), (real, l))
FORWARD(xUnlock, (sqlite3_file * f, int l), (real, l))
FORWARD(xCheckReservedLock, (sqlite3_file * f, int* r), (real, r))
FORWARD(xFileControl, (sqlite3_file * f, int op, void* a), (real, op, a))
FORWARD(xSectorSize, (sqlite3_file * f), (real))
FORWARD(xDeviceCharacteristics, (sqlite3_file * f), (real))
FORWARD(xShmMap, (sqlite3_file * f, int i, int s, int w, void volatile** p), (real, i, s, w, p))
FORWARD(xShmLock, (sqlite3_file * f, int o, int n, int fl), (real, o, n, fl))
FORWARD(xShmUnmap, (sqlite3_file * f, int d), (real, d))
#undef FORWARD

void xShmBarrier(sqlite3_file* f)
{
    // Written out by hand because FORWARD only makes methods that return int.
    sqlite3_file* real = reinterpret_cast<FaultyFile*>(f)->real;
    real->pMethods->xShmBarrier(real);
}

// SQLite owns the memory of the FaultyFile but knows nothing of the real handle inside it, so that
// one is freed here, after its own close has finished with it.
int xClose(sqlite3_file* f)
{
    sqlite3_file* real = reinterpret_cast<FaultyFile*>(f)->real;
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}

// The list is positional. Version 2 covers the shared memory methods that a write-ahead log needs;
// the last two, for memory-mapped reads, belong to version 3 and may stay null because SQLite does
// not call them at this version.
const sqlite3_io_methods faultyMethods = {2, xClose, xRead, faultyWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                          xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                          xShmMap, xShmLock, xShmBarrier, xShmUnmap, nullptr, nullptr};

// Opens the file with the default file system and puts the wrapper in front of it. The real xOpen
// is given realVfs, not the wrapper's own entry.
int faultyOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<FaultyFile*>(file);
    f->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs->szOsFile));
    // Zeroed so that pMethods reads as null if the real open fails before setting it.
    memset(f->real, 0, size_t(realVfs->szOsFile));
    const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. The wrapper
    // therefore mirrors the real file: with methods, xClose will free the handle; without them, no
    // close will come and it is freed just below.
    f->base.pMethods = f->real->pMethods ? &faultyMethods : nullptr;
    if (!f->real->pMethods) {
        sqlite3_free(f->real);
        f->real = nullptr;
    }
    return rc;
}

// Copies the default file system and replaces only its name, file size and open, so deleting,
// locating and the rest work as usual. The copy is static because SQLite keeps the pointer, and it
// is not made the default: only a connection that asks for "faulty" gets it.
void registerFaultyVfs()
{
    static sqlite3_vfs vfs;
    if (realVfs) return;
    realVfs = sqlite3_vfs_find(nullptr);
    vfs = *realVfs;
    vfs.zName = "faulty";
    // The room SQLite allocates for the file it passes to xOpen. The real handle's size is larger
    // or smaller and is allocated separately.
    vfs.szOsFile = int(sizeof(FaultyFile));
    vfs.xOpen = faultyOpen;
    sqlite3_vfs_register(&vfs, 0);
}

// --- the fixture ---------------------------------------------------------------------------------------

const char* kSchema = "CREATE TABLE \"kelba_fis.nota\"(id NUMBER PRIMARY KEY, texto VARCHAR2(400) NOT NULL)";

// Gives ids 1 to 300 a text of 300 letters each. These 90,000 characters cannot fit on one
// database page, so the edits made later are spread over several.
void fill(db::sqlite::Connection& c)
{
    c.execNative(kSchema);
    c.createSequence("kelba_fis.sq_nota");
    c.startTransaction();
    for (int i = 1; i <= 300; ++i)
        c.execNative(QStringLiteral("INSERT INTO \"kelba_fis.nota\" VALUES (%1, '%2')").arg(i).arg(QString(300, QChar(u'a' + i % 26))));
    c.commit();
}

// A desktop with unsaved edits. The named database must already have its connection, since the
// constructor opens the query. upd is declared before q so that q, which points at it, is
// destroyed first.
struct Editor {
    db::TUpdateSQL upd;
    db::TQuery q;
    explicit Editor(const QString& database)
    {
        q.DatabaseName = database;
        upd.ModifySQL.SetText("update kelba_fis.nota set texto = :texto where id = :OLD_ID");
        upd.InsertSQL.SetText("insert into kelba_fis.nota (id, texto) values (:id, :texto)");
        upd.DeleteSQL.SetText("delete kelba_fis.nota where id = :OLD_ID");
        q.SQL().Add("select * from kelba_fis.nota order by id");
        // With cached updates, Post and Delete change only the cache; the statements above run
        // when save() applies it.
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        q.Open();
    }
    // Changes spread over the table: three modified rows, two new ones, one deleted.
    void change()
    {
        // Record numbers equal ids here, because fill() numbers the rows from 1 and the query
        // orders by id.
        for (int recNo : {1, 150, 300}) {
            q.SetRecNo(recNo);
            q.Edit();
            q.FieldByName("texto").SetAsString(QStringLiteral("alterado %1").arg(recNo));
            q.Post();
        }
        for (int id : {1001, 1002}) {
            q.Append();
            q.FieldByName("id").SetAsFloat(id);
            q.FieldByName("texto").SetAsString(QStringLiteral("novo %1").arg(id));
            q.Post();
        }
        // After this the table should hold 300 + 2 - 1 = 301 rows with 1002 as the largest id,
        // which is what the tests look for once a save succeeds.
        q.SetRecNo(100);
        q.Delete();
    }
};

// A save may take sequence values inside its transaction; the last one taken is kept here.
qint64 lastTaken = 0;

// Applies the cache in one transaction. CommitUpdates, which drops the pending changes, comes only
// after the commit succeeded: any earlier error leaves through the rethrow and keeps the cache for
// another try.
void save(db::TDatabase& database, db::TQuery& q)
{
    database.StartTransaction();
    try {
        // Kept before the updates are applied, so the value is known even when the rest of the
        // save fails.
        lastTaken = database.connection().nextValue("kelba_fis.sq_nota");
        q.ApplyUpdates();
        database.Commit();
    } catch (...) {
        // SQLite may already have rolled back by itself after an I/O error, so the transaction is
        // checked first.
        if (database.InTransaction()) database.Rollback();
        throw;
    }
    q.CommitUpdates();
}

// Sums up the stored data through a separate connection on the default file system, as row count,
// total text length, largest id and integrity result. A freshly filled database gives
// "300|90000|300|ok"; after change() is saved it gives "301|88852|1002|ok".
QString contents(const QString& path)
{
    auto c = db::sqlite::Connection::open(path);
    db::TDatabase d(nullptr, "Leitura");
    d.DatabaseName = "Leitura";
    d.SetHandle(c.get());
    db::TQuery q;
    q.DatabaseName = "Leitura";
    q.SQL().Add("select count(*) || '|' || sum(length(texto)) || '|' || max(id) from kelba_fis.nota");
    q.Open();
    const QString summary = q.Fields(0).AsString();
    q.Close();
    q.SQL().SetText("PRAGMA integrity_check");
    q.Open();
    return summary + "|" + q.Fields(0).AsString();
}

TEST(NoLostEdit, AFailedWriteDuringASaveLosesNothing)
{
    if (TestDatabase::onServer()) GTEST_SKIP() << "the embedded engine's own files";
    registerFaultyVfs();
    QTemporaryDir dir;
    const QString original = dir.filePath("original.db");
    {
        // The connection lives only in this block, so it is closed before the file is copied.
        auto c = db::sqlite::Connection::open(original);
        fill(*c);
    }
    const QString before = contents(original);
    ASSERT_TRUE(before.endsWith("|ok")) << before.toStdString();

    int failures = 0;
    // Each round fails one write later, on a fresh copy, until a save succeeds because it needs
    // fewer than n writes. That break is the normal way out; 200 is only an upper bound.
    for (int n = 1; n < 200; ++n) {
        const QString path = dir.filePath(QStringLiteral("copy%1.db").arg(n));
        ASSERT_TRUE(QFile::copy(original, path));
        db::sqlite::Connection::Options options;
        options.vfs = "faulty";
        auto c = db::sqlite::Connection::open(path, options);
        c->execNative("PRAGMA cache_size = 2");   // pages spill to the log in the middle of the save too
        db::TDatabase database(nullptr, "Falho");
        database.DatabaseName = "Falho";
        database.SetHandle(c.get());
        Editor editor("Falho");
        editor.change();

        // Armed only after the edits are in the cache, so that the count covers the save alone.
        writesSeen = 0;
        writesUntilFailure = n;
        bool failed = false;
        try {
            save(database, editor.q);
        } catch (const db::EDatabaseError& e) {
            failed = true;
            EXPECT_TRUE(e.message().contains("disk I/O error") || e.message().contains("rolled back")) << e.message().toStdString();
        }
        writesUntilFailure = 0;
        if (!failed) {
            EXPECT_GT(failures, 3) << "the save needs only " << n - 1 << " writes: the fault test proves little";
            break;
        }
        ++failures;
        // Copied because the second save overwrites lastTaken. The value must grow even though the
        // failed transaction was rolled back.
        const qint64 takenByFailedSave = lastTaken;
        EXPECT_FALSE(database.InTransaction());
        EXPECT_EQ(contents(path), before) << "after failing write " << n;
        EXPECT_TRUE(editor.q.UpdatesPending());

        save(database, editor.q);   // the same cache, applied again, stores every change
        EXPECT_FALSE(editor.q.UpdatesPending());
        EXPECT_GT(lastTaken, takenByFailedSave) << "a sequence value was handed out twice after failing write " << n;
        const QString after = contents(path);
        EXPECT_TRUE(after.startsWith("301|") && after.endsWith("|1002|ok")) << "write " << n << ": " << after.toStdString();
    }
    EXPECT_GT(failures, 0);
}

TEST(NoLostEdit, ARelaxedRunEndsDurable)
{
    if (TestDatabase::onServer()) GTEST_SKIP() << "the embedded engine's own files";
    QTemporaryDir dir;
    auto c = db::sqlite::Connection::open(dir.filePath("empresa.db"));
    // Asked on the same raw handle, since this setting belongs to a connection and not to the
    // file.
    auto synchronous = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c->raw(), "PRAGMA synchronous", -1, &st, nullptr);
        sqlite3_step(st);
        const int mode = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return mode;
    };
    EXPECT_EQ(synchronous(), 2);   // FULL: every committed save survives a power cut
    c->setRelaxedDurability(true);
    EXPECT_EQ(synchronous(), 1);   // NORMAL inside a long run of small commits
    // The barrier alone brings the full setting back; relaxed durability is not switched off by
    // hand.
    c->durabilityBarrier();
    EXPECT_EQ(synchronous(), 2);
}

// --- another desktop holding the write lock -------------------------------------------------------------

// A second process takes the write lock, says so through the pipe and keeps it for `holdMs`.
pid_t holdWriteLock(const QString& path, int holdMs)
{
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child opens its own connection, because an SQLite connection must not be carried
        // across a fork.
        sqlite3* raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        // BEGIN IMMEDIATE takes the write lock at once, and the update sets the text to itself, so
        // the commit leaves the contents as they were.
        sqlite3_exec(raw, "BEGIN IMMEDIATE; UPDATE \"kelba_fis.nota\" SET texto = texto WHERE id = 1", nullptr, nullptr, nullptr);
        (void)!write(ready[1], "x", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        // Leaves without running the destructors and exit handlers the child inherited from the
        // test process.
        _exit(0);
    }
    // Blocks until the child's byte arrives, so the lock is already held when the caller starts
    // its save. The caller must wait for the returned process.
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    close(ready[1]);
    return pid;
}

TEST(NoLostEdit, ASaveWaitsForAnotherDesktopThenFailsClearly)
{
    if (TestDatabase::onServer()) GTEST_SKIP() << "the embedded engine's own files";
    QTemporaryDir dir;
    const QString path = dir.filePath("empresa.db");
    db::sqlite::Connection::Options options;
    // Lies between the two holding times used below: 600 ms ends within it, 4000 ms does not.
    options.busyTimeoutMs = 1500;
    auto c = db::sqlite::Connection::open(path, options);
    fill(*c);
    db::TDatabase database;
    database.SetHandle(c.get());
    Editor editor("Data_Base");
    editor.change();

    // Released within the timeout: the save waits, then goes through.
    pid_t holder = holdWriteLock(path, 600);
    QElapsedTimer timer;
    timer.start();
    save(database, editor.q);
    // Below the 600 ms hold, since the timer starts a little after the lock was taken.
    EXPECT_GE(timer.elapsed(), 400);
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(editor.q.UpdatesPending());

    // Held past the timeout: a clear error, nothing written, the change still in the cache.
    editor.q.First();
    editor.q.Edit();
    editor.q.FieldByName("texto").SetAsString("segunda");
    editor.q.Post();
    holder = holdWriteLock(path, 4000);
    timer.restart();
    try {
        save(database, editor.q);
        ADD_FAILURE() << "saved while another desktop held the lock";
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("database is locked")) << e.message().toStdString();
    }
    EXPECT_GE(timer.elapsed(), 1400);
    EXPECT_TRUE(editor.q.UpdatesPending());
    // Once the holder has exited the lock is gone, and the same cache can be saved without a new
    // edit.
    waitpid(holder, nullptr, 0);
    save(database, editor.q);
    // Still 301, as the second edit changed a row and added none.
    EXPECT_EQ(contents(path).section('|', 0, 0), "301");
}

}  // namespace
