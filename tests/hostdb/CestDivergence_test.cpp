// ppl_cest_divergente: which classifications have a CEST their NCM does not permit, and what it
// suggests instead, with exact NCMs and "iniciado por" prefixes, dots ignored.
#include "HostDbFixture.h"

namespace {

struct CestDivergence : HostDbFixture {
    CestDivergence()
    {
        addCodeTables();
        // CEST 1 for exactly 2203.00.00 (stored with dots); CEST 2 for every NCM starting 2202;
        // CEST 3 for every NCM starting 22 (a shorter prefix); CEST 4 for exactly 3917.10.00.
        exec("insert into kelba_fis.cest (id_cest, codigo_cest, descricao) values (1, '03.021.00', 'Cerveja')");
        exec("insert into kelba_fis.cest (id_cest, codigo_cest, descricao) values (2, '03.007.00', 'Refrigerante')");
        exec("insert into kelba_fis.cest (id_cest, codigo_cest, descricao) values (3, '03.999.00', 'Bebidas, outras')");
        exec("insert into kelba_fis.cest (id_cest, codigo_cest, descricao) values (4, '01.002.00', 'Tubos')");
        exec("insert into kelba_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) values (1, '2203.00.00', 0)");
        exec("insert into kelba_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) values (2, '2202', 1)");
        exec("insert into kelba_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) values (3, '22', 1)");
        exec("insert into kelba_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) values (4, '39171000', null)");

        addClassification(1, "22030000", "0302100");       // fits exactly, CEST typed without dots
        addClassification(2, "2202.10.00", "03.007.00");   // fits by prefix, NCM with dots
        addClassification(3, "2203.00.00", "01.002.00");   // wrong: exact suggestion
        addClassification(4, "22021000", "03.021.00");     // wrong: longest prefix wins (2202 over 22)
        addClassification(5, "2204.10.00", "0100200");     // wrong: only the short prefix fits
        addClassification(6, "0101.21.00", "03.021.00");   // wrong, and nothing to suggest
        addClassification(7, "3917.10.00", "1234567");     // a CEST the table does not have
        addClassification(8, "2202.99.00");               // no CEST at all, one could be suggested
        addClassification(9, "3917.10.00", "01.002.00");   // fits: an exact code whose flag is null
        addClassification(10, "0101.29.00");              // no CEST, none to suggest
    }

    // id -> "current>suggested|atualiza"
    QMap<int, QString> divergent(const QString& ncm, int all)
    {
        db::TQuery q;
        q.SQL().Add("select c.* from table(kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente(:p_codigo_ncm, :p_listar_todos)) c");
        q.ParamByName("p_codigo_ncm").SetAsString(ncm);
        q.ParamByName("p_listar_todos").SetAsFloat(all);
        q.Open();
        QMap<int, QString> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows.insert(q.FieldByName("id_classificacao_fiscal").AsInteger(),
                        q.FieldByName("CODIGO_CEST_ATUAL").AsString() + ">" + q.FieldByName("CODIGO_CEST_SUGERIDO").AsString()
                            + "|" + q.FieldByName("atualiza").AsString());
        return rows;
    }
};

TEST_F(CestDivergence, ListsOnlyCestsTheNcmDoesNotPermitWithTheBestSuggestion)
{
    const QMap<int, QString> expected{
        {3, "01.002.00>03.021.00|0"},
        {4, "03.021.00>03.007.00|0"},
        {5, "0100200>03.999.00|0"},
        {6, "03.021.00>|0"},
        {7, "1234567>01.002.00|0"},
    };
    EXPECT_EQ(divergent("0", 0), expected);
}

TEST_F(CestDivergence, ListingAllAddsClassificationsWithoutCestThatCouldHaveOne)
{
    const QMap<int, QString> rows = divergent("0", 1);
    EXPECT_EQ(rows.value(8), ">03.007.00|0");
    EXPECT_FALSE(rows.contains(10)) << "nothing to suggest, nothing to correct";
    EXPECT_FALSE(rows.contains(1));
    EXPECT_EQ(rows.size(), 6);
}

TEST_F(CestDivergence, FiltersByNcmWithOrWithoutDots)
{
    const QMap<int, QString> expected{{3, "01.002.00>03.021.00|0"}};
    EXPECT_EQ(divergent("2203.00.00", 0), expected);
    EXPECT_EQ(divergent("22030000", 0), expected);
    EXPECT_TRUE(divergent("9999.99.99", 0).isEmpty());
}

TEST_F(CestDivergence, CorrectedRowsDropOut)
{
    exec("BEGIN kelba.pkg_rpl.enable_replication_mode; update kelba_fis.classificacao_fiscal set codigo_cest = "
         ":p_cest where id_classificacao_fiscal = :p_id_classificacao_fiscal; kelba.pkg_rpl.disable_replication_mode; END;",
         {{QStringLiteral("p_cest"), QStringLiteral("03.021.00")}, {QStringLiteral("p_id_classificacao_fiscal"), 3.0}});
    EXPECT_FALSE(divergent("0", 0).contains(3));
}

}  // namespace
