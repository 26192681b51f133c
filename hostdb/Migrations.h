#pragma once
// The host database's one history, for both engines: an ordered list of migrations, each applied
// once, in order, in a transaction of its own, and recorded as a row of kelba.schema_version.
#include <QString>
#include <QStringList>

#include <vector>

namespace db { class Connection; }

namespace hostdb {

struct Migration {
    int version;
    // What it does, in a few words; also the name of its server script (postgresql/NNN_<name>.sql).
    QString name;
    // Tables and indexes both engines get, written once in the host's dialect (db/dialect/Ddl.h) and
    // run first.
    QStringList ddl = {};
    // What only the server does (routines, triggers, grants, roles): the script postgresql/NNN_<name>.sql.
    bool serverScript = false;
    // What only the file does (its triggers, its sequences).
    void (*fileSteps)(db::Connection&) = nullptr;
    // What the program does on the server after the script (rows it fills from its own tables).
    void (*serverSteps)(db::Connection&) = nullptr;
};

const std::vector<Migration>& migrations();

// The file's own steps of the migrations that have some (Schema.cpp).
void fileTables(db::Connection& conn);
void fileRolePasswordHash(db::Connection& conn);
// Fills the server's kelba.erro_texto with the error window's words (ErrorMessageFunction.cpp).
void serverErrorTexts(db::Connection& conn);

}  // namespace hostdb
