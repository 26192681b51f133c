// incluir_ncm and atualiza_ncm as the NCM update screen calls them.
#include "HostDbFixture.h"

#include <QDateTime>

namespace {

// Drives two procedures of the classification package through anonymous blocks and reads back the
// rows they leave. The constructor first adds the code rows that a classification needs. Tests
// then call include for new rows, or run the update block through the fixture's exec, and compare
// the text that row builds from the table. Refusals are caught as database errors, and their raw
// message goes through userText, so the expected text is what a user would read.
struct NcmPackage : HostDbFixture {
    NcmPackage() { addCodeTables(); }

    // Both flags travel as numbers: format 1 asks for the dotted code to be stored and 0 for the
    // bare digits, while sameCode 1 makes the new key the classification code in place of
    // proposedCode. Errors from the block are not caught here, so a refusal reaches the calling
    // test.
    void include(const QString& ncm, const QString& formatted, int format, int sameCode, double proposedCode,
                 const QDateTime& start, const QDateTime& end)
    {
        db::TQuery q;
        q.SQL().Add("BEGIN kelba_fis.pkg_classificacao_fiscal.incluir_ncm(:p_desc_ncm, :p_igual_codigo, "
                    ":p_codigo_classificacao, :p_ncm, :p_ncm_formatado, :p_formatar, :p_inicio_vigencia, :p_fim_vigencia, "
                    ":p_cst_pis, :p_aliquota_pis, :p_aliquota_cofins); END;");
        q.ParamByName("p_desc_ncm").SetAsString("Cerveja de malte");
        q.ParamByName("p_igual_codigo").SetAsFloat(sameCode);
        q.ParamByName("p_codigo_classificacao").SetAsFloat(proposedCode);
        q.ParamByName("p_ncm").SetAsString(ncm);
        q.ParamByName("p_ncm_formatado").SetAsString(formatted);
        q.ParamByName("p_formatar").SetAsFloat(format);
        q.ParamByName("p_inicio_vigencia").SetAsDateTime(start);
        q.ParamByName("p_fim_vigencia").SetAsDateTime(end);
        q.ParamByName("p_cst_pis").SetAsString("01");
        q.ParamByName("p_aliquota_pis").SetAsFloat(1.65);
        q.ParamByName("p_aliquota_cofins").SetAsFloat(7.6);
        q.ExecSQL();
    }

    // The classification's columns that the procedures set, "|"-separated; "-" for a null date.
    QString row(const QString& where)
    {
        // The order of the select list fixes the position of each value in the result, and the
        // tests compare whole strings or cut out positions 3 and 4 for the dates. A new column
        // belongs at the end, or those expectations shift. The where text is pasted into the SQL,
        // not bound, so callers pass complete literal conditions.
        db::TQuery q;
        q.SQL().Add("select codigo_classificacao, codigo_ncm, descricao, inicio_vigencia, fim_vigencia, "
                    "codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, forma_calculo_difal, "
                    "codigo_tipo_tributacao from kelba_fis.classificacao_fiscal where " + where);
        q.Open();
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i) {
            db::TField& f = q.Fields(i);
            // Dates get a fixed dd/MM/yyyy form and a visible mark for null. Other types use
            // AsString, which gives decimals with a comma here, as in 1,65.
            if (f.DataType() == db::TFieldType::DateTime)
                values << (f.IsNull() ? QStringLiteral("-") : f.AsDateTime().toString("dd/MM/yyyy"));
            else
                values << f.AsString();
        }
        return values.join('|');
    }
};

// Day zero of the Delphi-style date type stands for "no date". The tests send it as the end of
// validity and expect the column to be null afterwards.
const QDateTime kZeroDate(QDate(1899, 12, 30), QTime(0, 0));

TEST_F(NcmPackage, IncludesWithOrWithoutFormatting)
{
    include("22030000", "2203.00.00", 1, 0, 501, QDateTime(QDate(2022, 4, 1), QTime(0, 0)), kZeroDate);
    include("22021000", "2202.10.00", 0, 0, 502, QDateTime(QDate(2022, 4, 1), QTime(0, 0)),
            QDateTime(QDate(2026, 6, 30), QTime(0, 0)));
    EXPECT_EQ(row("codigo_classificacao = 501"), "501|2203.00.00|Cerveja de malte|01/04/2022|-|01|1,65|7,6|U|1");
    EXPECT_EQ(row("codigo_classificacao = 502"), "502|22021000|Cerveja de malte|01/04/2022|30/06/2026|01|1,65|7,6|U|1");
    // Keys come from the classification sequence.
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal where id_classificacao_fiscal in (1, 2)"), "2");
}

TEST_F(NcmPackage, SameCodeInstallationsGetTheKeyAsCode)
{
    // The table starts empty, so the first key is 1 and the proposed 999 must not appear. The
    // query below needs no condition because this is the sole classification.
    include("22030000", "", 1, 1, 999, QDateTime(QDate(2022, 4, 1), QTime(0, 0)), kZeroDate);
    EXPECT_EQ(scalar("select codigo_classificacao || '/' || codigo_ncm from kelba_fis.classificacao_fiscal"), "1/2203.00.00")
        << "formatted from the digits when the service sent no formatted code";
}

TEST_F(NcmPackage, RefusesAnNcmThatIsNeitherEightNorTwoDigits)
{
    try {
        include("2203000", "", 0, 0, 1, QDateTime(QDate(2022, 4, 1), QTime(0, 0)), kZeroDate);
        // FAIL records a fatal failure and leaves the test, so a wrongly accepted code cannot pass
        // by skipping the catch block.
        FAIL() << "a seven-digit NCM was included";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(userText(e.message()), "Código NCM inválido para inclusão: \"2203000\".");
    }
}

TEST_F(NcmPackage, UpdatesValidityAndClearsTheZeroDate)
{
    addClassification(7, "2203.00.00");
    const QString block = QStringLiteral(
        "BEGIN kelba_fis.pkg_classificacao_fiscal.atualiza_ncm(:p_id_classificacao_fiscal, :p_inicio_vigencia, "
        ":p_fim_vigencia); END;");
    exec(block, {{QStringLiteral("p_id_classificacao_fiscal"), 7.0},
                 {QStringLiteral("p_inicio_vigencia"), QDateTime(QDate(2023, 1, 1), QTime(0, 0))},
                 {QStringLiteral("p_fim_vigencia"), QDateTime(QDate(2025, 12, 31), QTime(0, 0))}});
    // Sections count from 0, so 3 to 4 are the start and end of validity.
    EXPECT_EQ(row("id_classificacao_fiscal = 7").section('|', 3, 4), "01/01/2023|31/12/2025");
    exec(block, {{QStringLiteral("p_id_classificacao_fiscal"), 7.0},
                 {QStringLiteral("p_inicio_vigencia"), QDateTime(QDate(2023, 1, 1), QTime(0, 0))},
                 {QStringLiteral("p_fim_vigencia"), kZeroDate}});
    // The end date set by the first call must be gone, which shows that the zero date clears a
    // stored value and does not merely leave it alone.
    EXPECT_EQ(row("id_classificacao_fiscal = 7").section('|', 3, 4), "01/01/2023|-");

    // Id 7 is the one row present, so updating 8 must raise an error and not silently change
    // nothing.
    const QString raw = errorOf(block, {{QStringLiteral("p_id_classificacao_fiscal"), 8.0},
                                        {QStringLiteral("p_inicio_vigencia"), kZeroDate},
                                        {QStringLiteral("p_fim_vigencia"), kZeroDate}});
    EXPECT_EQ(userText(raw), "Classificação Fiscal 8 não encontrada.");
}

}  // namespace
