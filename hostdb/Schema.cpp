/*
 * Builds the SQLite database and brings an older one up to date, one numbered step at a time. The
 * file's version is kept in SQLite's user_version: upgradeSchema reads it, runs the missing
 * entries of steps() in order and stores the new number, all in one transaction. Step 1 creates
 * the tables, then the triggers generated from kVersion1References, then the sequences; later
 * steps change or add to that. A file that has passed a step does not run it again, so a schema
 * change belongs in a new step at the end. A name such as "kelba_fis.cest" is one quoted
 * identifier containing a dot, not a table in an attached database.
 */
#include "Schema.h"

#include "ChangeHistory.h"

#include "db/TransactionGuard.h"
#include "db/sqlite/Connection.h"

#include <sqlite3.h>

#include <functional>
#include <vector>

namespace hostdb {

namespace {

// Version 1: everything the fiscal classification screens and the host services use.
// Numbers and keys are NUMBER (the screens move them as floats), codes with leading zeros are text,
// dates are ISO text. Dependent rows of a classification go with it; a row that another row still
// refers to cannot be deleted (kVersion1References).
const char* const kVersion1[] = {
    // --- kelba: session, configuration, permissions, role ------------------------------------
    R"(CREATE TABLE "kelba.kelba_session" (
        name VARCHAR2(100) NOT NULL,
        c_value VARCHAR2(4000),
        n_value NUMBER))",
    R"(CREATE TABLE "kelba.config_kelba" (
        id_config INTEGER PRIMARY KEY CHECK (id_config = 1),
        url_base_webservice_fiscal VARCHAR2(500)))",
    R"(CREATE TABLE "kelba.permissao" (
        usuario VARCHAR2(30) NOT NULL,
        tela VARCHAR2(60) NOT NULL,
        no_insert NUMBER,
        no_update NUMBER,
        no_delete NUMBER,
        PRIMARY KEY (usuario, tela)))",
    R"(CREATE TABLE "kelba.role_password" (
        role VARCHAR2(30) PRIMARY KEY,
        salt VARCHAR2(64) NOT NULL,
        hash VARCHAR2(64) NOT NULL))",

    // --- kelba_mat, kelba_fin: states, CFOPs, customers --------------------------------------
    R"(CREATE TABLE "kelba_mat.estado" (
        UF VARCHAR2(2) PRIMARY KEY,
        NOME VARCHAR2(60) NOT NULL,
        CODIGO_IBGE NUMBER,
        REGIAO VARCHAR2(20)))",
    R"(CREATE TABLE "kelba_mat.natureza_operacao" (
        CODIGO_NATUREZA_OPERACAO NUMBER PRIMARY KEY,
        NOME VARCHAR2(300) NOT NULL,
        OPERACAO VARCHAR2(1) NOT NULL CONSTRAINT ck_natureza_operacao_operacao CHECK (OPERACAO IN ('E', 'S'))))",
    R"(CREATE TABLE "kelba_fin.cliente" (
        CODIGO_CLIENTE NUMBER PRIMARY KEY,
        RAZAO_SOCIAL VARCHAR2(100) NOT NULL,
        NOME_FANTASIA VARCHAR2(100),
        TIPO_PESSOA VARCHAR2(1) CONSTRAINT ck_cliente_tipo_pessoa CHECK (TIPO_PESSOA IN ('F', 'J')),
        CNPJ_CPF VARCHAR2(18),
        UF VARCHAR2(2) REFERENCES "kelba_mat.estado" (UF)))",

    // --- kelba_fis: company, code tables -------------------------------------------------------
    R"(CREATE TABLE "kelba_fis.empresa" (
        CODIGO_EMPRESA NUMBER PRIMARY KEY,
        RAZAO_SOCIAL VARCHAR2(100) NOT NULL,
        NOME_FANTASIA VARCHAR2(100),
        CNPJ VARCHAR2(18),
        UF VARCHAR2(2) REFERENCES "kelba_mat.estado" (UF),
        LOGOTIPO BLOB))",
    R"(CREATE TABLE "kelba_fis.situacao_tributaria_ipi" (
        CODIGO_SITUACAO_IPI VARCHAR2(2) PRIMARY KEY,
        DESCRICAO VARCHAR2(200) NOT NULL,
        CODIGO_TIPO_TRIBUTACAO NUMBER CONSTRAINT ck_situacao_ipi_tipo CHECK (CODIGO_TIPO_TRIBUTACAO IN (1, 2, 3)),
        TRIBUTADO_ALIQUOTA_ZERO NUMBER DEFAULT 0 NOT NULL,
        OPERACAO VARCHAR2(1) CONSTRAINT ck_situacao_ipi_operacao CHECK (OPERACAO IN ('E', 'S'))))",
    R"(CREATE TABLE "kelba_fis.situacao_tributaria_pis_cofins" (
        CODIGO_SITUACAO_PIS_COFINS VARCHAR2(2) PRIMARY KEY,
        DESCRICAO VARCHAR2(200) NOT NULL,
        CODIGO_TIPO_TRIBUTACAO NUMBER CONSTRAINT ck_situacao_pc_tipo CHECK (CODIGO_TIPO_TRIBUTACAO IN (1, 2, 3)),
        TRIBUTADO_ALIQUOTA_ZERO NUMBER DEFAULT 0 NOT NULL,
        OPERACAO VARCHAR2(1) NOT NULL CONSTRAINT ck_situacao_pc_operacao CHECK (OPERACAO IN ('E', 'S'))))",
    R"(CREATE TABLE "kelba_fis.natureza_receita_pis_cofins" (
        ID_NATUREZA_RECEITA_PIS_COFINS NUMBER PRIMARY KEY,
        CODIGO_NATUREZA_RECEITA VARCHAR2(3) NOT NULL,
        DESCRICAO VARCHAR2(300) NOT NULL,
        OBSERVACAO CLOB,
        CODIGO_SITUACAO_PIS_COFINS VARCHAR2(2) NOT NULL
            REFERENCES "kelba_fis.situacao_tributaria_pis_cofins" (CODIGO_SITUACAO_PIS_COFINS),
        CONSTRAINT uk_natureza_receita UNIQUE (CODIGO_SITUACAO_PIS_COFINS, CODIGO_NATUREZA_RECEITA)))",
    R"(CREATE TABLE "kelba_fis.observacao_pis_cofins" (
        ID_OBSERVACAO_PIS_COFINS NUMBER PRIMARY KEY,
        OBSERVACAO CLOB NOT NULL))",
    R"(CREATE TABLE "kelba_fis.cest" (
        ID_CEST NUMBER PRIMARY KEY,
        CODIGO_CEST VARCHAR2(9) NOT NULL UNIQUE,
        DESCRICAO VARCHAR2(1000) NOT NULL,
        SEGMENTO VARCHAR2(2)))",
    R"(CREATE TABLE "kelba_fis.cest_ncm_permitido" (
        ID_CEST NUMBER NOT NULL REFERENCES "kelba_fis.cest" (ID_CEST) ON DELETE CASCADE,
        CODIGO_NCM VARCHAR2(10) NOT NULL,
        NCM_INICIADO_POR NUMBER DEFAULT 0,
        PRIMARY KEY (ID_CEST, CODIGO_NCM)))",
    R"(CREATE TABLE "kelba_fis.ncm_ws" (
        NCM VARCHAR2(8) PRIMARY KEY,
        NCM_FORMATADO VARCHAR2(10),
        DESCRICAO CLOB,
        INICIO_VIGENCIA DATE,
        FIM_VIGENCIA DATE,
        CODIGO_SITUACAO_PC_FISICA VARCHAR2(2),
        ALIQUOTA_PIS_FISICA NUMBER,
        ALIQUOTA_COFINS_FISICA NUMBER,
        DATA_ULTIMA_ATUALIZACAO DATE))",

    // --- the classification and its dependent rows -------------------------------------------
    R"(CREATE TABLE "kelba_fis.classificacao_fiscal" (
        ID_CLASSIFICACAO_FISCAL NUMBER PRIMARY KEY,
        DESCRICAO CLOB,
        CODIGO_CLASSIFICACAO NUMBER NOT NULL CONSTRAINT uk_classificacao_codigo UNIQUE,
        DESCRICAO_SIF VARCHAR2(100),
        CODIGO_NCM VARCHAR2(10) NOT NULL,
        CODIGO_TIPO_TRIBUTACAO NUMBER CONSTRAINT ck_classificacao_tipo CHECK (CODIGO_TIPO_TRIBUTACAO IN (1, 2, 3)),
        ALIQUOTA_IPI NUMBER,
        CODIGO_SITUACAO_IPI VARCHAR2(2) REFERENCES "kelba_fis.situacao_tributaria_ipi" (CODIGO_SITUACAO_IPI),
        ISENCAO_PIS_COFINS NUMBER,
        CREDITO_PRESUMIDO_PIS_COFINS NUMBER,
        CODIGO_SITUACAO_PIS_COFINS VARCHAR2(2)
            REFERENCES "kelba_fis.situacao_tributaria_pis_cofins" (CODIGO_SITUACAO_PIS_COFINS),
        ALIQUOTA_PIS NUMBER,
        ALIQUOTA_COFINS NUMBER,
        ID_NATUREZA_RECEITA_PIS_COFINS NUMBER
            REFERENCES "kelba_fis.natureza_receita_pis_cofins" (ID_NATUREZA_RECEITA_PIS_COFINS),
        ISENCAO_PIS_COFINS_FISICA NUMBER,
        CREDITO_PRESUMIDO_PC_FISICA NUMBER,
        CODIGO_SITUACAO_PC_FISICA VARCHAR2(2)
            REFERENCES "kelba_fis.situacao_tributaria_pis_cofins" (CODIGO_SITUACAO_PIS_COFINS),
        ALIQUOTA_PIS_FISICA NUMBER,
        ALIQUOTA_COFINS_FISICA NUMBER,
        ID_NATUREZA_RECEITA_PC_FISICA NUMBER
            REFERENCES "kelba_fis.natureza_receita_pis_cofins" (ID_NATUREZA_RECEITA_PIS_COFINS),
        ID_OBSERVACAO_PIS_COFINS NUMBER REFERENCES "kelba_fis.observacao_pis_cofins" (ID_OBSERVACAO_PIS_COFINS),
        ID_OBSERVACAO_PC_FISICA NUMBER REFERENCES "kelba_fis.observacao_pis_cofins" (ID_OBSERVACAO_PIS_COFINS),
        METODO_AJUSTE_PIS_COFINS_A NUMBER,
        METODO_AJUSTE_PIS_COFINS_B NUMBER,
        METODO_AJUSTE_PIS_COFINS_C NUMBER,
        CODIGO_CEST VARCHAR2(10),
        UNIDADE_TRIBUTAVEL VARCHAR2(6),
        CODIGO_IBGE VARCHAR2(10),
        DESCRICAO_IBGE VARCHAR2(200),
        UNIDADE_MEDIDA_IBGE VARCHAR2(10),
        INICIO_VIGENCIA DATE,
        FIM_VIGENCIA DATE,
        POSSUI_EXCECAO_REGRA_DIFAL NUMBER,
        FORMA_CALCULO_DIFAL VARCHAR2(1) CONSTRAINT ck_classificacao_difal CHECK (FORMA_CALCULO_DIFAL IN ('U', 'D'))))",
    R"(CREATE TABLE "kelba_fis.classificacao_fiscal_cfop" (
        ID_CLASSIFICACAO_FISCAL_CFOP NUMBER PRIMARY KEY,
        ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL
            REFERENCES "kelba_fis.classificacao_fiscal" (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE,
        CODIGO_NATUREZA_OPERACAO NUMBER NOT NULL
            REFERENCES "kelba_mat.natureza_operacao" (CODIGO_NATUREZA_OPERACAO),
        TIPO_TRIBUTACAO_IPI NUMBER,
        ALIQUOTA_IPI NUMBER,
        OBSERVACAO CLOB,
        CODIGO_SITUACAO_IPI VARCHAR2(2) REFERENCES "kelba_fis.situacao_tributaria_ipi" (CODIGO_SITUACAO_IPI),
        CONSTRAINT uk_classificacao_cfop UNIQUE (ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO)))",
    R"(CREATE TABLE "kelba_fis.classificacao_fis_sem_ipi" (
        ID_CLASSIFICACAO_FIS_SEM_IPI NUMBER PRIMARY KEY,
        CODIGO_CLIENTE NUMBER NOT NULL REFERENCES "kelba_fin.cliente" (CODIGO_CLIENTE),
        ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL
            REFERENCES "kelba_fis.classificacao_fiscal" (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE,
        CONSTRAINT uk_classificacao_sem_ipi UNIQUE (ID_CLASSIFICACAO_FISCAL, CODIGO_CLIENTE)))",
    R"(CREATE TABLE "kelba_fis.classificacao_fiscal_pc" (
        ID_CLASSIFICACAO_PC NUMBER PRIMARY KEY,
        ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL
            REFERENCES "kelba_fis.classificacao_fiscal" (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE,
        CODIGO_NATUREZA_OPERACAO NUMBER NOT NULL
            REFERENCES "kelba_mat.natureza_operacao" (CODIGO_NATUREZA_OPERACAO),
        CODIGO_SITUACAO_PIS_COFINS VARCHAR2(2)
            REFERENCES "kelba_fis.situacao_tributaria_pis_cofins" (CODIGO_SITUACAO_PIS_COFINS),
        ALIQUOTA_PIS NUMBER,
        ALIQUOTA_COFINS NUMBER,
        ID_NATUREZA_RECEITA_PIS_COFINS NUMBER
            REFERENCES "kelba_fis.natureza_receita_pis_cofins" (ID_NATUREZA_RECEITA_PIS_COFINS),
        ID_OBSERVACAO_PIS_COFINS NUMBER REFERENCES "kelba_fis.observacao_pis_cofins" (ID_OBSERVACAO_PIS_COFINS),
        CONSTRAINT uk_classificacao_pc UNIQUE (ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO)))",
    R"(CREATE TABLE "kelba_fis.classificacao_fiscal_pc_fisica" (
        ID_CLASSIFICACAO_PC_FISICA NUMBER PRIMARY KEY,
        ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL
            REFERENCES "kelba_fis.classificacao_fiscal" (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE,
        CODIGO_NATUREZA_OPERACAO NUMBER NOT NULL
            REFERENCES "kelba_mat.natureza_operacao" (CODIGO_NATUREZA_OPERACAO),
        CODIGO_SITUACAO_PIS_COFINS VARCHAR2(2)
            REFERENCES "kelba_fis.situacao_tributaria_pis_cofins" (CODIGO_SITUACAO_PIS_COFINS),
        ALIQUOTA_PIS NUMBER,
        ALIQUOTA_COFINS NUMBER,
        ID_NATUREZA_RECEITA_PIS_COFINS NUMBER
            REFERENCES "kelba_fis.natureza_receita_pis_cofins" (ID_NATUREZA_RECEITA_PIS_COFINS),
        ID_OBSERVACAO_PIS_COFINS NUMBER REFERENCES "kelba_fis.observacao_pis_cofins" (ID_OBSERVACAO_PIS_COFINS),
        CONSTRAINT uk_classificacao_pc_fisica UNIQUE (ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO)))",
    R"(CREATE TABLE "kelba_fis.classificacao_fiscal_cliente" (
        ID_CF_CLIENTE NUMBER PRIMARY KEY,
        ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL
            REFERENCES "kelba_fis.classificacao_fiscal" (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE,
        CODIGO_CLIENTE NUMBER NOT NULL REFERENCES "kelba_fin.cliente" (CODIGO_CLIENTE),
        CODIGO_SITUACAO_PIS_COFINS VARCHAR2(2) NOT NULL
            REFERENCES "kelba_fis.situacao_tributaria_pis_cofins" (CODIGO_SITUACAO_PIS_COFINS),
        ALIQUOTA_PIS NUMBER DEFAULT 0,
        ALIQUOTA_COFINS NUMBER DEFAULT 0,
        ID_NATUREZA_RECEITA_PIS_COFINS NUMBER
            REFERENCES "kelba_fis.natureza_receita_pis_cofins" (ID_NATUREZA_RECEITA_PIS_COFINS),
        ID_OBSERVACAO_PIS_COFINS NUMBER REFERENCES "kelba_fis.observacao_pis_cofins" (ID_OBSERVACAO_PIS_COFINS),
        CONSTRAINT uk_classificacao_cliente UNIQUE (ID_CLASSIFICACAO_FISCAL, CODIGO_CLIENTE)))",
    R"(CREATE TABLE "kelba_fis.classificacao_fiscal_fcp" (
        ID_CLASSIFICACAO_FISCAL_FCP INTEGER PRIMARY KEY,
        ID_CLASSIFICACAO_FISCAL NUMBER NOT NULL
            REFERENCES "kelba_fis.classificacao_fiscal" (ID_CLASSIFICACAO_FISCAL) ON DELETE CASCADE,
        UF VARCHAR2(2) NOT NULL REFERENCES "kelba_mat.estado" (UF),
        ALIQUOTA_FCP NUMBER NOT NULL CONSTRAINT ck_fcp_aliquota CHECK (ALIQUOTA_FCP <> 0),
        ALIQUOTA_ICMS NUMBER,
        CONSTRAINT uk_classificacao_fcp UNIQUE (ID_CLASSIFICACAO_FISCAL, UF)))",

    // --- materials and products ----------------------------------------------------------------
    R"(CREATE TABLE "kelba_mat.material" (
        CODIGO_MATERIAL VARCHAR2(20) PRIMARY KEY,
        NOME VARCHAR2(200) NOT NULL,
        TIPO_PRODUTO NUMBER DEFAULT 0,
        TIPO_SERVICO NUMBER DEFAULT 0,
        ID_CLASSIFICACAO_FISCAL NUMBER REFERENCES "kelba_fis.classificacao_fiscal" (ID_CLASSIFICACAO_FISCAL)))",
    R"(CREATE TABLE "kelba_ven.produto" (
        CODIGO_PRODUTO VARCHAR2(20) PRIMARY KEY,
        CODIGO_MATERIAL VARCHAR2(20) NOT NULL REFERENCES "kelba_mat.material" (CODIGO_MATERIAL),
        DESCRICAO VARCHAR2(200) NOT NULL,
        PRINCIPAL NUMBER,
        ID_CLASSIFICACAO_FISCAL NUMBER REFERENCES "kelba_fis.classificacao_fiscal" (ID_CLASSIFICACAO_FISCAL)))",
    // --- accounting ----------------------------------------------------------------------------
    R"(CREATE TABLE "kelba_fis.inconsistencia_contabilizacao" (
        CODIGO_EMPRESA NUMBER,
        DATA DATE,
        CHAVE NUMBER,
        ESPECIE VARCHAR2(10),
        DOCUMENTO VARCHAR2(30),
        DESCRICAO_ERRO CLOB))",
    // The demo's online accounting check: the chart of accounts has no IPI account for the rate 99,
    // so saving a classification with that rate is refused (see Accounting.cpp).
    R"(CREATE TRIGGER "kelba_fis.tg_ctb_online_ins"
        BEFORE INSERT ON "kelba_fis.classificacao_fiscal"
        WHEN NEW.ALIQUOTA_IPI = 99
        BEGIN
          SELECT hostdb_ctb_online_check(NEW.ID_CLASSIFICACAO_FISCAL, NEW.CODIGO_CLASSIFICACAO, NEW.ALIQUOTA_IPI);
        END)",
    R"(CREATE TRIGGER "kelba_fis.tg_ctb_online_upd"
        BEFORE UPDATE OF ALIQUOTA_IPI ON "kelba_fis.classificacao_fiscal"
        WHEN NEW.ALIQUOTA_IPI = 99
        BEGIN
          SELECT hostdb_ctb_online_check(NEW.ID_CLASSIFICACAO_FISCAL, NEW.CODIGO_CLASSIFICACAO, NEW.ALIQUOTA_IPI);
        END)",

    // Lookups the screens and services run often.
    R"(CREATE INDEX "kelba_fis.ix_classificacao_ncm" ON "kelba_fis.classificacao_fiscal" (CODIGO_NCM))",
    R"(CREATE INDEX "kelba_fis.ix_cest_ncm_permitido_ncm" ON "kelba_fis.cest_ncm_permitido" (CODIGO_NCM))",
    R"(CREATE INDEX "kelba_mat.ix_material_classificacao" ON "kelba_mat.material" (ID_CLASSIFICACAO_FISCAL))",
    R"(CREATE INDEX "kelba_ven.ix_produto_classificacao" ON "kelba_ven.produto" (ID_CLASSIFICACAO_FISCAL))",
    R"(CREATE INDEX "kelba_ven.ix_produto_material" ON "kelba_ven.produto" (CODIGO_MATERIAL))",
};

// References that keep a row from being deleted while another row uses it. SQLite reports such a
// failure only as "FOREIGN KEY constraint failed"; a trigger per reference raises it the way the host's
// server does, naming the table that still uses the row (FK$<child table>$<column>).
struct Reference {
    // Table holding the reference, written schema.table; referenceTrigger splits it at the dot, so
    // the dot has to be there.
    const char* child;
    // Column of the child that holds the parent's key. It also ends the trigger name and the
    // reported constraint name, which keeps two references from one table to the same parent
    // apart.
    const char* column;
    // Table whose deletes are guarded, in the same schema.table form; it goes whole between the
    // quotes of the ON clause.
    const char* parent;
    // Column of the parent that the child's value is compared with. It is kept apart from the
    // child column because the names can differ: CODIGO_SITUACAO_PC_FISICA points at
    // CODIGO_SITUACAO_PIS_COFINS.
    const char* key;
};
// Holds one entry for each REFERENCES clause in kVersion1 that lacks ON DELETE CASCADE. Cascading
// references, such as classificacao_fiscal_cfop to its classification, have to stay out: a trigger
// for one would refuse the delete that is meant to take the dependent rows along. A reference left
// out here is still declared on its table, but a refused delete then gives only SQLite's general
// message. Entries feed step 1 alone, so a reference added in a later version needs its trigger
// created by that version's step.
const Reference kVersion1References[] = {
    {"kelba_mat.material", "ID_CLASSIFICACAO_FISCAL", "kelba_fis.classificacao_fiscal", "ID_CLASSIFICACAO_FISCAL"},
    {"kelba_ven.produto", "ID_CLASSIFICACAO_FISCAL", "kelba_fis.classificacao_fiscal", "ID_CLASSIFICACAO_FISCAL"},
    {"kelba_ven.produto", "CODIGO_MATERIAL", "kelba_mat.material", "CODIGO_MATERIAL"},
    {"kelba_fis.classificacao_fiscal", "CODIGO_SITUACAO_IPI", "kelba_fis.situacao_tributaria_ipi", "CODIGO_SITUACAO_IPI"},
    {"kelba_fis.classificacao_fiscal_cfop", "CODIGO_SITUACAO_IPI", "kelba_fis.situacao_tributaria_ipi", "CODIGO_SITUACAO_IPI"},
    {"kelba_fis.natureza_receita_pis_cofins", "CODIGO_SITUACAO_PIS_COFINS", "kelba_fis.situacao_tributaria_pis_cofins", "CODIGO_SITUACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal", "CODIGO_SITUACAO_PIS_COFINS", "kelba_fis.situacao_tributaria_pis_cofins", "CODIGO_SITUACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal", "CODIGO_SITUACAO_PC_FISICA", "kelba_fis.situacao_tributaria_pis_cofins", "CODIGO_SITUACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_pc", "CODIGO_SITUACAO_PIS_COFINS", "kelba_fis.situacao_tributaria_pis_cofins", "CODIGO_SITUACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_pc_fisica", "CODIGO_SITUACAO_PIS_COFINS", "kelba_fis.situacao_tributaria_pis_cofins", "CODIGO_SITUACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_cliente", "CODIGO_SITUACAO_PIS_COFINS", "kelba_fis.situacao_tributaria_pis_cofins", "CODIGO_SITUACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal", "ID_NATUREZA_RECEITA_PIS_COFINS", "kelba_fis.natureza_receita_pis_cofins", "ID_NATUREZA_RECEITA_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal", "ID_NATUREZA_RECEITA_PC_FISICA", "kelba_fis.natureza_receita_pis_cofins", "ID_NATUREZA_RECEITA_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_pc", "ID_NATUREZA_RECEITA_PIS_COFINS", "kelba_fis.natureza_receita_pis_cofins", "ID_NATUREZA_RECEITA_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_pc_fisica", "ID_NATUREZA_RECEITA_PIS_COFINS", "kelba_fis.natureza_receita_pis_cofins", "ID_NATUREZA_RECEITA_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_cliente", "ID_NATUREZA_RECEITA_PIS_COFINS", "kelba_fis.natureza_receita_pis_cofins", "ID_NATUREZA_RECEITA_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal", "ID_OBSERVACAO_PIS_COFINS", "kelba_fis.observacao_pis_cofins", "ID_OBSERVACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal", "ID_OBSERVACAO_PC_FISICA", "kelba_fis.observacao_pis_cofins", "ID_OBSERVACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_pc", "ID_OBSERVACAO_PIS_COFINS", "kelba_fis.observacao_pis_cofins", "ID_OBSERVACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_pc_fisica", "ID_OBSERVACAO_PIS_COFINS", "kelba_fis.observacao_pis_cofins", "ID_OBSERVACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_cliente", "ID_OBSERVACAO_PIS_COFINS", "kelba_fis.observacao_pis_cofins", "ID_OBSERVACAO_PIS_COFINS"},
    {"kelba_fis.classificacao_fiscal_cfop", "CODIGO_NATUREZA_OPERACAO", "kelba_mat.natureza_operacao", "CODIGO_NATUREZA_OPERACAO"},
    {"kelba_fis.classificacao_fiscal_pc", "CODIGO_NATUREZA_OPERACAO", "kelba_mat.natureza_operacao", "CODIGO_NATUREZA_OPERACAO"},
    {"kelba_fis.classificacao_fiscal_pc_fisica", "CODIGO_NATUREZA_OPERACAO", "kelba_mat.natureza_operacao", "CODIGO_NATUREZA_OPERACAO"},
    {"kelba_fis.classificacao_fis_sem_ipi", "CODIGO_CLIENTE", "kelba_fin.cliente", "CODIGO_CLIENTE"},
    {"kelba_fis.classificacao_fiscal_cliente", "CODIGO_CLIENTE", "kelba_fin.cliente", "CODIGO_CLIENTE"},
    {"kelba_fis.classificacao_fiscal_fcp", "UF", "kelba_mat.estado", "UF"},
    {"kelba_fin.cliente", "UF", "kelba_mat.estado", "UF"},
    {"kelba_fis.empresa", "UF", "kelba_mat.estado", "UF"},
};

// Returns the CREATE TRIGGER text for one reference. The trigger fires before a parent row is
// deleted and stops the delete when some child row still holds its key. Being a BEFORE trigger, it
// speaks ahead of SQLite's own foreign key check, so the caller sees the ORA-02292 text with the
// constraint name. It covers deletes only; a change to a parent's key is left to the REFERENCES
// clause.
QString referenceTrigger(const Reference& r)
{
    // The names in the table are plain ASCII, so reading them as Latin-1 loses nothing.
    const QString child = QLatin1String(r.child);
    // The part before the dot: "kelba_mat.material" gives "kelba_mat". It prefixes both the
    // trigger name and the constraint name, so both carry the child's schema, not the parent's.
    const QString schema = child.section(QLatin1Char('.'), 0, 0);
    // The constraint name as the error reports it, in upper case. The first entry, material to
    // classificacao_fiscal, gives KELBA_MAT.FK$MATERIAL$ID_CLASSIFICACAO_FISCAL.
    const QString constraint = QStringLiteral("%1.FK$%2$%3")
                                   .arg(schema.toUpper(), child.section(QLatin1Char('.'), 1).toUpper(),
                                        QString::fromLatin1(r.column).toUpper());
    // For the first entry this makes trigger "kelba_mat.fk$material$ID_CLASSIFICACAO_FISCAL" on
    // "kelba_fis.classificacao_fiscal", firing when a material has ID_CLASSIFICACAO_FISCAL =
    // OLD.ID_CLASSIFICACAO_FISCAL. A child whose column is null does not equal anything, so it
    // does not block the delete. RAISE(ABORT) undoes the current statement but leaves the
    // surrounding transaction open, so the caller can still go on or roll back. The names go into
    // the SQL unescaped, inside double quotes and, for the constraint, single quotes, so an entry
    // must contain neither.
    return QStringLiteral("CREATE TRIGGER \"%1.fk$%2$%3\" BEFORE DELETE ON \"%4\" "
                          "WHEN EXISTS (SELECT 1 FROM \"%5\" WHERE %3 = OLD.%6) "
                          "BEGIN SELECT RAISE(ABORT, 'ORA-02292: integrity constraint (%7) violated - child record found'); END")
        .arg(schema, child.section(QLatin1Char('.'), 1), QLatin1String(r.column), QLatin1String(r.parent), child,
             QLatin1String(r.key), constraint);
}

// Sequences that step 1 provides for the classification and its dependent tables. The names do not
// follow from the table names by rule: classificacao_fiscal_pc_fisica goes with
// sq_classificacao_fiscal_pc_fis, so code that draws a number has to use the spelling given here.
// The FCP table has none because its key is INTEGER PRIMARY KEY, which SQLite fills in itself when
// an insert leaves it out.
const char* const kVersion1Sequences[] = {
    "kelba_fis.sq_classificacao_fiscal",   "kelba_fis.sq_classificacao_fiscal_cfop",
    "kelba_fis.sq_classificacao_fis_sem_ipi", "kelba_fis.sq_classificacao_fiscal_pc",
    "kelba_fis.sq_classificacao_fiscal_pc_fis", "kelba_fis.sq_cf_cliente",
};

// Step 1, run on a file at version 0. The three loops go from what others depend on to what
// depends on it. Its CREATE statements have no IF NOT EXISTS, so the step fails on a file that
// already has these tables, and relies on upgradeSchema to run it once only.
void toVersion1(db::sqlite::Connection& conn)
{
    // Runs the statements in array order. SQLite lets a table refer to one that is created later,
    // but an index or a trigger needs its own table to exist, so those entries stay below the
    // tables they are on.
    for (const char* ddl : kVersion1)
        conn.execNative(QString::fromUtf8(ddl));
    // Comes after the whole first loop because CREATE TRIGGER fails when the table in its ON
    // clause does not exist yet.
    for (const Reference& reference : kVersion1References)
        conn.execNative(referenceTrigger(reference));
    // A sequence the connection already has is left alone, so this part, unlike the CREATE
    // statements above, accepts a file where some of them exist.
    for (const char* sequence : kVersion1Sequences)
        if (!conn.hasSequence(QLatin1String(sequence)))
            conn.createSequence(QLatin1String(sequence), 1);
}

// Version 2: a role's password is one self-describing slow hash, which needs a longer column and no
// salt of its own; rows set before keep their salt until the password is next set. Each role the
// library may take has a row, with no hash until its password is set.
const char* const kVersion2[] = {
    R"(ALTER TABLE "kelba.role_password" RENAME TO "kelba.role_password_v1")",
    R"(CREATE TABLE "kelba.role_password" (
        role VARCHAR2(30) PRIMARY KEY,
        salt VARCHAR2(64),
        hash VARCHAR2(200)))",
    R"(INSERT INTO "kelba.role_password" (role, salt, hash) SELECT role, salt, hash FROM "kelba.role_password_v1")",
    R"(INSERT INTO "kelba.role_password" (role) SELECT 'KELBA_USER'
        WHERE NOT EXISTS (SELECT 1 FROM "kelba.role_password" WHERE role = 'KELBA_USER'))",
    R"(DROP TABLE "kelba.role_password_v1")",
};

// Step 2 rebuilds kelba.role_password, because SQLite's ALTER TABLE cannot retype a column or lift
// NOT NULL in place. The nullable salt is what lets setRolePassword write salt = null beside the
// new hash, and the nullable hash is what lets a role have a row before it has a password. Until
// one is set, sys.set_role finds the row but refuses it with ORA-01979. The row matters in itself
// too: setRolePassword only updates, and reports ORA-01919 when no row matches.
void toVersion2(db::sqlite::Connection& conn)
{
    // The order of the array carries the data across: the old table is renamed to free its name,
    // the new one is created and filled, and the old one is dropped last. KELBA_USER is added
    // after the copy so that NOT EXISTS can see a copied row. Added before it, the role would make
    // the copy fail on the primary key in a file that already had it.
    for (const char* ddl : kVersion2)
        conn.execNative(QString::fromUtf8(ddl));
}

// Version 3: the synchronisation keeps the fingerprint of the last answer it merged in full, with the
// latest moment the copy had then, to know a delivery it already holds by its content.
void toVersion3(db::sqlite::Connection& conn)
{
    // The table starts empty, so an upgraded file has no fingerprint to compare with until one is
    // stored. It declares no key, which leaves the number of rows to the code that writes it.
    conn.execNative(QStringLiteral(R"(CREATE TABLE "kelba_fis.ncm_ws_entrega" (
        DATA_ULTIMA_ATUALIZACAO DATE,
        RESUMO VARCHAR2(64)))"));
}

// Step n brings a file from version n - 1 to version n. Version 4: the classifications' change history.
const std::vector<std::function<void(db::sqlite::Connection&)>>& steps()
{
    // The position is the version: entry 0 leads to version 1 and entry 3 to version 4. Append
    // only: inserting, removing or reordering entries would make the number stored in existing
    // files stand for a different schema. The list is a local static, built on the first call, so
    // it does not depend on the order in which globals are initialised.
    static const std::vector<std::function<void(db::sqlite::Connection&)>> all{toVersion1, toVersion2, toVersion3,
                                                                                 createChangeHistory};
    return all;
}

}  // namespace

// Taken from the number of steps, now 4, so adding a step raises the version without a second
// constant to keep in line.
int latestSchemaVersion() { return int(steps().size()); }

// Reads user_version, an integer SQLite keeps in the database header for the application's own
// use. A file that has never set it gives 0, which is how a new, empty database comes to run every
// step from the first.
int schemaVersion(db::sqlite::Connection& conn)
{
    // Uses the SQLite API on the raw handle. This function owns the statement from the prepare to
    // the finalize below.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(conn.raw(), "PRAGMA user_version", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        conn.fail(rc, QStringLiteral("PRAGMA user_version"));
    int version = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    // A statement left unfinalized leaks and makes sqlite3_close refuse with SQLITE_BUSY. The
    // value has already been copied into version, so nothing is read from the statement after
    // this.
    sqlite3_finalize(st);
    return version;
}

// Brings the file to latestSchemaVersion() and returns the version it had before, not the one it
// has now. A caller can thus tell a new file (0) from an upgraded one (1 to 3) and from one that
// needed nothing (4). Throws EDatabaseError for a file newer than this program.
int upgradeSchema(db::sqlite::Connection& conn)
{
    // Read once, before anything is changed; it decides which steps run and is also the result.
    const int from = schemaVersion(conn);
    // There are no steps downwards, and a later version may have changed tables in ways this code
    // does not know. The check comes before the transaction, so a refused file is left as it was.
    if (from > latestSchemaVersion())
        throw db::EDatabaseError(QStringLiteral("the file has schema version %1; this program knows up to %2")
                                     .arg(from)
                                     .arg(latestSchemaVersion()));
    // Leaves before a transaction is opened, so opening a current file, the usual case, writes
    // nothing here.
    if (from == latestSchemaVersion())
        return from;
    // One transaction covers all the pending steps and the version number. SQLite treats CREATE,
    // ALTER and DROP as transactional, so a file going from 1 to 4 is never committed at 2 or 3. A
    // step must therefore not commit or begin a transaction of its own.
    db::TransactionGuard transaction(conn);
    // Step v sits at index v - 1. For a file at version 2, v = 3 runs entry 2 (toVersion3) and v =
    // 4 runs entry 3 (createChangeHistory). An exception from a step leaves the loop before the
    // version is written and before Commit.
    for (int v = from + 1; v <= latestSchemaVersion(); ++v)
        steps()[size_t(v - 1)](conn);
    conn.execNative(QStringLiteral("PRAGMA user_version = %1").arg(latestSchemaVersion()));
    // Reached only when every step and the version update went through without an exception.
    transaction.Commit();
    return from;
}

}  // namespace hostdb
