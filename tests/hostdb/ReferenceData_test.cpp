// Readers of the public tables: they keep what is usable, repair the known defects, and skip and
// count the rest.
#include "ReferenceData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the CSV parser on text held in memory, and the CEST, NCM and revenue nature readers on
// small files put into a temporary directory. This helper writes the bytes unchanged and returns
// the path that a reader is then given. Each reader returns the usable rows and counts what it
// skipped or repaired in a LoadReport, so the tests compare both results. The reasons in the
// report are looked up by their exact text, so rewording one in a reader breaks its test.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

TEST(Csv, QuotedFieldsMayHoldCommasQuotesAndLineBreaks)
{
    // The literal is split after the byte order mark because a hex escape takes as many hex digits
    // as follow, and the "a" of the header would otherwise become part of it.
    const auto rows = hostdb::parseCsv(QString::fromUtf8("\xEF\xBB\xBF" "a,b,c\r\n"
                                                         "\"x, y\",\"say \"\"hi\"\"\",\"two\nlines\"\n"
                                                         "1,,3"));
    // ASSERT stops the test here, since indexing a shorter result below would run past its end.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{"a", "b", "c"})) << "the byte order mark is not part of the first name";
    EXPECT_EQ(rows[1], (QStringList{"x, y", "say \"hi\"", "two\nlines"}));
    EXPECT_EQ(rows[2], (QStringList{"1", "", "3"}));
}

TEST(Csv, EveryShapeOfLineAndQuoteReadsAsBefore)
{
    // In the third case the quote after x opens a quoted part, so the semicolon up to the next
    // quote is text and the field reads xy;zw. A blank line gives a row with one empty field,
    // whereas empty input gives no rows.
    const struct {
        const char* text;
        std::vector<QStringList> rows;
    } cases[] = {
        {"a;b\rc;d\r\n\r\ne", {{"a", "b"}, {"c", "d"}, {""}, {"e"}}},        // CR, CR LF, a blank line, no final break
        {"a;b\n", {{"a", "b"}}},                                                 // a final break adds no row
        {"x\"y;z\"w;v", {{"xy;zw", "v"}}},                                       // quotes inside a field quote a part of it
        {"\"\";\"\"\"\";\"a\"\"", {{"", "\"", "a\""}}},                 // empty and doubled quotes
        {"\"open;to the end\nstill", {{"open;to the end\nstill"}}},             // a quote never closed runs to the end
        {";", {{"", ""}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostdb::parseCsv(QString::fromUtf8(c.text), QLatin1Char(';')), c.rows) << c.text;
}

TEST(ReferenceReaders, CestSkipsMalformedRowsAndRepairsKnownDefects)
{
    QTemporaryDir dir;
    // Four of the six rows survive. c2 has five fields under a six-column header, and c3 has a
    // blank where its code needs a dot. c4, c5 and c6 are kept, even though c5 names no NCM at
    // all.
    const QString path = write(dir, "cest.csv",
                               "\"id\",\"item\",\"code\",\"segment\",\"name\",\"ncms\"\n"
                               "\"c1\",\"1.0\",\"01.001.00\",\"01\",\"Catalisadores\",\"38151210,38151290\"\n"
                               "\"c2\",\"2.0\",\"01.002.00\",\"01\",\"Tubos\"\n"                        // a field short
                               "\"c3\",\"3.0\",\"17 02402\",\"17\",\"Blank inside the code\",\"1902\"\n"
                               "\"c4\",\"4.0\",\"17.021.00\",\"17\",\"Lost zero\",\"403,\xC2\xA0\"\n"
                               "\"c5\",\"5.0\",\"28.056.00\",\"28\",\"Catch-all\",\"\"\n"
                               "\"c6\",\"6.0\",\"08.023.00\",\"08\",\"Trailing blank\",\"902519\xC2\xA0,15a23\"\n");
    hostdb::LoadReport report;
    const auto cest = hostdb::readCest(path, report);
    // Skipped rows leave no gap, so indexes 1 to 3 are c4, c5 and c6.
    ASSERT_EQ(cest.size(), 4u);
    EXPECT_EQ(cest[0].ncms, (QStringList{"38151210", "38151290"}));
    EXPECT_EQ(cest[1].code, "17.021.00");
    // 403 has lost its leading zero and becomes 0403. The entry after its comma is just a no-break
    // space and disappears without being counted.
    EXPECT_EQ(cest[1].ncms, (QStringList{"0403"}));
    EXPECT_TRUE(cest[2].ncms.isEmpty());
    EXPECT_EQ(cest[3].ncms, (QStringList{"902519"}));

    EXPECT_EQ(report.loaded, 4);
    EXPECT_EQ(report.skipped.value("wrong number of fields"), 1);
    EXPECT_EQ(report.skipped.value("CEST code not dd.ddd.dd"), 1);
    EXPECT_EQ(report.repaired.value("three-digit NCM prefix given its leading zero"), 1);
    // The one dropped entry is 15a23. 902519 loses its trailing no-break space and stays, which is
    // not counted as a drop.
    EXPECT_EQ(report.repaired.value("NCM entry not 2 to 8 digits dropped"), 1);
    EXPECT_NE(report.summary().join('\n').indexOf("skipped 1 (wrong number of fields)"), -1);
}

TEST(ReferenceReaders, NcmKeepsEightDigitCodesWithTheirHeadingAndOpenEnds)
{
    QTemporaryDir dir;
    const QString path = write(dir, "ncm.json", R"({"Nomenclaturas":[
        {"Codigo":"01","Descricao":"Animais vivos.","Data_Inicio":"01/04/2022","Data_Fim":"31/12/9999"},
        {"Codigo":"01.03","Descricao":"Animais vivos da esp\u00e9cie su\u00edna.","Data_Inicio":"01/04/2022","Data_Fim":"31/12/9999"},
        {"Codigo":"0103.9","Descricao":"- Outros:","Data_Inicio":"01/04/2022","Data_Fim":"31/12/9999"},
        {"Codigo":"0103.91.00","Descricao":"-- De peso inferior a 50\u00a0kg <i>vivos</i>","Data_Inicio":"01/04/2022","Data_Fim":"31/12/9999"},
        {"Codigo":"0103.92.00","Descricao":"-- De peso igual ou superior a 50 kg","Data_Inicio":"2022-04-01","Data_Fim":"31/12/9999"},
        {"Codigo":"0103.93.00","Descricao":"-- Leit\u00f5es","Data_Inicio":"01/04/2022","Data_Fim":"30/06/2024"}
    ]})");
    hostdb::LoadReport report;
    const auto ncm = hostdb::readNcm(path, report);
    // Of the six entries, three have eight digits, and 0103.92.00 among them is skipped because
    // its start date is in year-first form.
    ASSERT_EQ(ncm.size(), 2u);
    EXPECT_EQ(ncm[0].code, "01039100");
    EXPECT_EQ(ncm[0].formatted, "0103.91.00");
    // The text begins with the heading 01.03, matched by the digits 0103. The level between, "-
    // Outros:", is left out, the <i> tags are removed and the no-break space becomes a plain one.
    EXPECT_EQ(ncm[0].description, QString::fromUtf8("Animais vivos da espécie suína. - De peso inferior a 50 kg vivos"));
    EXPECT_FALSE(ncm[0].end.isValid()) << "31/12/9999 means no end";
    // With 0103.92.00 skipped, index 1 is 0103.93.00, whose real end date is kept.
    EXPECT_EQ(ncm[1].end, QDate(2024, 6, 30));
    EXPECT_EQ(report.skipped.value("start date not dd/mm/yyyy"), 1);
}

TEST(ReferenceReaders, RevenueNaturesTakeTheirSituationFromTheirGroup)
{
    QTemporaryDir dir;
    // The situation is not a column of the file: it follows from the group named in the id. Each
    // of the first three rows yields two natures, for example 06 and 73 for tax_pis_cofins_0_1, so
    // three rows give six results. The last row names a company regime and is counted as skipped.
    const QString path = write(dir, "natureza.csv",
                               "\"id\",\"code\",\"name\",\"ncms\"\n"
                               "\"tax_pis_cofins_0_1\",\"101\",\"Adubos\",\"3102\"\n"
                               "\"tax_piscofins_monofasico_1\",\"101\",\"Gasolinas\",\"27101159\"\n"
                               "\"tax_pis_cofins_isento_2\",\"201\",\"Isentos\",\"\"\n"
                               "\"tax_pis_cofins_simples_nacional\",\"000\",\"Simples Nacional\",\"\"\n");
    hostdb::LoadReport report;
    QStringList got;
    for (const auto& n : hostdb::readNatures(path, report))
        got << n.cst + "/" + n.code;
    // The list is compared in order, so a row's pair must stay together and rows must keep their
    // file order.
    EXPECT_EQ(got, (QStringList{"06/101", "73/101", "02/101", "70/101", "07/201", "71/201"}))
        << "the same code under two groups is two natures";
    EXPECT_EQ(report.skipped.value("company regime, not a revenue nature"), 1);
}

}  // namespace
