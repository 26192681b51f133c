#include "Migrations.h"

#include "ChangeHistory.h"

namespace hostdb {

// A new migration is one more entry, numbered one past the last, with its DDL here and, where the
// engines must differ, its server script (postgresql/NNN_<name>.sql) and its file or server steps.
// A released entry never changes. A change to the error window's words is a new entry whose server
// steps are serverErrorTexts, so that the server's words follow.
const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> all{
        {.version = 1, .name = QStringLiteral("tables"), .serverScript = true, .fileSteps = fileTables},
        {.version = 2, .name = QStringLiteral("session"), .serverScript = true},
        {.version = 3, .name = QStringLiteral("role_password"), .serverScript = true, .fileSteps = fileRolePasswordHash},
        {.version = 4, .name = QStringLiteral("error_messages"), .serverScript = true},
        {.version = 5, .name = QStringLiteral("cest_ncm"), .serverScript = true},
        {.version = 6, .name = QStringLiteral("accounting"), .serverScript = true},
        // The file does not bound the length of a text.
        {.version = 7, .name = QStringLiteral("cfop_name_width"), .serverScript = true},
        // The NCM synchronisation keeps the fingerprint of the last answer it merged in full, with the
        // latest moment the copy had then, to know a delivery it already holds by its content.
        {.version = 8,
         .name = QStringLiteral("ncm_ws_entrega"),
         .ddl = {QStringLiteral(R"(CREATE TABLE kelba_fis.ncm_ws_entrega (
        DATA_ULTIMA_ATUALIZACAO DATE,
        RESUMO VARCHAR2(64)))")}},
        {.version = 9, .name = QStringLiteral("session_id_and_gate"), .serverScript = true},
        {.version = 10, .name = QStringLiteral("cest_divergente_por_linha"), .serverScript = true},
        {.version = 11, .name = QStringLiteral("error_texts"), .serverScript = true, .serverSteps = serverErrorTexts},
        // Every change of a classification and of its dependent rows, written by the database itself; the
        // file's triggers follow the columns its tables have, so they are built from them.
        {.version = 12, .name = QStringLiteral("change_history"), .serverScript = true, .fileSteps = fileChangeHistory},
    };
    return all;
}

}  // namespace hostdb
