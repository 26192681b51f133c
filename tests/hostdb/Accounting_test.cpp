// The online accounting check of the demo database and the inconsistency package, along the path the
// error window takes: the save fails with CTB_ONLINE, grava records, the report reads, zera clears.
#include "HostDbFixture.h"

namespace {

// Runs the accounting check through plain SQL: the constructor sets company 3 and adds
// classification 1, save() returns the error text of an update of its IPI rate, and recorded()
// counts the inconsistency table. A refused save adds no row by itself. The finding waits until
// grava_inconsistencia writes it or zera_inconsistencia drops it, so the order of these calls is
// what the tests vary.
struct Accounting : HostDbFixture {
    Accounting()
    {
        addCodeTables();
        addClassification(1, "2203.00.00");
        exec("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(:empresa); END;", {{QStringLiteral("empresa"), 3.0}});
    }
    QString save(double rate)
    {
        // An empty result means that the update ran, as save(10) shows. The key bound here is that
        // of the constructor's row.
        return errorOf("update /*PRG #1500*/ KELBA_FIS.CLASSIFICACAO_FISCAL set ALIQUOTA_IPI = :ALIQUOTA_IPI "
                       "where ID_CLASSIFICACAO_FISCAL = :OLD_ID_CLASSIFICACAO_FISCAL",
                       {{QStringLiteral("ALIQUOTA_IPI"), rate}, {QStringLiteral("OLD_ID_CLASSIFICACAO_FISCAL"), 1.0}});
    }
    int recorded() { return scalar("select count(*) from kelba_fis.inconsistencia_contabilizacao").toInt(); }
};

TEST_F(Accounting, RateWithoutAccountFailsTheSaveAndIsRecorded)
{
    EXPECT_EQ(save(10), "");
    const QString raw = save(99);
    ASSERT_NE(raw.indexOf("CTB_ONLINE"), -1) << raw.toStdString();
    // The 10 comes from the save that succeeded before, so the refused 99 did not replace it.
    EXPECT_EQ(scalar("select aliquota_ipi from kelba_fis.classificacao_fiscal"), "10") << "the failed save changed nothing";
    EXPECT_EQ(recorded(), 0) << "nothing is written before grava_inconsistencia";

    exec("BEGIN  KELBA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    db::TQuery q;
    q.SQL().Add("select i.*, substr(i.descricao_erro, 1, 250) descricao from kelba_fis.inconsistencia_contabilizacao i "
                "order by i.data, i.especie");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsString(), "3");
    EXPECT_EQ(q.FieldByName("CHAVE").AsString(), "1");
    EXPECT_EQ(q.FieldByName("DOCUMENTO").AsString(), "10");
    EXPECT_FALSE(q.FieldByName("DATA").IsNull());
    EXPECT_NE(q.FieldByName("DESCRICAO_ERRO").AsString().indexOf("alíquota de 99%"), -1);

    // A second grava has nothing new to record.
    exec("BEGIN  KELBA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(recorded(), 1);
    exec("BEGIN  KELBA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KELBA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(recorded(), 0);
}

TEST_F(Accounting, ZeraForgetsWhatWasNotRecordedAndNewRowsAreCheckedToo)
{
    EXPECT_NE(save(99).indexOf("CTB_ONLINE"), -1);
    exec("BEGIN  KELBA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KELBA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    // Without the zera before it, this grava would record the refused save, as it does in the
    // first test.
    exec("BEGIN  KELBA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(recorded(), 0);

    // Key 2 is free, because the constructor adds only key 1, so a duplicate key cannot be what
    // refuses this insert.
    const QString raw = errorOf("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, "
                                "codigo_ncm, aliquota_ipi) values (2, 20, '22030000', 99)");
    EXPECT_NE(raw.indexOf("CTB_ONLINE"), -1) << raw.toStdString();
}

}  // namespace
