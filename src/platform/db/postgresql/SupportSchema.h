#pragma once
// Schema erp_oracle (the host database's Oracle behaviour where PostgreSQL's differs): installed or
// upgraded from the script compiled into the engine when a connection finds it missing or older.
namespace db::postgresql {

class Connection;

void ensureSupportSchema(Connection& connection);

}  // namespace db::postgresql
