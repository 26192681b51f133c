#include "Migrations.h"

namespace hostdb {

// A new migration is one more entry, numbered one past the last, with its DDL here and, where the
// engines must differ, its server script (postgresql/NNN_<name>.sql) and its file or server steps.
// A released entry never changes. A change to the error window's words is a new entry whose server
// steps are serverErrorTexts, so that the server's words follow.
const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> all{
        {1, QStringLiteral("tables"), {}, true, fileTables},
        {2, QStringLiteral("session"), {}, true, nullptr},
        {3, QStringLiteral("role_password"), {}, true, fileRolePasswordHash},
        {4, QStringLiteral("error_messages"), {}, true, nullptr},
        {5, QStringLiteral("cest_ncm"), {}, true, nullptr},
        {6, QStringLiteral("accounting"), {}, true, nullptr},
        // The file does not bound the length of a text.
        {7, QStringLiteral("cfop_name_width"), {}, true, nullptr},
        // The NCM synchronisation keeps the fingerprint of the last answer it merged in full, with the
        // latest moment the copy had then, to know a delivery it already holds by its content.
        {8, QStringLiteral("ncm_ws_entrega"),
         {QStringLiteral(R"(CREATE TABLE kelba_fis.ncm_ws_entrega (
        DATA_ULTIMA_ATUALIZACAO DATE,
        RESUMO VARCHAR2(64)))")},
         false, nullptr},
        {9, QStringLiteral("session_id_and_gate"), {}, true, nullptr},
        {10, QStringLiteral("cest_divergente_por_linha"), {}, true, nullptr},
        {11, QStringLiteral("error_texts"), {}, true, nullptr, serverErrorTexts},
    };
    return all;
}

}  // namespace hostdb
