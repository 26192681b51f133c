/*
 * Lets SQLite read the rows a C++ function produces as if they were a table. createTableFunction
 * registers a Module, which serves the Table of a connect and the Cursor of a scan. SQLite takes
 * the column layout from xConnect and has xBestIndex map the arguments; xFilter then calls the
 * function and reads the first row, and xEof, xColumn and xNext walk the rest. A cursor holds one
 * row at a time.
 */
#include "TableFunctions.h"

#include "Values.h"

#include <sqlite3.h>

namespace db::sqlite {

using namespace engine;

namespace {

struct Module {
    // The Module keeps its own method table because SQLite stores only a pointer to it, so it must
    // live as long as the registration.
    Connection* connection;
    QStringList columns;
    int nArgs;
    Connection::TableFunction fn;
    sqlite3_module methods;
};

struct Table {
    // Must stay the first member: SQLite hands back a pointer to it, which the callbacks cast to
    // the whole object. The same holds for Cursor.
    sqlite3_vtab base;
    Module* module;
};

struct Cursor {
    sqlite3_vtab_cursor base;
    Connection::TableRows rows;
    QVariantList row;
    sqlite3_int64 rowid = 0;
    bool eof = true;
};

// Runs a step of the table function; an error becomes the calling statement's.
int guarded(sqlite3_vtab_cursor* base, const std::function<void()>& step)
{
    // An exception must not unwind through SQLite's C frames, so it ends here as an error code and
    // a text.
    try {
        step();
    } catch (const std::exception& e) {
        const QByteArray message = dynamic_cast<const EDatabaseError*>(&e)
                                       ? static_cast<const EDatabaseError&>(e).message().toUtf8()
                                       : QByteArray(e.what());
        // The text is SQLite's memory, so the previous one is freed before it is replaced. The
        // "%s" keeps a percent sign in the message from being read as a format.
        sqlite3_free(base->pVtab->zErrMsg);
        base->pVtab->zErrMsg = sqlite3_mprintf("%s", message.constData());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// Pulls the next row into the cursor; a false from rows means the end. If rows throws, eof and
// rowid stay as they were.
void advance(Cursor& cursor)
{
    cursor.eof = !cursor.rows(cursor.row);
    ++cursor.rowid;
}

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    auto* module = static_cast<Module*>(aux);
    // Columns A and B with two arguments give: CREATE TABLE x("A","B",arg1 HIDDEN,arg2 HIDDEN).
    // The arguments come last, which xBestIndex relies on, and the chop drops the final comma.
    QString ddl = QStringLiteral("CREATE TABLE x(");
    for (const QString& c : module->columns) ddl += QLatin1Char('"') + c + QStringLiteral("\",");
    for (int i = 0; i < module->nArgs; ++i) ddl += QStringLiteral("arg%1 HIDDEN,").arg(i + 1);
    ddl.chop(1);
    ddl += QLatin1Char(')');
    const int rc = sqlite3_declare_vtab(db, ddl.toUtf8().constData());
    if (rc != SQLITE_OK) return rc;
    auto* table = new Table{};
    table->module = module;
    *out = &table->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* vtab)
{
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

// Every argument must be given (as equality on its hidden column); they reach xFilter in order.
int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    const Module* module = reinterpret_cast<Table*>(vtab)->module;
    const int firstArg = int(module->columns.size());
    int given = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // Conditions on result columns, or on the rowid (column -1), are left for SQLite to check.
        if (c.iColumn < firstArg) continue;
        // Rejects this plan only; the planner may offer another in which the argument is usable.
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ) return SQLITE_CONSTRAINT;
        // With two result columns, hidden column 2 becomes argument 1 and column 3 becomes
        // argument 2.
        info->aConstraintUsage[i].argvIndex = c.iColumn - firstArg + 1;
        // SQLite need not test the equality again; xColumn has no argument value to give when the
        // row holds just the result columns.
        info->aConstraintUsage[i].omit = 1;
        ++given;
    }
    if (given != module->nArgs) {
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg = sqlite3_mprintf("wrong number of arguments for the table function");
        return SQLITE_ERROR;
    }
    info->estimatedCost = 1000;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = &(new Cursor{})->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = reinterpret_cast<Cursor*>(base);
    const Module* module = reinterpret_cast<Table*>(base->pVtab)->module;
    QVariantList args;
    for (int i = 0; i < argc; ++i) args.append(fromValue(argv[i]));
    // A join can filter the same cursor many times, so the previous scan is dropped first. With
    // eof already true, a failed call leaves no row to read.
    cursor->eof = true;
    cursor->rowid = 0;
    cursor->rows = nullptr;
    return guarded(base, [&] {
        cursor->rows = module->fn(*module->connection, args);
        advance(*cursor);
    });
}

int xNext(sqlite3_vtab_cursor* base)
{
    auto* cursor = reinterpret_cast<Cursor*>(base);
    return guarded(base, [&] { advance(*cursor); });
}

int xEof(sqlite3_vtab_cursor* base)
{
    return reinterpret_cast<Cursor*>(base)->eof;
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column)
{
    const QVariantList& row = reinterpret_cast<Cursor*>(base)->row;
    // A column past the end of the row, such as a hidden argument, reads as NULL.
    setResult(ctx, column < row.size() ? row[column] : QVariant());
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    *rowid = reinterpret_cast<Cursor*>(base)->rowid;
    return SQLITE_OK;
}

}  // namespace

void createTableFunction(Connection& connection, const QString& name, const QStringList& columns, int nArgs,
                         Connection::TableFunction fn)
{
    auto* module = new Module{&connection, columns, nArgs, std::move(fn), {}};
    sqlite3_module& m = module->methods;
    m.iVersion = 1;
    m.xCreate = nullptr;   // eponymous only: usable as a table-valued function, never created
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    // SQLite runs the deleter when the module goes away and also when this registration fails, so
    // the error path must not delete it.
    const int rc = sqlite3_create_module_v2(connection.raw(), name.toUtf8().constData(), &module->methods, module,
                                            [](void* p) { delete static_cast<Module*>(p); });
    if (rc != SQLITE_OK) connection.fail(rc, QStringLiteral("cannot create table function %1").arg(name));
}

}  // namespace db::sqlite
