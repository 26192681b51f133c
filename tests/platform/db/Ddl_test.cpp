// Schema changes written once in the host's dialect: what each engine is given, and what the
// engines then do with it.
#include "TestDatabase.h"

#include "db/Exceptions.h"
#include "db/dialect/Ddl.h"

#include <gtest/gtest.h>

namespace {

using db::dialect::renderDdl;

TEST(Ddl, EachEngineGetsTheHostsTypesNamesAndReferencesInItsOwnSpelling)
{
    const struct {
        const char* ddl;
        QStringList sqlite;
        QStringList postgresql;
    } cases[] = {
        // Blanks and line breaks stay as written: the file keeps a table's text as its definition.
        {"CREATE TABLE kelba_fis.ncm_ws_entrega (\n        DATA_ULTIMA_ATUALIZACAO DATE,\n        RESUMO VARCHAR2(64))",
         {"CREATE TABLE \"kelba_fis.ncm_ws_entrega\" (\n        DATA_ULTIMA_ATUALIZACAO DATE,\n        RESUMO VARCHAR2(64))"},
         {"CREATE TABLE kelba_fis.ncm_ws_entrega (\n        DATA_ULTIMA_ATUALIZACAO timestamp(0),\n        RESUMO varchar(64))"}},
        // Every type; checks, defaults and table constraints pass as written; a reference that takes
        // its rows with the parent needs no guard, one that refuses the delete gets one on the file.
        {"create table KELBA_FIS.Historico (ID NUMBER(12, 2) primary key, TEXTO clob, FOTO BLOB, "
         "N INTEGER DEFAULT 0 CHECK (N IN (0, 1)), QUANDO DATE, "
         "ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL CONSTRAINT fk$historico$id_classificacao_fiscal "
         "REFERENCES kelba_fis.classificacao_fiscal (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE, "
         "UF VARCHAR2(2) CONSTRAINT fk$historico$uf REFERENCES Kelba_Mat.Estado (UF), "
         "CONSTRAINT uk_historico UNIQUE (ID, UF))",
         {"create table \"kelba_fis.historico\" (ID NUMBER(12, 2) primary key, TEXTO CLOB, FOTO BLOB, "
          "N INTEGER DEFAULT 0 CHECK (N IN (0, 1)), QUANDO DATE, "
          "ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL CONSTRAINT fk$historico$id_classificacao_fiscal "
          "REFERENCES \"kelba_fis.classificacao_fiscal\" (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE, "
          "UF VARCHAR2(2) CONSTRAINT fk$historico$uf REFERENCES \"kelba_mat.estado\" (UF), "
          "CONSTRAINT uk_historico UNIQUE (ID, UF))",
          "CREATE TRIGGER \"kelba_fis.fk$historico$UF\" BEFORE DELETE ON \"kelba_mat.estado\" "
          "WHEN EXISTS (SELECT 1 FROM \"kelba_fis.historico\" WHERE UF = OLD.UF) "
          "BEGIN SELECT RAISE(ABORT, 'ORA-02292: integrity constraint (KELBA_FIS.FK$HISTORICO$UF) violated - child record found'); END"},
         {"create table kelba_fis.historico (ID numeric(12, 2) primary key, TEXTO text, FOTO bytea, "
          "N integer DEFAULT 0 CHECK (N IN (0, 1)), QUANDO timestamp(0), "
          "ID_CLASSIFICACAO_FISCAL numeric NOT NULL CONSTRAINT fk$historico$id_classificacao_fiscal "
          "REFERENCES kelba_fis.classificacao_fiscal (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE, "
          "UF varchar(2) CONSTRAINT fk$historico$uf REFERENCES kelba_mat.estado (UF), "
          "CONSTRAINT uk_historico UNIQUE (ID, UF))"}},
        // An index lives in its table's schema on the server.
        {"CREATE UNIQUE INDEX kelba_fis.ix_historico_uf ON kelba_fis.historico (UF, ID)",
         {"CREATE UNIQUE INDEX \"kelba_fis.ix_historico_uf\" ON \"kelba_fis.historico\" (UF, ID)"},
         {"CREATE UNIQUE INDEX ix_historico_uf ON kelba_fis.historico (UF, ID)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(renderDdl(QString::fromUtf8(c.ddl), db::dialect::sqliteRenderer()), c.sqlite) << c.ddl;
        EXPECT_EQ(renderDdl(QString::fromUtf8(c.ddl), db::dialect::postgresqlRenderer()), c.postgresql) << c.ddl;
    }
}

TEST(Ddl, WhatOneEngineWouldReadOtherwiseIsRefused)
{
    for (const char* ddl : {
             "DROP TABLE kelba_fis.historico",
             "CREATE TABLE historico (ID NUMBER)",                      // no schema: the file would not know it
             "CREATE TABLE kelba_fis.historico (ID SERIAL)",            // the server's own type
             "CREATE TABLE kelba_fis.historico (ID)",                   // no type
             "CREATE TABLE kelba_fis.historico (ID NUMBER); DROP TABLE kelba_fis.cest",
             "CREATE TABLE kelba_fis.historico (UF VARCHAR2(2) REFERENCES estado (UF))",
             "CREATE INDEX ix_historico ON kelba_fis.historico (ID)",
         }) {
        EXPECT_THROW(renderDdl(QString::fromUtf8(ddl), db::dialect::sqliteRenderer()), db::EDatabaseError) << ddl;
        EXPECT_THROW(renderDdl(QString::fromUtf8(ddl), db::dialect::postgresqlRenderer()), db::EDatabaseError) << ddl;
    }
}

// One text, two engines: a row still referred to cannot go, and says which table holds on to it; a
// reference ON DELETE CASCADE takes its rows along.
TEST(Ddl, AReferenceRefusesTheDeleteAlikeOnBothEngines)
{
    TestDatabase t;
    db::Connection& conn = *t.connection;
    auto exec = [&](const char* sql) { conn.prepare(QString::fromUtf8(sql)).exec(); };
    conn.execDdl("CREATE TABLE kelba_mat.estado (UF VARCHAR2(2) PRIMARY KEY, NOME VARCHAR2(60))");
    conn.execDdl("CREATE TABLE kelba_fis.nota (ID NUMBER PRIMARY KEY)");
    conn.execDdl("CREATE TABLE kelba_fis.historico (ID NUMBER PRIMARY KEY, "
                 "ID_NOTA NUMBER CONSTRAINT fk$historico$id_nota REFERENCES kelba_fis.nota (ID) ON DELETE CASCADE, "
                 "UF VARCHAR2(2) CONSTRAINT fk$historico$uf REFERENCES kelba_mat.estado (UF), QUANDO DATE, TEXTO CLOB)");
    conn.execDdl("CREATE INDEX kelba_fis.ix_historico_uf ON kelba_fis.historico (UF)");
    exec("insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')");
    exec("insert into kelba_fis.nota (id) values (7)");
    exec("insert into kelba_fis.historico (id, id_nota, uf, quando, texto) "
           "values (1, 7, 'SP', to_date('18/12/2026 10:30:15', 'DD/MM/YYYY HH24:MI:SS'), 'x')");

    try {
        exec("delete kelba_mat.estado where uf = 'SP'");
        FAIL() << "a state still used was deleted";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::ForeignKey) << e.message().toStdString();
        EXPECT_TRUE(e.detail().stillReferenced);
        EXPECT_EQ(e.table().section('.', -1).toLower(), "historico");
    }
    EXPECT_EQ(t.scalar("select to_char(quando, 'DD/MM/YYYY HH24:MI:SS') from kelba_fis.historico"), "18/12/2026 10:30:15");
    exec("delete kelba_fis.nota where id = 7");
    EXPECT_EQ(t.scalar("select count(*) from kelba_fis.historico"), "0");
    exec("delete kelba_mat.estado where uf = 'SP'");
}

}  // namespace
